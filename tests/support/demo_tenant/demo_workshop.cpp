/*
 * Simulates a workshop's order desk in memory, so that a client can be run against consistent
 * answers without a server. The constructor turns a small table of samples into full orders dated
 * around the injected clock, and answer() then routes each request to a read or a change of that
 * one list. Changes to an existing order go through touch(), which renews its timestamp and logs
 * an event; the conflict check on planning relies on that timestamp. Dashboard counts and filters
 * are computed from the orders on every call, so a change shows up in the next answer.
 */
#include "demo_workshop.h"

#include "demo_query.h"

namespace test_support {

namespace {

// Shared by the two 409 answers, for a stale status and for a stale planning form.
const char conflict[] = "El registro cambió en el CRM. Recarga la ficha antes de continuar.";

FakeResponse refusal(int status, const char *message)
{
    return FakeResponse::json(Json{{"message", message}}, status);
}

// The list does double duty: labelOf() takes the Spanish labels from it, and the order answer
// sends it as "allowed_statuses". Like the lists below, it is built on first use and lives until
// the program ends, so returning a reference is fine.
const Json &statuses()
{
    static const Json list = Json::array({{{"value", "recepcion"}, {"label", "Recepción"}},
                                          {{"value", "diagnostico"}, {"label", "Diagnóstico"}},
                                          {{"value", "en_reparacion"}, {"label", "En reparación"}},
                                          {{"value", "espera_piezas"}, {"label", "Esperando piezas"}},
                                          {{"value", "listo"}, {"label", "Listo para entregar"}},
                                          {{"value", "entregado"}, {"label", "Entregado"}}});
    return list;
}

const Json &priorities()
{
    static const Json list = Json::array({{{"value", "baja"}, {"label", "Baja"}},
                                          {{"value", "media"}, {"label", "Media"}},
                                          {{"value", "alta"}, {"label", "Alta"}},
                                          {{"value", "urgente"}, {"label", "Urgente"}}});
    return list;
}

// "pedido" is the value with logic attached: waitsForParts() and the dashboard's pending count
// both look for it. Renaming it here alone would silently empty them.
const Json &supplyStatuses()
{
    static const Json list = Json::array({{{"value", "stock"}, {"label", "En stock"}},
                                          {{"value", "pedido"}, {"label", "Pedido al proveedor"}},
                                          {{"value", "recibido"}, {"label", "Recibido"}},
                                          {{"value", "montado"}, {"label", "Montado"}}});
    return list;
}

// The ids start above zero on purpose of the lookup rules: an "assigned_user_id" of 0 or less
// means that nobody is assigned.
const Json &technicians()
{
    static const Json list = Json::array({{{"id", 21}, {"name", "Luis Ortega"}},
                                          {{"id", 22}, {"name", "Marta Gil"}},
                                          {{"id", 23}, {"name", "Iván Prieto"}}});
    return list;
}

const Json &clients()
{
    static const Json list = Json::array({{{"id", 1}, {"name", "Ana Ruiz"}},
                                          {{"id", 2}, {"name", "Transportes Sol S.L."}},
                                          {{"id", 3}, {"name", "Carlos Méndez"}},
                                          {{"id", 4}, {"name", "Lucía Fernández"}},
                                          {{"id", 5}, {"name", "Autoescuela Norte"}},
                                          {{"id", 6}, {"name", "Pablo Serrano"}}});
    return list;
}

// Each "client_id" has to exist in clients(), because the constructor finds an order's client
// through its vehicle. Clients 2 and 5 own two vehicles each.
const Json &vehicles()
{
    static const Json list = Json::array({
        {{"id", 101}, {"client_id", 1}, {"plate", "1234KLM"}, {"brand", "Seat"}, {"model", "León"}},
        {{"id", 102}, {"client_id", 2}, {"plate", "5678BCD"}, {"brand", "Ford"}, {"model", "Transit"}},
        {{"id", 103}, {"client_id", 2}, {"plate", "9012FGH"}, {"brand", "Renault"}, {"model", "Kangoo"}},
        {{"id", 104}, {"client_id", 3}, {"plate", "3456JKL"}, {"brand", "Toyota"}, {"model", "Corolla"}},
        {{"id", 105}, {"client_id", 4}, {"plate", "7890MNP"}, {"brand", "Kia"}, {"model", "Sportage"}},
        {{"id", 106}, {"client_id", 5}, {"plate", "2468RST"}, {"brand", "Volkswagen"}, {"model", "Golf"}},
        {{"id", 107}, {"client_id", 5}, {"plate", "1357VWX"}, {"brand", "Peugeot"}, {"model", "208"}},
        {{"id", 108}, {"client_id", 6}, {"plate", "8642YZB"}, {"brand", "BMW"}, {"model", "Serie 3"}},
    });
    return list;
}

// Falls back to the raw value when no option matches, so an unknown status or priority is shown as
// it was sent instead of as an empty label.
QString labelOf(const Json &options, const QString &value)
{
    for (const Json &option : options)
        if (json::textOf(option, "value") == value)
            return json::textOf(option, "label");
    return value;
}

// An empty result means that the id is unknown; createReception() relies on this to reject a
// client that doesn't exist.
QString nameOf(const Json &rows, qint64 id)
{
    for (const Json &row : rows)
        if (json::integerOf(row, "id") == id)
            return json::textOf(row, "name");
    return {};
}

// Decides by the parts and not by the order's status. An order in "en_reparacion" with one part on
// order counts as waiting, while one in "espera_piezas" stops counting as soon as none of its
// parts is "pedido".
bool waitsForParts(const Json &order)
{
    for (const Json &part : json::objectsOf(order, "parts"))
        if (json::textOf(part, "supply_status") == QLatin1String("pedido"))
            return true;
    return false;
}

} // namespace

// Seeds the orders. Everything that can be derived is computed from the sample and the order's id,
// so the data differs between orders yet comes out the same on each run with the same clock.
DemoWorkshop::DemoWorkshop(std::function<QDateTime()> now) : m_now(std::move(now))
{
    struct Sample
    {
        qint64 vehicle;
        const char *status;
        const char *priority;
        int deliveryDays; ///< from today; a negative day is overdue
        int deliveryHour;
        // 0 leaves the order unassigned.
        qint64 technician;
        const char *reason;
        // Puts the first part on "pedido", with an expected date and a supplier note; otherwise
        // that part is in stock.
        bool partsOrdered;
        // Adds an accepted estimate and sets the payment to "partial"; otherwise the estimate is
        // an empty object and the payment is "pending".
        bool estimate;
    };
    // The rows are chosen so that each dashboard scope has something to show: past and same-day
    // deliveries, missing technicians, ordered parts and finished cars. The "entregado" row checks
    // the opposite, since it must appear in none of them.
    static const Sample samples[] = {
        {101, "en_reparacion", "alta", 0, 18, 21, "Ruido metálico al frenar", true, true},
        {102, "espera_piezas", "urgente", 1, 13, 22, "Embrague patina en cuesta", true, true},
        {103, "diagnostico", "media", 2, 10, 0, "Testigo de motor encendido", false, false},
        {104, "listo", "baja", 0, 17, 23, "Revisión de los 60.000 km", false, true},
        {105, "recepcion", "media", 3, 9, 0, "Vibración a más de 100 km/h", false, false},
        {106, "en_reparacion", "alta", -1, 19, 21, "Fuga de aceite bajo el motor", true, true},
        {107, "listo", "media", -2, 12, 22, "Cambio de neumáticos y alineado", false, true},
        {108, "diagnostico", "urgente", 0, 20, 0, "No arranca en frío", false, false},
        {101, "entregado", "baja", -6, 18, 23, "Cambio de aceite y filtros", false, true},
        {104, "en_reparacion", "media", 4, 18, 23, "Aire acondicionado sin frío", true, false},
        {105, "espera_piezas", "alta", -3, 11, 22, "Faro delantero roto", true, true},
        {102, "recepcion", "baja", 5, 16, 0, "ITV: preparar inspección", false, false},
    };
    // Read once, so that all seeded dates refer to the same moment even if the clock moves on
    // during the loop.
    const QDateTime today = m_now();
    for (const Sample &sample : samples) {
        const qint64 id = m_nextId++;
        Json vehicle;
        // The sample names only the vehicle; plate, label and client all follow from this row,
        // which keeps an order's client and vehicle consistent. A sample with an id missing from
        // vehicles() would leave the row null.
        for (const Json &row : vehicles())
            if (json::integerOf(row, "id") == sample.vehicle)
                vehicle = row;
        const qint64 client = json::integerOf(vehicle, "client_id");
        // Days are relative and the hour is absolute: 0 and 18 mean today at 18:00. Such an order
        // is therefore not overdue in the morning but becomes so once the clock passes 18:00.
        const QDateTime delivery(today.date().addDays(sample.deliveryDays), QTime(sample.deliveryHour, 0));
        // The id drives the variations: order 3 gets code "OT-2403", an "updated_at" three hours
        // back and a quarter tank, since 3 divides by 3. Optional values come in several empty
        // forms, with the technician's name and the visible damage null but the warning lights an
        // empty string.
        Json order{
            {"id", id},
            {"code", json::ss(QStringLiteral("OT-%1").arg(id + 2400))},
            {"plate", vehicle["plate"]},
            {"client_id", client},
            {"client_name", json::ss(nameOf(clients(), client))},
            {"vehicle_label",
             json::ss(json::textOf(vehicle, "brand") + QLatin1Char(' ') + json::textOf(vehicle, "model"))},
            {"status", sample.status},
            {"status_label", json::ss(labelOf(statuses(), QString::fromLatin1(sample.status)))},
            {"priority", sample.priority},
            {"priority_label", json::ss(labelOf(priorities(), QString::fromLatin1(sample.priority)))},
            {"promised_delivery_at", json::ss(delivery.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
            {"updated_at",
             json::ss(today.addSecs(-3600 * id).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
            {"assigned_user_id", sample.technician},
            {"assigned_user_name",
             sample.technician ? Json(json::ss(nameOf(technicians(), sample.technician))) : Json()},
            {"breakdown_reason", sample.reason},
            {"intake_fuel_level", id % 3 == 0 ? "1/4" : "1/2"},
            {"intake_key_count", id % 2 == 0 ? 2 : 1},
            {"intake_warning_lights", id % 4 == 0 ? "Motor, ABS" : ""},
            {"intake_visible_damage", id % 5 == 0 ? Json("Rayón en la puerta trasera") : Json()},
            {"payment_status", sample.estimate ? "partial" : "pending"}};
        Json parts = Json::array();
        // Part ids are the order id times ten plus 1 or 2, so order 3 holds parts 31 and 32 and no
        // two seeded orders share a part id.
        parts.push_back({{"id", id * 10 + 1},
                         {"part_name", "Pastillas de freno"},
                         {"quantity", 2},
                         {"supply_status", sample.partsOrdered ? "pedido" : "stock"},
                         {"expected_at",
                          sample.partsOrdered ? json::ss(today.date().addDays(1).toString(Qt::ISODate)) : ""},
                         {"supply_notes", sample.partsOrdered ? "Proveedor: Recambios Castilla" : ""}});
        // This part lacks the expected date and the notes, and its quantity is a floating-point
        // number where the first part has an integer, so readers have to cope with both.
        parts.push_back({{"id", id * 10 + 2},
                         {"part_name", "Líquido de frenos DOT4"},
                         {"quantity", 1.0},
                         {"supply_status", "stock"}});
        order["parts"] = parts;
        // Rates are text and minutes are numbers. The second line grows with the id: 90 + 15 * 2
        // gives 120 minutes for order 2.
        order["labor"] = Json::array(
            {{{"concept", "Diagnosis"}, {"minutes", 30}, {"hourly_rate", "45.00"}},
             {{"concept", "Mano de obra mecánica"}, {"minutes", 90 + 15 * id}, {"hourly_rate", "45.00"}}});
        // The three amounts are built to add up: for order 1, parts of 115.00 and labor of 100.00
        // make the total of 215.00. A change to one formula has to be matched in the others.
        order["estimate"] = sample.estimate
                                ? Json{{"status", "accepted"},
                                       {"total_amount", json::ss(QString::number(180 + 35 * id) + ".00")},
                                       {"total_parts", json::ss(QString::number(95 + 20 * id) + ".00")},
                                       {"total_labor", json::ss(QString::number(85 + 15 * id) + ".00")}}
                                : Json::object();
        Json events = Json::array();
        events.push_back(
            {{"title", "Vehículo recibido"},
             {"description", "Recepción con el cliente en mostrador"},
             {"event_at", json::ss(today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}});
        events.push_back(
            {{"title", "Diagnóstico iniciado"},
             {"event_at", json::ss(today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}});
        order["events"] = events;
        m_orders.push_back(order);
    }
}

// Takes its operations from routes(), so that what is advertised and what is listed as served have
// a single source.
Json DemoWorkshop::module()
{
    Json operations = Json::array();
    for (const auto &[method, action] : routes())
        operations.push_back(
            Json{{"id", json::ss(action)}, {"methods", Json::array({method.toStdString()})}});
    return Json{{"slug", json::ss(slug())},
                {"version", 1},
                {"title", "Taller"},
                {"icon", "build"},
                {"screen_type", "workshop_v1"},
                {"operations", operations}};
}

QList<QPair<QByteArray, QString>> DemoWorkshop::routes()
{
    return {{"GET", QStringLiteral("dashboard")},         {"GET", QStringLiteral("order")},
            {"POST", QStringLiteral("update_status")},    {"POST", QStringLiteral("update_planning")},
            {"POST", QStringLiteral("add_note")},         {"POST", QStringLiteral("update_part_supply")},
            {"GET", QStringLiteral("reception_options")}, {"POST", QStringLiteral("create_reception")}};
}

// Same layout as the seeded dates. "updated_at" is compared as plain text when planning is saved,
// and inScope() parses delivery dates with this pattern, so the format has to stay the same
// everywhere.
QString DemoWorkshop::stamp() const
{
    return m_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Tells whether an order belongs to a dashboard tab. The scopes overlap: a finished car promised
// for yesterday is in both "ready_delivery" and "overdue".
bool DemoWorkshop::inScope(const Json &order, const QString &scope) const
{
    const QString status = json::textOf(order, "status");
    // Comes first so that a delivered order leaves every scope, even if its promised date has
    // passed or a part is still marked as ordered.
    if (status == QLatin1String("entregado"))
        return false;
    const QDateTime delivery = QDateTime::fromString(json::textOf(order, "promised_delivery_at"),
                                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (scope == QLatin1String("waiting_parts"))
        return waitsForParts(order);
    if (scope == QLatin1String("ready_delivery"))
        return status == QLatin1String("listo");
    // Compares dates only, so an order due today stays in this scope after its hour has passed,
    // and is then in "overdue" as well.
    if (scope == QLatin1String("due_today"))
        return delivery.date() == m_now().date();
    if (scope == QLatin1String("unassigned"))
        return json::integerOf(order, "assigned_user_id") <= 0;
    // The validity test matters for receptions stored with an empty or unreadable delivery date;
    // without it, an invalid date could compare as earlier than now.
    if (scope == QLatin1String("overdue"))
        return delivery.isValid() && delivery < m_now();
    // Reached by "active" and also by any scope name not handled above, so an unknown scope lists
    // all undelivered orders.
    return true;
}

// The counters cover all orders whatever scope or search was asked for, so the numbers on the tabs
// stay put while the user filters; only the items are narrowed by both.
Json DemoWorkshop::dashboard(const QString &scope, const QString &search) const
{
    Json counters = Json::object();
    for (const char *key :
         {"active", "waiting_parts", "ready_delivery", "due_today", "unassigned", "overdue"}) {
        int count = 0;
        for (const Json &order : m_orders)
            count += inScope(order, QString::fromLatin1(key)) ? 1 : 0;
        counters[key] = count;
    }
    Json items = Json::array();
    const QString needle = search.trimmed().toLower();
    for (const Json &order : m_orders) {
        if (!inScope(order, scope))
            continue;
        // One lower-case text of plate, client and code, joined by spaces, so the search ignores
        // case and may run across neighboring fields: "1234klm ana" finds Ana Ruiz's Seat.
        const QString haystack =
            (json::textOf(order, "plate") + QLatin1Char(' ') + json::textOf(order, "client_name") +
             QLatin1Char(' ') + json::textOf(order, "code"))
                .toLower();
        // A blank search was trimmed to nothing above and lets all orders of the scope through.
        if (!needle.isEmpty() && !haystack.contains(needle))
            continue;
        int pending = 0;
        for (const Json &part : json::objectsOf(order, "parts"))
            pending += json::textOf(part, "supply_status") == QLatin1String("pedido") ? 1 : 0;
        Json row = Json::object();
        // The order is const here, so operator[] needs each of these keys to exist and won't add
        // it. The seeded orders and those from createReception() must therefore both define all of
        // them.
        for (const char *key : {"id", "plate", "client_name", "status", "status_label", "vehicle_label",
                                "promised_delivery_at", "priority", "priority_label"})
            row[key] = order[key];
        row["pending_parts_count"] = pending;
        items.push_back(row);
    }
    return Json{{"counters", counters}, {"items", items}};
}

// Returns a pointer into m_orders, or null for an unknown id. Inserting an order may move the
// elements, so the pointer must not be kept across a createReception() call.
Json *DemoWorkshop::find(qint64 id)
{
    for (Json &order : m_orders)
        if (json::integerOf(order, "id") == id)
            return &order;
    return nullptr;
}

// To be called after every change to an order. The new "updated_at" is what makes planning forms
// loaded earlier count as outdated, and the event is put at the front of the history. The order
// must already have an "events" array.
void DemoWorkshop::touch(Json &order, const QString &title, const QString &description)
{
    order["updated_at"] = json::ss(stamp());
    Json event{
        {"title", json::ss(title)}, {"description", json::ss(description)}, {"event_at", json::ss(stamp())}};
    order["events"].insert(order["events"].begin(), event);
}

// Checks the client first, then the plate, and takes an id only after both have passed, so a
// refused reception uses up no order number.
FakeResponse DemoWorkshop::createReception(const Json &body)
{
    const qint64 clientId = json::integerOf(body, "client_id");
    const QString client = nameOf(clients(), clientId);
    if (client.isEmpty())
        return refusal(422, "El cliente no existe en el CRM.");
    // Typed plates are brought into the form used by the vehicle list: " 1234klm " becomes
    // "1234KLM".
    QString plate = json::textOf(body, "plate").trimmed().toUpper();
    QString label = (json::textOf(body, "brand") + QLatin1Char(' ') + json::textOf(body, "model")).trimmed();
    // A known vehicle overrides the typed plate, brand and model. With no "vehicle_id", or one
    // that isn't in the list, the typed values stand.
    if (const qint64 vehicleId = json::integerOf(body, "vehicle_id")) {
        for (const Json &row : vehicles())
            if (json::integerOf(row, "id") == vehicleId) {
                plate = json::textOf(row, "plate");
                label = json::textOf(row, "brand") + QLatin1Char(' ') + json::textOf(row, "model");
            }
    }
    // Stands after the vehicle lookup because a request that names a known vehicle may leave the
    // plate out.
    if (plate.isEmpty())
        return refusal(422, "Indica la matrícula del vehículo.");
    const qint64 id = m_nextId++;
    const QString priority = json::textOf(body, "priority");
    // Starts in "recepcion" with user 0, so the order shows up under "unassigned" at once. Parts,
    // labor, estimate and events are empty rather than absent because the order answer and touch()
    // read them directly.
    Json order{{"id", id},
               {"code", json::ss(QStringLiteral("OT-%1").arg(id + 2400))},
               {"plate", json::ss(plate)},
               {"client_id", clientId},
               {"client_name", json::ss(client)},
               {"vehicle_label", json::ss(label)},
               {"status", "recepcion"},
               {"status_label", "Recepción"},
               {"priority", json::ss(priority)},
               {"priority_label", json::ss(labelOf(priorities(), priority))},
               {"promised_delivery_at", json::ss(json::textOf(body, "promised_delivery_at"))},
               {"updated_at", json::ss(stamp())},
               {"assigned_user_id", 0},
               {"breakdown_reason", json::ss(json::textOf(body, "breakdown_reason"))},
               {"payment_status", "pending"},
               {"parts", Json::array()},
               {"labor", Json::array()},
               {"estimate", Json::object()},
               {"events", Json::array()}};
    // Has to happen before the insert, which stores a copy; an event added to the local order
    // afterwards would be lost.
    touch(order, QStringLiteral("Vehículo recibido"), QStringLiteral("Recepción registrada desde la app"));
    // The front position puts the new reception at the top of the dashboard, whose items follow
    // the order of this list.
    m_orders.insert(m_orders.begin(), order);
    return FakeResponse::json(Json{{"data", {{"id", id}, {"code", order["code"]}}}}, 201);
}

// The actions that need no existing order are answered first. All the others share one lookup by
// id, so from there on `order` is known to be valid.
FakeResponse DemoWorkshop::answer(const RecordedRequest &request)
{
    // Drops the query before taking the last segment, so slashes in a search text don't disturb
    // the action.
    const QString action = request.apiPath.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    const QHash<QString, QString> query = formQueryOf(request.apiPath);
    // Anything but a JSON object becomes an empty one, because the contains() and value() calls
    // further down expect an object.
    const Json body = request.json && request.json->is_object() ? *request.json : Json::object();
    // Without a "scope" the dashboard shows the active orders, and without a "q" the search is
    // empty and filters nothing.
    if (action == QLatin1String("dashboard"))
        return FakeResponse::json(
            Json{{"data", dashboard(query.value(QStringLiteral("scope"), QStringLiteral("active")),
                                    query.value(QStringLiteral("q")))}});
    if (action == QLatin1String("reception_options"))
        return FakeResponse::json(
            Json{{"data",
                  {{"clients", clients()},
                   {"vehicles", vehicles()},
                   {"priorities", priorities()},
                   {"order_types", Json::array({{{"value", "reparacion"}, {"label", "Reparación"}},
                                                {{"value", "mantenimiento"}, {"label", "Mantenimiento"}},
                                                {{"value", "garantia"}, {"label", "Garantía"}},
                                                {{"value", "itv"}, {"label", "Pre-ITV"}}})}}}});
    if (action == QLatin1String("create_reception"))
        return createReception(body);

    // "order" is a GET and carries its id in the query, while the remaining actions post it in the
    // body. A missing or non-numeric query id turns into 0.
    const qint64 id = action == QLatin1String("order") ? query.value(QStringLiteral("id")).toLongLong()
                                                       : json::integerOf(body, "id");
    Json *order = find(id);
    // Also hit by an unknown action whose id matches no order; the "unknown action" answer at the
    // end needs a valid id to be reached.
    if (!order)
        return refusal(404, "La orden no existe.");
    if (action == QLatin1String("order")) {
        // A copy, so that the erasing leaves the stored order whole. The four sections are sent
        // next to the head instead of inside it, together with the option lists that an edit
        // screen needs.
        Json head = *order;
        for (const char *key : {"parts", "labor", "events", "estimate"})
            head.erase(key);
        return FakeResponse::json(Json{{"data",
                                        {{"order", head},
                                         {"parts", (*order)["parts"]},
                                         {"labor", (*order)["labor"]},
                                         {"events", (*order)["events"]},
                                         {"estimate", (*order)["estimate"]},
                                         {"assigned_users", technicians()},
                                         {"allowed_statuses", statuses()},
                                         {"supply_statuses", supplyStatuses()}}}});
    }
    if (action == QLatin1String("update_status")) {
        // The caller states which status it last saw. If the order has moved from "recepcion" to
        // "diagnostico" meanwhile, a request still expecting "recepcion" gets 409 and changes
        // nothing. Notes or planning changes made in between don't block it.
        if (json::textOf(body, "expected_status") != json::textOf(*order, "status"))
            return refusal(409, conflict);
        const QString status = json::textOf(body, "status");
        (*order)["status"] = json::ss(status);
        (*order)["status_label"] = json::ss(labelOf(statuses(), status));
        touch(*order, QStringLiteral("Estado cambiado"), labelOf(statuses(), status));
        return FakeResponse::json(Json{{"data", {{"id", id}}}});
    }
    if (action == QLatin1String("update_planning")) {
        // The check is optional: without "expected_updated_at" the change is applied
        // unconditionally. When it is sent, any touch() since the form was loaded leads to 409,
        // even one that only added a note.
        if (body.contains("expected_updated_at") &&
            json::textOf(body, "expected_updated_at") != json::textOf(*order, "updated_at"))
            return refusal(409, conflict);
        const QString priority = json::textOf(body, "priority");
        const qint64 user = json::integerOf(body, "assigned_user_id");
        (*order)["priority"] = json::ss(priority);
        (*order)["priority_label"] = json::ss(labelOf(priorities(), priority));
        (*order)["assigned_user_id"] = user;
        (*order)["assigned_user_name"] = user > 0 ? Json(json::ss(nameOf(technicians(), user))) : Json();
        (*order)["promised_delivery_at"] = json::ss(json::textOf(body, "promised_delivery_at"));
        touch(*order, QStringLiteral("Planificación actualizada"), QString());
        return FakeResponse::json(Json{{"data", {{"id", id}}}});
    }
    if (action == QLatin1String("add_note")) {
        // The title becomes the heading of the event in the history, so one made only of spaces is
        // refused too. The description may be empty.
        if (json::textOf(body, "title").trimmed().isEmpty())
            return refusal(422, "La nota necesita un título.");
        touch(*order, json::textOf(body, "title"), json::textOf(body, "description"));
        return FakeResponse::json(Json{{"data", {{"id", id}}}});
    }
    if (action == QLatin1String("update_part_supply")) {
        // Only the parts of this order are searched, so a part id from another order ends in the
        // 404 below.
        for (Json &part : (*order)["parts"]) {
            if (json::integerOf(part, "id") != json::integerOf(body, "part_id"))
                continue;
            // Moving the last "pedido" part to "recibido" takes the order out of "waiting_parts"
            // and lowers its pending count, as both are derived from this field.
            part["supply_status"] = body.value("supply_status", Json(""));
            // Adds to "events", a separate array, so `part` stays valid meanwhile. The description
            // is built from the value just stored, for example "Pastillas de freno: Recibido".
            touch(*order, QStringLiteral("Pieza actualizada"),
                  json::textOf(part, "part_name") + QStringLiteral(": ") +
                      labelOf(supplyStatuses(), json::textOf(part, "supply_status")));
            return FakeResponse::json(Json{{"data", {{"id", id}}}});
        }
        return refusal(404, "La pieza no existe.");
    }
    return refusal(404, "Acción desconocida.");
}

} // namespace test_support

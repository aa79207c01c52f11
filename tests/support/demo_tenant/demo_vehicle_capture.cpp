/*
 * Fakes the server side of a vehicle purchase pipeline for tests, holding its captures in memory
 * as JSON objects. The constructor fills the list with samples, and answer() picks a branch by the
 * last part of the request path. Board, schema, duplicate and create requests are settled first;
 * the remaining actions look up one capture by id and then read it or change it in place. Changes
 * to a capture also add a line to its history through record(). Creating one runs the same
 * duplicate check that the app can ask for beforehand. Data lasts as long as the object does.
 */
#include "demo_vehicle_capture.h"

#include "demo_query.h"

namespace test_support {

namespace {

// Stands for the signed-in user: new and claimed captures are assigned to this name, and record()
// signs with it. detail() compares it through QLatin1String, so it has to stay plain ASCII.
const char me[] = "Marta Gil";

FakeResponse refusal(int status, const char *message)
{
    return FakeResponse::json(Json{{"message", message}}, status);
}

// The reply for changes that return no object, just an ok flag and a message under "data".
FakeResponse done(const char *message)
{
    return FakeResponse::json(Json{{"data", {{"ok", true}, {"message", message}}}});
}

Json option(const char *value, const char *label)
{
    return Json{{"value", value}, {"label", label}};
}

// The order matters. board() builds its columns in this order, and the new_schema branch offers
// the first three entries by index. The list is built on the first call and then shared by
// reference.
const Json &states()
{
    static const Json list = Json::array(
        {option("nueva", "Nueva"), option("contactada", "Contactada"), option("cita", "Cita concertada"),
         option("inspeccionada", "Inspeccionada"), option("oferta", "Oferta enviada"),
         option("negociando", "Negociando"), option("comprada", "Comprada"), option("rechazada", "Rechazada"),
         option("archivada", "Archivada"), option("liberada", "Liberada")});
    return list;
}

const Json &platforms()
{
    static const Json list =
        Json::array({option("wallapop", "Wallapop"), option("coches_net", "Coches.net"),
                     option("milanuncios", "Milanuncios"), option("particular", "Particular")});
    return list;
}

// A value without an entry comes back unchanged. The update_status branch uses this to detect
// unknown states, so a label must differ from its value, if only by a capital as in "nueva" and
// "Nueva".
QString labelOf(const Json &options, const QString &value)
{
    for (const Json &entry : options)
        if (json::textOf(entry, "value") == value)
            return json::textOf(entry, "label");
    return value;
}

// Drops blanks and punctuation and raises the case, so "1234-klm" and "1234 KLM" both become
// "1234KLM".
QString normalised(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

Json field(const char *key, const char *label, const char *type, bool required = false)
{
    return Json{{"key", key}, {"label", label}, {"type", type}, {"required", required}};
}

} // namespace

// Seeds twenty captures, two for each state. m_now is set in the initialiser list because stamp()
// calls it from the body. The sample dates are worked out here once and don't move as the clock
// advances.
DemoVehicleCapture::DemoVehicleCapture(std::function<QDateTime()> now) : m_now(std::move(now))
{
    // An empty salesperson means nobody has the capture yet; it is stored as null below.
    struct Sample
    {
        const char *vehicle;
        const char *plate;
        const char *vin;
        const char *owner;
        const char *phone;
        const char *town;
        const char *state;
        const char *light;
        const char *salesperson;
        const char *platform;
        const char *price;
    };
    // State and platform have to be values from states() and platforms(), otherwise labelOf() puts
    // the raw key where the label belongs.
    static const Sample samples[] = {
        {"Seat León 1.5 TSI FR", "1234KLM", "VSSZZZ5FZLR012345", "Ana Ruiz", "600 111 222", "Madrid", "nueva",
         "verde", "", "wallapop", "14500"},
        {"Volkswagen Golf 2.0 TDI", "5678BCD", "WVWZZZAUZKW123456", "Carlos Méndez", "611 222 333",
         "Alcobendas", "nueva", "amarillo", "Luis Ortega", "coches_net", "17900"},
        {"Toyota Corolla Hybrid", "9012FGH", "SB1Z93BE10E012345", "Lucía Fernández", "622 333 444", "Getafe",
         "contactada", "verde", me, "milanuncios", "19500"},
        {"Renault Clio TCe 90", "3456JKL", "VF1RJA00X61234567", "Pablo Serrano", "633 444 555", "Leganés",
         "contactada", "rojo", "Luis Ortega", "wallapop", "9800"},
        {"Kia Sportage 1.6 CRDi", "7890MNP", "U5YPG81ABML012345", "Elena Navarro", "644 555 666", "Móstoles",
         "cita", "verde", me, "coches_net", "21900"},
        {"Peugeot 208 PureTech", "2468RST", "VR3UPHNKSKT012345", "Javier Ortiz", "655 666 777",
         "Alcalá de Henares", "cita", "amarillo", "Iván Prieto", "particular", "11200"},
        {"BMW Serie 3 320d", "1357VWX", "WBA8E11010K123456", "María López", "666 777 888", "Pozuelo",
         "inspeccionada", "verde", me, "coches_net", "24500"},
        {"Ford Focus 1.0 EcoBoost", "8642YZB", "WF0NXXGCHNKA12345", "Raúl Gómez", "677 888 999", "Las Rozas",
         "inspeccionada", "rojo", "Luis Ortega", "wallapop", "10900"},
        {"Audi A3 Sportback 35 TFSI", "1122CDF", "WAUZZZGY2LA012345", "Sara Martín", "688 999 000",
         "Majadahonda", "oferta", "amarillo", me, "milanuncios", "22800"},
        {"Mercedes Clase A 180", "3344GHJ", "W1K1770841J123456", "Diego Romero", "699 000 111", "Tres Cantos",
         "oferta", "verde", "Iván Prieto", "coches_net", "23900"},
        {"Hyundai Tucson 1.6 T-GDI", "5566KLN", "TMAJ381ADLJ012345", "Nuria Castro", "610 101 202",
         "Boadilla", "negociando", "rojo", me, "wallapop", "20500"},
        {"Opel Corsa 1.2", "7788PRS", "W0V7D9EB0L4123456", "Álvaro Ruiz", "620 202 303", "Parla",
         "negociando", "amarillo", "Luis Ortega", "particular", "8900"},
        {"Citroën C4 PureTech", "9900TVW", "VR7BCHNSKL1012345", "Irene Molina", "630 303 404", "Fuenlabrada",
         "comprada", "verde", me, "coches_net", "13400"},
        {"Mazda CX-5 2.0", "2244XYZ", "JMZKF6W1600123456", "Hugo Vidal", "640 404 505", "Aranjuez",
         "comprada", "verde", "Iván Prieto", "milanuncios", "19900"},
        {"Dacia Sandero Stepway", "6688BBC", "UU15SDL1X60123456", "Paula Herrera", "650 505 606", "Valdemoro",
         "rechazada", "rojo", "Luis Ortega", "wallapop", "7900"},
        {"Skoda Octavia 2.0 TDI", "1357DDF", "TMBJJ7NE5L0123456", "Marcos Iglesias", "660 606 707",
         "Torrejón", "rechazada", "amarillo", me, "coches_net", "15800"},
        {"Nissan Qashqai 1.3 DIG-T", "2468GGH", "SJNFAAJ11U1234567", "Cristina Peña", "670 707 808",
         "Coslada", "archivada", "rojo", "", "particular", "16500"},
        {"Fiat 500 1.2 Lounge", "3579JJK", "ZFA3120000J123456", "Óscar Delgado", "680 808 909", "Rivas",
         "archivada", "amarillo", "Iván Prieto", "wallapop", "6900"},
        {"Volvo XC40 T3", "4680LLM", "YV1XZ16R1L2123456", "Laura Campos", "690 909 010",
         "San Sebastián de los Reyes", "liberada", "verde", "", "coches_net", "27900"},
        {"Tesla Model 3", "5791NNP", "5YJ3E7EB1LF123456", "Andrés Prieto", "601 010 121", "Madrid",
         "liberada", "", "Luis Ortega", "milanuncios", "32500"},
    };
    for (const Sample &sample : samples) {
        const qint64 id = m_nextId++;
        // Latin-1 decoding is enough because the state keys are ASCII. The accented texts go to
        // Json directly, without passing through here.
        const QString state = QString::fromLatin1(sample.state);
        // Remainders of the id decide which optional fields are filled, so the samples differ but
        // repeat on each run. An id of 12 gets the second phone (910 000 112), the email and the
        // notes; an id of 7 gets none of them.
        Json capture{
            {"id", id},
            {"vehiculo", sample.vehicle},
            {"matricula", sample.plate},
            {"vin", sample.vin},
            {"propietario", sample.owner},
            {"telefono", sample.phone},
            {"prop_tel2", id % 3 == 0 ? "910 000 " + std::to_string(100 + id) : ""},
            {"prop_email", id % 2 == 0 ? "propietario" + std::to_string(id) + "@correo.es" : ""},
            {"poblacion", sample.town},
            {"estado", sample.state},
            {"estado_label", json::ss(labelOf(states(), state))},
            {"semaforo", sample.light},
            {"comercial", *sample.salesperson ? Json(sample.salesperson) : Json()},
            {"plataforma", sample.platform},
            {"plataforma_label", json::ss(labelOf(platforms(), QString::fromLatin1(sample.platform)))},
            {"precio_pedido", std::string(sample.price) + ".00"},
            {"notas_internas", id % 4 == 0 ? "Segundo dueño; libro de revisiones completo." : ""}};
        Json contacts = Json::array();
        Json followups = Json::array();
        // A capture still in "nueva" has not been contacted, so it gets no call and no completed
        // follow-up.
        if (state != QLatin1String("nueva")) {
            // The call lies two days plus id hours in the past, so the samples don't share one
            // time: id 5 gives 53 hours ago.
            contacts.push_back({{"fecha", json::ss(stamp(-86400 * 2 - 3600 * id))},
                                {"tipo_label", "Llamada"},
                                {"resultado_label", id % 2 ? "Interesado" : "Sin respuesta"},
                                {"usuario", *sample.salesperson ? sample.salesperson : "Luis Ortega"},
                                {"notas", id % 2 ? "Acepta que pasemos a verlo esta semana." : ""},
                                {"interes_label", id % 2 ? "Alto" : ""},
                                {"objecion_label", id % 3 == 0 ? "Precio" : ""}});
            followups.push_back({{"id", m_nextActivity++},
                                 {"estado", "completado"},
                                 {"motivo", "Primera llamada"},
                                 {"fecha_prevista", json::ss(stamp(-86400 * 3))},
                                 {"prioridad_label", "Media"},
                                 {"resultado", "Contactado"}});
        }
        // Bought and archived captures have nothing left to do. The other states get a pending
        // follow-up, due in one day plus id hours, so "nueva" has one too.
        if (state != QLatin1String("comprada") && state != QLatin1String("archivada"))
            followups.push_back(
                {{"id", m_nextActivity++},
                 {"estado", "pendiente"},
                 {"motivo", id % 2 ? "Confirmar visita de tasación" : "Enviar oferta revisada"},
                 {"fecha_prevista", json::ss(stamp(86400 + 3600 * id))},
                 {"prioridad_label", id % 3 == 0 ? "Alta" : "Media"}});
        capture["contacts"] = contacts;
        capture["followups"] = followups;
        // Four days back puts the registration before the follow-up that was planned for three
        // days back.
        capture["history"] = Json::array({Json{{"fecha", json::ss(stamp(-86400 * 4))},
                                               {"usuario", "Luis Ortega"},
                                               {"accion", "Captación registrada"}}});
        // Samples keep their table order, while create() puts new captures in front of them.
        m_captures.push_back(capture);
    }
}

Json DemoVehicleCapture::module()
{
    Json operations = Json::array();
    // Reads routes(), so the advertised operations and the route list can't drift apart.
    for (const auto &[method, action] : routes())
        operations.push_back(
            Json{{"id", json::ss(action)}, {"methods", Json::array({method.toStdString()})}});
    return Json{{"slug", json::ss(slug())},
                {"version", 1},
                {"title", "Captación"},
                {"icon", "directions_car"},
                {"screen_type", "vehicle_capture_v1"},
                {"operations", operations}};
}

// answer() has a branch for each of these actions; adding one here without a branch there ends in
// a 404.
QList<QPair<QByteArray, QString>> DemoVehicleCapture::routes()
{
    return {{"GET", QStringLiteral("board")},
            {"GET", QStringLiteral("detail")},
            {"GET", QStringLiteral("new_schema")},
            {"GET", QStringLiteral("activity_schema")},
            {"POST", QStringLiteral("duplicate_check")},
            {"POST", QStringLiteral("duplicate_confirm")},
            {"POST", QStringLiteral("create")},
            {"POST", QStringLiteral("update_status")},
            {"POST", QStringLiteral("claim")},
            {"POST", QStringLiteral("transfer_request")},
            {"POST", QStringLiteral("contact_create")},
            {"POST", QStringLiteral("followup_create")},
            {"POST", QStringLiteral("followup_complete")}};
}

// Seconds relative to now, negative for the past: -86400 is this time yesterday. The format stops
// at minutes.
QString DemoVehicleCapture::stamp(qint64 offsetSeconds) const
{
    return m_now().addSecs(offsetSeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Filters on plate, owner and vehicle without regard to case; a blank search keeps all captures.
// Counts and total are taken after the filter, so they describe the search result and not the
// whole list.
Json DemoVehicleCapture::board(const QString &search) const
{
    const QString needle = search.trimmed().toLower();
    Json counts = Json::object();
    // Starting each state at zero gives empty columns a count of 0 and guarantees the key that the
    // column loop reads further down.
    for (const Json &state : states())
        counts[state["value"].get<std::string>()] = 0;
    Json items = Json::array();
    for (const Json &capture : m_captures) {
        // The blanks between the fields keep a search word from matching across the end of one and
        // the start of the next.
        const QString haystack =
            (json::textOf(capture, "matricula") + QLatin1Char(' ') + json::textOf(capture, "propietario") +
             QLatin1Char(' ') + json::textOf(capture, "vehiculo"))
                .toLower();
        if (!needle.isEmpty() && !haystack.contains(needle))
            continue;
        const std::string state = json::ss(json::textOf(capture, "estado"));
        // The fallback covers a state key that isn't in states(), which create() can store because
        // it takes the state as sent.
        counts[state] = counts.value(state, 0) + 1;
        Json row = Json::object();
        // Rows carry just these fields, leaving contacts, follow-ups and history to detail(). The
        // capture is const here, so a lookup can't add a missing key: whatever builds a capture
        // has to set all eight, as the constructor and create() do.
        for (const char *key : {"id", "estado", "estado_label", "vehiculo", "propietario", "matricula",
                                "comercial", "semaforo"})
            row[key] = capture[key];
        items.push_back(row);
    }
    // An array keeps the columns in the order of states().
    Json columns = Json::array();
    for (const Json &state : states())
        columns.push_back({{"value", state["value"]},
                           {"label", state["label"]},
                           {"count", counts[state["value"].get<std::string>()]}});
    return Json{{"items", items}, {"columns", columns}, {"counts", counts}, {"total", items.size()}};
}

// Adds the permission flags to a copy, so they are worked out anew for each request and don't end
// up in the stored capture.
Json DemoVehicleCapture::detail(const Json &capture) const
{
    Json item = capture;
    const QString salesperson = json::textOf(capture, "comercial");
    item["puede_cambiar_estado"] = true;
    item["puede_editar"] = true;
    // A capture without a salesperson can be claimed, and one held by a colleague can be asked
    // for. For the user's own captures both flags are false.
    item["puede_reclamar"] = salesperson.isEmpty();
    item["puede_traspaso"] = !salesperson.isEmpty() && salesperson != QLatin1String(me);
    return Json{{"item", item}, {"allowed_states", states()}};
}

// A matching VIN blocks and a matching plate alone warns. A capture that matches on both counts
// once, as blocking, so blocking plus warnings equals the number of candidates. Both sides are
// normalised before comparing, so spacing and case don't hide a match.
Json DemoVehicleCapture::duplicateCheck(const Json &values) const
{
    const QString vin = normalised(json::textOf(values, "vin"));
    const QString plate = normalised(json::textOf(values, "matricula"));
    int blocking = 0;
    int warnings = 0;
    Json candidates = Json::array();
    for (const Json &capture : m_captures) {
        // The test for an empty value keeps captures without a VIN from matching each other; the
        // plate below is treated the same way.
        const bool sameVin = !vin.isEmpty() && normalised(json::textOf(capture, "vin")) == vin;
        const bool samePlate = !plate.isEmpty() && normalised(json::textOf(capture, "matricula")) == plate;
        if (!sameVin && !samePlate)
            continue;
        blocking += sameVin ? 1 : 0;
        warnings += sameVin ? 0 : 1;
        candidates.push_back({{"id", capture["id"]},
                              {"vehiculo", capture["vehiculo"]},
                              {"propietario", capture["propietario"]},
                              {"motivo", sameVin ? "Mismo VIN" : "Misma matrícula"},
                              {"estado_label", capture["estado_label"]}});
    }
    return Json{{"blocking", blocking}, {"warnings", warnings}, {"candidates", candidates}};
}

// Returns a pointer into m_captures so that callers can edit in place, or null when no id matches.
// Inserting a capture can invalidate it, so it should be used up within the same request.
Json *DemoVehicleCapture::find(qint64 id)
{
    for (Json &capture : m_captures)
        if (json::integerOf(capture, "id") == id)
            return &capture;
    return nullptr;
}

// Puts the entry in front, newest first, signed with the demo user and the current time. The
// capture must already hold a "history" array, since there has to be one to insert into.
void DemoVehicleCapture::record(Json &capture, const QString &action)
{
    capture["history"].insert(
        capture["history"].begin(),
        Json{{"fecha", json::ss(stamp())}, {"usuario", me}, {"accion", json::ss(action)}});
}

// Checks run from hard to soft: a blank owner gives 422, a known VIN gives 409, and a plate match
// gives 409 until it is confirmed. Nothing is stored before all three pass.
FakeResponse DemoVehicleCapture::create(const Json &values)
{
    if (json::textOf(values, "propietario").trimmed().isEmpty())
        return refusal(422, "Indica el propietario.");
    if (duplicateCheck(values)["blocking"].get<int>() > 0)
        return refusal(409, "Ya existe una captación con ese VIN.");
    // A non-empty duplicate_token lets a plate match through. It has no effect on a VIN match,
    // which was refused above.
    if (duplicateCheck(values)["warnings"].get<int>() > 0 &&
        json::textOf(values, "duplicate_token").isEmpty())
        return refusal(409, "Confirma primero las coincidencias.");
    // The number is taken after the checks, so refused requests don't use up ids.
    const qint64 id = m_nextId++;
    const QString state = json::textOf(values, "estado");
    const QString platform = json::textOf(values, "plataforma");
    // The plate is stored normalised, so "1234 klm" is kept as "1234KLM", while the VIN is just
    // trimmed; duplicateCheck() normalises stored values as well. The three empty arrays have to
    // be there because record() and the later actions insert into them.
    Json capture{{"id", id},
                 {"vehiculo", json::ss(json::textOf(values, "vehiculo").trimmed())},
                 {"matricula", json::ss(normalised(json::textOf(values, "matricula")))},
                 {"vin", json::ss(json::textOf(values, "vin").trimmed())},
                 {"propietario", json::ss(json::textOf(values, "propietario").trimmed())},
                 {"telefono", json::ss(json::textOf(values, "telefono").trimmed())},
                 {"prop_email", json::ss(json::textOf(values, "prop_email").trimmed())},
                 {"poblacion", json::ss(json::textOf(values, "poblacion").trimmed())},
                 {"estado", json::ss(state)},
                 {"estado_label", json::ss(labelOf(states(), state))},
                 {"semaforo", "verde"},
                 {"comercial", me},
                 {"plataforma", json::ss(platform)},
                 {"plataforma_label", json::ss(labelOf(platforms(), platform))},
                 {"precio_pedido", json::ss(json::textOf(values, "precio_pedido").trimmed())},
                 {"notas_internas", json::ss(json::textOf(values, "notas_internas").trimmed())},
                 {"contacts", Json::array()},
                 {"followups", Json::array()},
                 {"history", Json::array()}};
    // Has to come before the insert, which stores a copy: an entry added to the local object
    // afterwards would be lost.
    record(capture, QStringLiteral("Captación registrada desde la app"));
    // Goes to the front, so the board lists the newest capture first.
    m_captures.insert(m_captures.begin(), capture);
    return FakeResponse::json(Json{{"data", {{"id", id}, {"message", "Captación registrada en el CRM."}}}},
                              201);
}

FakeResponse DemoVehicleCapture::answer(const RecordedRequest &request)
{
    // Cuts the query before taking the last path part, so a slash in a search text can't change
    // the action.
    const QString action = request.apiPath.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    const QHash<QString, QString> query = formQueryOf(request.apiPath);
    // Anything but a JSON object is treated as an empty one, so the branches can look up keys
    // directly.
    const Json body = request.json && request.json->is_object() ? *request.json : Json::object();
    if (action == QLatin1String("board"))
        return FakeResponse::json(Json{{"data", board(query.value(QStringLiteral("q")))}});
    // This branch and the others before the id lookup work without an existing capture, so they
    // have to stay above it.
    if (action == QLatin1String("new_schema")) {
        Json platform = field("plataforma", "Plataforma del anuncio", "select");
        // The required flag tells the form what to ask for; of these fields, create() itself
        // insists on propietario.
        const Json fields = Json::array(
            {field("propietario", "Propietario", "text", true), field("telefono", "Teléfono", "tel", true),
             field("prop_email", "Email", "email"), field("poblacion", "Población", "text"),
             field("vehiculo", "Marca y modelo", "text", true), field("matricula", "Matrícula", "text"),
             field("vin", "VIN", "text"), field("kilometros", "Kilómetros", "number"),
             field("precio_pedido", "Precio pedido", "currency"), platform,
             field("notas_internas", "Notas internas", "multiline")});
        // Options are keyed by field. A new capture may start in the first three states, taken by
        // index, so reordering states() changes this choice.
        const Json options{{"plataforma", platforms()},
                           {"estado", Json::array({states()[0], states()[1], states()[2]})},
                           {"tipo_adquisicion", Json::array({option("compra_directa", "Compra directa"),
                                                             option("consignacion", "Consignación"),
                                                             option("permuta", "Permuta")})},
                           {"prioridad", Json::array({option("baja", "Baja"), option("media", "Media"),
                                                      option("alta", "Alta")})}};
        // Each default has to be one of the option values above, or the form would start with a
        // choice it doesn't offer.
        const Json defaults{
            {"estado", "nueva"}, {"tipo_adquisicion", "compra_directa"}, {"prioridad", "media"}};
        return FakeResponse::json(
            Json{{"data", {{"fields", fields}, {"options", options}, {"defaults", defaults}}}});
    }
    if (action == QLatin1String("activity_schema")) {
        const Json options{
            {"contacto_tipo", Json::array({option("llamada", "Llamada"), option("whatsapp", "WhatsApp"),
                                           option("visita", "Visita"), option("email", "Email")})},
            {"contacto_resultado",
             Json::array({option("interesado", "Interesado"), option("no_contesta", "No contesta"),
                          option("no_interesado", "No interesado"), option("cita", "Cita concertada")})},
            {"interes",
             Json::array({option("alto", "Alto"), option("medio", "Medio"), option("bajo", "Bajo")})},
            {"objecion",
             Json::array({option("precio", "Precio"), option("tiempo", "Tiempo"), option("otro", "Otra")})},
            {"prioridad",
             Json::array({option("baja", "Baja"), option("media", "Media"), option("alta", "Alta")})}};
        // The defaults use the names tipo and resultado, which contact_create reads from the body,
        // while their choices are listed above as contacto_tipo and contacto_resultado.
        const Json defaults{{"tipo", "llamada"}, {"resultado", "interesado"}, {"prioridad", "media"}};
        return FakeResponse::json(Json{{"data", {{"defaults", defaults}, {"options", options}}}});
    }
    // Runs the same check as create(), so the app can show the candidates before it sends the
    // form.
    if (action == QLatin1String("duplicate_check"))
        return FakeResponse::json(Json{{"data", duplicateCheck(body)}});
    // The counter gives each confirmation a different token, which the app then sends to create()
    // as duplicate_token.
    if (action == QLatin1String("duplicate_confirm"))
        return FakeResponse::json(Json{{"data", {{"token", "demo-" + std::to_string(++m_tokens)}}}});
    if (action == QLatin1String("create"))
        return create(body);

    // The detail request carries the id in its query, the others in the body as captacion_id or,
    // without that key, as id. A query id that can't be parsed becomes 0 and goes through the same
    // lookup.
    const qint64 id = action == QLatin1String("detail")
                          ? json::parseInteger(query.value(QStringLiteral("id"))).value_or(0)
                          : json::integerOf(body, body.contains("captacion_id") ? "captacion_id" : "id");
    Json *capture = find(id);
    // The branches below dereference the pointer without testing it again. An unknown action with
    // no matching capture also ends here.
    if (!capture)
        return refusal(404, "La captación no existe.");
    if (action == QLatin1String("detail"))
        return FakeResponse::json(Json{{"data", detail(*capture)}});
    if (action == QLatin1String("update_status")) {
        const QString state = json::textOf(body, "estado");
        // labelOf() hands back its input when it finds no entry, so an equal result means the
        // state isn't in the list.
        if (labelOf(states(), state) == state)
            return refusal(422, "Estado no válido.");
        // Both refusals come before the first write, so a rejected change leaves state, label and
        // history untouched.
        if (state == QLatin1String("rechazada") && json::textOf(body, "motivo_rechazo").trimmed().isEmpty())
            return refusal(422, "Indica el motivo del rechazo.");
        (*capture)["estado"] = json::ss(state);
        (*capture)["estado_label"] = json::ss(labelOf(states(), state));
        // State and label are stored side by side and were set together above, since board() and
        // detail() read the stored label without deriving it again.
        record(*capture, QStringLiteral("Estado: ") + labelOf(states(), state));
        return done("Estado actualizado.");
    }
    if (action == QLatin1String("claim")) {
        (*capture)["comercial"] = me;
        // With the salesperson now set to the user, detail() reports puede_reclamar and
        // puede_traspaso as false.
        record(*capture, QStringLiteral("Captación reclamada"));
        return done("Captación asignada a ti.");
    }
    if (action == QLatin1String("transfer_request")) {
        // A request leaves just a history line; the salesperson stays the same.
        record(*capture, QStringLiteral("Traspaso solicitado: ") + json::textOf(body, "motivo"));
        return done("Solicitud de traspaso enviada.");
    }
    if (action == QLatin1String("contact_create")) {
        const QString type = json::textOf(body, "tipo");
        const QString result = json::textOf(body, "resultado");
        (*capture)["contacts"].insert((*capture)["contacts"].begin(),
                                      Json{{"fecha", body.value("fecha", Json(""))},
                                           {"tipo_label", json::ss(type)},
                                           {"resultado_label", json::ss(result)},
                                           {"usuario", me},
                                           {"notas", body.value("notas", Json(""))},
                                           {"interes_label", body.value("interes", Json(""))},
                                           {"objecion_label", body.value("objecion", Json(""))}});
        // A contact can schedule the next step at once. Without a date in proximo_seguimiento no
        // follow-up is added; with one it is pending, at medium priority, under a stock reason if
        // none was sent.
        if (!json::textOf(body, "proximo_seguimiento").isEmpty())
            (*capture)["followups"].push_back(
                {{"id", m_nextActivity++},
                 {"estado", "pendiente"},
                 {"motivo", body.value("seguimiento_motivo", Json("Seguimiento del contacto"))},
                 {"fecha_prevista", body["proximo_seguimiento"]},
                 {"prioridad_label", "Media"}});
        record(*capture, QStringLiteral("Contacto registrado"));
        return done("Contacto registrado.");
    }
    // New follow-ups go to the end of their list, unlike contacts and history, which grow at the
    // front. The id comes from the counter shared by all captures, so followup_complete can tell
    // them apart.
    if (action == QLatin1String("followup_create")) {
        (*capture)["followups"].push_back({{"id", m_nextActivity++},
                                           {"estado", "pendiente"},
                                           {"motivo", body.value("motivo", Json(""))},
                                           {"fecha_prevista", body.value("fecha_prevista", Json(""))},
                                           {"prioridad_label", body.value("prioridad", Json(""))}});
        record(*capture, QStringLiteral("Seguimiento programado"));
        return done("Seguimiento programado.");
    }
    if (action == QLatin1String("followup_complete")) {
        for (Json &followup : (*capture)["followups"]) {
            // The search stays within the chosen capture, so the id of another capture's follow-up
            // ends in the 404 below.
            if (json::integerOf(followup, "id") != json::integerOf(body, "seguimiento_id"))
                continue;
            followup["estado"] = "completado";
            followup["resultado"] = body.value("resultado", Json(""));
            // A new date opens a successor that takes over reason and priority. Its values are
            // copied before the append, which may move the array being looped over; after that
            // neither followup nor the loop may be used, and the return below makes sure of it.
            if (!json::textOf(body, "nueva_fecha").isEmpty())
                (*capture)["followups"].push_back(
                    {{"id", m_nextActivity++},
                     {"estado", "pendiente"},
                     {"motivo", followup["motivo"]},
                     {"fecha_prevista", body["nueva_fecha"]},
                     {"prioridad_label", followup.value("prioridad_label", Json(""))}});
            // capture itself is still valid, as the append changed an array inside it and not
            // m_captures.
            record(*capture, QStringLiteral("Seguimiento completado"));
            return done("Seguimiento completado.");
        }
        // Reached when no follow-up has the id; the loop returns as soon as one matches.
        return refusal(404, "El seguimiento no existe.");
    }
    // Reached by an unknown action whose id did match a capture.
    return refusal(404, "Acción desconocida.");
}

} // namespace test_support

/*
 * Plays the server side of a route-execution module, answering recorded requests from JSON held in
 * memory. A request enters through answer(), which finds or seeds the state of the signed-in user,
 * takes the action from the path and then reads or changes that state. Users don't share routes,
 * forms or free reports, so one user's drafts stay out of another's answers. Later reads show
 * earlier writes: a delivered form raises the dashboard's count, and a new free report heads the
 * report list. Plan dates are worked out from the injected clock when a user is first seen and
 * stay fixed afterwards.
 */
#include "demo_work_reports.h"

namespace test_support {

namespace {

// Refusals carry a top-level "message" and no "data", while data() below wraps successes in
// "data", so a caller can tell them apart by shape as well as by status.
FakeResponse refusal(int status, const char *message)
{
    return FakeResponse::json(Json{{"message", message}}, status);
}

FakeResponse data(Json value)
{
    return FakeResponse::json(Json{{"data", std::move(value)}});
}

// Describes one question of a form. The optional keys "help" and "depends_on" are left out when
// null is passed instead of being sent as null; "depends_on" holds the key of another field in the
// same form, as "observaciones" does with "revisada".
Json field(const char *key, const char *type, const char *label, bool required = false, const char *help = nullptr,
           const char *dependsOn = nullptr)
{
    Json f{{"key", key}, {"type", type}, {"label", label}, {"required", required}};
    if (help)
        f["help"] = help;
    if (dependsOn)
        f["depends_on"] = dependsOn;
    return f;
}

// Both the questions and the answers are stored as JSON text inside the JSON object, so a reader
// has to parse those two strings a second time. saveForm() writes "data_json" in the same form and
// must keep doing so.
Json form(qint64 id, qint64 pointId, const char *name, Json fields, const char *status, Json answers = Json::array(),
          const char *note = nullptr)
{
    Json f{{"id", id},
           {"point_id", pointId},
           {"template_name_snapshot", name},
           {"structure_json_snapshot", json::ss(json::dump(fields))},
           {"data_json", json::ss(json::dump(answers))},
           {"delivery_status", status}};
    if (note)
        f["returned_note"] = note;
    return f;
}

// Coordinates are passed as Json rather than as numbers because the seeded stops mix plain
// numbers, numeric text and null. A null color leaves "marker_color" out altogether.
Json stop(qint64 id, const char *title, const char *client, const char *address, const char *status, Json lat,
          Json lng, const char *color)
{
    Json s{{"id", id}, {"title", title}, {"client_name", client}, {"address", address}, {"status", status},
           {"lat", std::move(lat)}, {"lng", std::move(lng)}};
    if (color)
        s["marker_color"] = color;
    return s;
}

Json boilerFields()
{
    return Json::array({field("revisada", "check", "Caldera revisada", false, "Marca cuando termines la revisión."),
                        field("observaciones", "text", "Observaciones de la revisión", false, nullptr, "revisada"),
                        field("foto", "photo", "Foto de la instalación", true, "Una foto general de la caldera."),
                        field("lectura", "text", "Lectura del contador", true)});
}

// The time of day is fixed at 08:00, so only the date moves with the clock: for 5 March 2024
// "plan_date" reads "2024-03-05T08:00:00".
Json plan(const QDate &day, qint64 id, const char *title, const char *status)
{
    return Json{{"id", id}, {"title", title}, {"plan_date", json::ss(day.toString(Qt::ISODate) + "T08:00:00")},
                {"status", status}};
}

} // namespace

DemoWorkReports::DemoWorkReports(std::function<QDateTime()> now) : m_now(std::move(now)) {}

Json DemoWorkReports::module()
{
    // The operations are built from routes(), so the advertised list can't drift from the route
    // table. An action added there also needs its branch in answer(), or it ends in the final 404.
    Json operations = Json::array();
    for (const auto &[method, action] : routes())
        operations.push_back(Json{{"id", json::ss(action)}, {"methods", Json::array({method.toStdString()})}});
    return Json{{"slug", json::ss(slug())}, {"version", 1},
                {"title", "Partes y rutas"}, {"icon", "route"},
                {"screen_type", "route_execution_v1"}, {"operations", operations}};
}

QList<QPair<QByteArray, QString>> DemoWorkReports::routes()
{
    return {{"GET", QStringLiteral("dashboard")},           {"POST", QStringLiteral("task")},
            {"GET", QStringLiteral("free_templates")},      {"GET", QStringLiteral("free_reports")},
            {"POST", QStringLiteral("save_draft")},         {"POST", QStringLiteral("submit_delivery")},
            {"POST", QStringLiteral("upload_attachment")},  {"POST", QStringLiteral("upload_free_attachment")},
            {"POST", QStringLiteral("submit_free_report")}};
}

// Returns the user's state and seeds it on the first call. The reference points into m_users, and
// inserting another user may move the entries, so it should be used within one request and not
// kept.
DemoWorkReports::UserState &DemoWorkReports::stateOf(const QString &user)
{
    auto found = m_users.find(user);
    if (found != m_users.end())
        return *found;
    // Read once per user: the three routes fall on this day, the next and the one after, and don't
    // shift if the clock later passes midnight.
    const QDate today = m_now().date();
    UserState state;
    // This route covers the mixed cases: stops in four different statuses, and forms that are
    // draft, returned and submitted. Form 504 has point id 0, which matches none of the stops, so
    // it belongs to the route as a whole.
    Json first{{"plan", plan(today, 101, "Mantenimiento zona centro", "in_progress")},
               {"task", Json{{"title", "Mantenimiento zona centro"},
                             {"notes", "Llevar juntas de repuesto y el manómetro digital."}}},
               {"points", Json::array({
                              stop(11, "Revisión anual", "Talleres Ebro", "Calle Alfonso I 12, Zaragoza", "completed",
                                   41.6561, -0.8773, "#1E88E5"),
                              stop(12, "Cambio de filtro", "Panadería Pilar", "Calle Predicadores 40, Zaragoza",
                                   "in_progress", "41.6488", "-0.8891", "#43A047"),
                              stop(13, "Visita comercial", "Oficinas Delicias", "Avenida Navarra 80, Zaragoza",
                                   "assigned", Json(), Json(), nullptr),
                              stop(14, "Avería urgente", "Residencia Romareda", "Calle Asín y Palacios 5, Zaragoza",
                                   "pending", 41.6383, -0.9012, nullptr),
                          })},
               {"forms", Json::array({
                             form(501, 11, "Revisión de caldera", boilerFields(), "draft"),
                             form(502, 12, "Conformidad del cliente",
                                  Json::array({field("firma", "doc", "Documento firmado", true,
                                                     "PDF o Word con la firma del cliente.")}),
                                  "returned", Json::array(), "Falta la firma del cliente en la segunda página."),
                             form(503, 12, "Checklist de seguridad",
                                  Json::array({field("epis", "check", "EPIs revisados")}), "submitted",
                                  Json::array({Json{{"key", "epis"}, {"type", "check"}, {"label", "EPIs revisados"},
                                                    {"value", true}, {"files", Json::array()}}})),
                             form(504, 0, "Cierre de jornada",
                                  Json::array({field("resumen", "text", "Resumen del día", true),
                                               field("vehiculo", "check", "Vehículo devuelto al almacén")}),
                                  "draft"),
                         })}};
    Json second{{"plan", plan(today.addDays(1), 102, "Ruta polígono Malpica", "under_review")},
                {"task", Json{{"title", "Ruta polígono Malpica"}}},
                {"points", Json::array({stop(21, "Instalación", "Logística Malpica", "Calle E 3, Zaragoza", "completed",
                                             41.6650, -0.8050, "#8E24AA")})},
                {"forms", Json::array({form(601, 21, "Acta de instalación",
                                            Json::array({field("ok", "check", "Instalación probada")}), "submitted")})}};
    Json third{{"plan", plan(today.addDays(2), 103, "Ruta Utebo", "cancelled")},
               {"task", Json{{"title", "Ruta Utebo"}, {"notes", "Cancelada por el cliente."}}},
               {"points", Json::array()},
               {"forms", Json::array()}};
    // The keys are the plan ids as text, since requests look a route up by the text of "plan_id".
    // Each key has to equal the "id" inside its plan, because the dashboard hands out the latter.
    state.plans = Json{{"101", first}, {"102", second}, {"103", third}};
    // Report 901 was sent back with a review note and has stored answers, while 902 has neither.
    // "travel_km" is text with a decimal comma, so it can't be read as a JSON number.
    state.reports = Json::array({
        Json{{"id", 901}, {"status", "returned"}, {"template_id", 1}, {"manual_destination", "Comunidad Las Fuentes"},
             {"manual_contact", "Marta Gil"}, {"manual_address", "Calle Compromiso de Caspe 20"},
             {"travel_km", "12,5"}, {"origin_type", "client_request"},
             {"review_note", "Indica qué piezas se cambiaron."},
             {"data_json", json::ss(json::dump(Json::array({Json{{"key", "trabajo"}, {"type", "text"},
                                                                 {"label", "Trabajo realizado"},
                                                                 {"value", "Cambio de bomba"},
                                                                 {"files", Json::array()}}})))}},
        Json{{"id", 902}, {"status", "submitted"}, {"template_id", 2}, {"manual_destination", "Nave Cogullada"}},
    });
    return *m_users.insert(user, std::move(state));
}

// Builds one row per route by counting its stops and forms afresh on each call, so no stored
// counter has to be kept in step with saveForm(). As seeded, route 101 gives 1 of 4 stops
// completed and 1 of 4 forms delivered, and the cancelled route gives zeros.
Json DemoWorkReports::dashboard(const UserState &state) const
{
    Json items = Json::array();
    for (const auto &[id, entry] : state.plans.items()) {
        Q_UNUSED(id);
        // A copy, so the counts added below go into the answer and not into the stored plan.
        Json item = entry.at("plan");
        qint64 completed = 0;
        for (const Json &point : entry.at("points"))
            completed += json::textOf(point, "status") == QLatin1String("completed") ? 1 : 0;
        qint64 delivered = 0;
        for (const Json &f : entry.at("forms")) {
            const QString status = json::textOf(f, "delivery_status");
            // Approved forms count as delivered too, matching the two statuses that saveForm()
            // refuses to change.
            delivered += status == QLatin1String("submitted") || status == QLatin1String("approved") ? 1 : 0;
        }
        item["point_count"] = entry.at("points").size();
        item["completed_points"] = completed;
        item["form_count"] = entry.at("forms").size();
        item["delivered_forms"] = delivered;
        items.push_back(item);
    }
    return items;
}

// Serves both draft saving and delivery, which differ only in `deliver`. The "assignment_id" of
// the request is compared with the form's own "id", not with its stop's "point_id".
FakeResponse DemoWorkReports::saveForm(UserState &state, const Json &body, bool deliver)
{
    const std::string planId = json::ss(json::textOf(body, "plan_id"));
    const qint64 assignment = json::integerOf(body, "assignment_id");
    // Has to come before the indexing below, since operator[] on a mutable JSON object would add
    // an empty entry for an unknown id, and that entry would then show up when the dashboard walks
    // the plans.
    if (!state.plans.contains(planId))
        return refusal(404, "La ruta no existe.");
    for (Json &f : state.plans[planId]["forms"]) {
        if (json::integerOf(f, "id") != assignment)
            continue;
        const QString status = json::textOf(f, "delivery_status");
        // Delivery is final: a second submit, or a draft saved after it, gets 409 and leaves the
        // stored answers untouched. Draft and returned forms stay editable.
        if (status == QLatin1String("submitted") || status == QLatin1String("approved"))
            return refusal(409, "Este formulario ya está enviado.");
        const Json *answers = json::member(body, "data");
        // The new answers replace the old ones as a whole, without merging. If "data" is missing
        // or isn't an array, an empty list is stored.
        f["data_json"] = json::ss(json::dump(answers && answers->is_array() ? *answers : Json::array()));
        if (deliver) {
            // Only a delivery changes the status and drops the reviewer's note. Saving a draft of
            // a returned form keeps it "returned" with its note still visible.
            f["delivery_status"] = "submitted";
            f.erase("returned_note");
        }
        return data(Json{{"saved", true}});
    }
    return refusal(404, "El formulario no existe.");
}

FakeResponse DemoWorkReports::answer(const RecordedRequest &request, const QString &user)
{
    UserState &state = stateOf(user);
    // The query is cut off before the last path segment is taken, so a slash inside a query value
    // can't be mistaken for the start of the action: ".../task?back=/home" still yields "task".
    const QString action = request.apiPath.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    const Json body = request.json.value_or(Json::object());
    if (action == QLatin1String("dashboard"))
        return data(Json{{"items", dashboard(state)}});
    if (action == QLatin1String("task")) {
        const std::string planId = json::ss(json::textOf(body, "plan_id"));
        if (!state.plans.contains(planId))
            return refusal(404, "La ruta no existe.");
        // Works on a copy; erasing "plan" from the stored route would make the next dashboard()
        // call fail on its at("plan").
        Json route = state.plans[planId];
        route.erase("plan");
        return data(route);
    }
    if (action == QLatin1String("save_draft"))
        return saveForm(state, body, false);
    if (action == QLatin1String("submit_delivery"))
        return saveForm(state, body, true);
    // Both kinds of upload share one counter per user, so their file ids never collide: the first
    // file gets 1, the next 2. Only the counter is kept here; name and type are echoed back from
    // the request.
    if (action == QLatin1String("upload_attachment") || action == QLatin1String("upload_free_attachment")) {
        const QString name = json::textOf(body, "filename");
        return data(Json{{"file", Json{{"id", ++state.uploads}, {"name", json::ss(name)},
                                       {"mime_type", json::ss(json::textOf(body, "mime_type"))}}}});
    }
    if (action == QLatin1String("free_templates")) {
        const Json first = Json::array({field("trabajo", "text", "Trabajo realizado", true),
                                        field("foto", "photo", "Foto del resultado"),
                                        field("parte", "doc", "Parte firmado")});
        // The required "motivo" depends on the "urgente" checkbox, which gives the second template
        // a field that is both mandatory and conditional.
        const Json second = Json::array({field("urgente", "check", "Requiere segunda visita"),
                                         field("motivo", "text", "Motivo de la segunda visita", true, nullptr, "urgente")});
        return data(Json{{"templates", Json::array({
                                           Json{{"id", 1}, {"name", "Reparación"}, {"structure_json", json::ss(json::dump(first))}},
                                           Json{{"id", 2}, {"name", "Inspección"}, {"structure_json", json::ss(json::dump(second))}},
                                       })}});
    }
    if (action == QLatin1String("free_reports"))
        return data(Json{{"reports", state.reports}});
    if (action == QLatin1String("submit_free_report")) {
        // Checked before new reports and corrections part ways, so a correction has to send the
        // destination again.
        if (json::textOf(body, "manual_destination").trimmed().isEmpty())
            return refusal(422, "Indica el destino del parte.");
        // A "report_id" above zero marks the report with that id as submitted and adds no entry;
        // zero or less creates a new report.
        const qint64 correcting = json::integerOf(body, "report_id");
        for (Json &report : state.reports)
            if (correcting > 0 && json::integerOf(report, "id") == correcting)
                report["status"] = "submitted";
        if (correcting <= 0) {
            Json report = body;
            // Reports are never removed, so the growing size keeps these ids unique and clear of
            // the seeded 901 and 902. With those two in the list, the first new report gets 1002.
            report["id"] = 1000 + qint64(state.reports.size());
            report["status"] = "submitted";
            // Turns the submitted "data" into the text form that the seeded report uses, then
            // drops the original key so that the list has one layout.
            report["data_json"] = json::ss(json::dump(body.value("data", Json::array())));
            report.erase("data");
            // Inserted at the front because the list is kept newest first.
            state.reports.insert(state.reports.begin(), report);
        }
        return data(Json{{"sent", true}});
    }
    return refusal(404, "Acción desconocida.");
}

} // namespace test_support

/*
 * Describes two module screens as JSON and serves the requests their operations lead to. The
 * descriptors and the route list are static, while saved visits and submitted requests live in the
 * object. An answer is chosen by path alone: the visit list needs no body, the other routes need a
 * JSON object. Visits are updated or appended depending on the id in the body, and material
 * requests are only appended. Refusals carry a message for the user.
 */
#include "demo_modules.h"

namespace test_support {

namespace {

Json option(const char *value, const char *label)
{
    return Json{{"value", value}, {"label", label}};
}

Json field(const char *key, const char *label, const char *type, bool required = false)
{
    return Json{{"key", key}, {"label", label}, {"type", type}, {"required", required}};
}

Json visitsModule()
{
    // The options are added to the select field here, before it is copied into the form's fields
    // below.
    Json status = field("estado", "Estado", "select", true);
    status["options"] = Json::array({option("pendiente", "Pendiente"), option("realizada", "Realizada"),
                                     option("cancelada", "Cancelada")});
    return Json{
        {"slug", "visitas"},
        {"version", 1},
        {"title", "Visitas"},
        {"icon", "place"},
        {"screen_type", "list_v1"},
        {"operations", Json::array({Json{{"id", "list"}, {"methods", Json::array({"GET"})}},
                                    Json{{"id", "save"}, {"methods", Json::array({"PUT", "POST"})}}})},
        {"ui",
         {{"list",
           {{"operation", "list"},
            {"item_id", "id"},
            {"title_field", "cliente"},
            {"subtitle_fields", Json::array({"direccion"})},
            {"empty_label", "No hay visitas programadas."},
            {"columns", Json::array({Json{{"key", "cuando"}, {"label", "Cuándo"}},
                                     Json{{"key", "motivo"}, {"label", "Motivo"}},
                                     Json{{"key", "importe"}, {"label", "Importe"}}})}}},
          {"form",
           {{"save_operation", "save"},
            {"submit_label", "Guardar visita"},
            {"fields", Json::array({field("cliente", "Cliente", "text", true),
                                    field("direccion", "Dirección", "text"),
                                    field("cuando", "Cuándo", "text"),
                                    field("visit_date", "Fecha de la visita", "text"),
                                    field("duracion", "Duración (horas)", "number"),
                                    field("importe", "Importe", "currency"),
                                    status,
                                    field("confirmada", "Confirmada con el cliente", "checkbox"),
                                    field("motivo", "Motivo", "multiline")})}}}}},
    };
}

Json requestsModule()
{
    Json kind = field("tipo", "Material", "select", true);
    kind["options"] = Json::array({option("papeleria", "Papelería"), option("informatica", "Informática"),
                                   option("limpieza", "Limpieza")});
    return Json{
        {"slug", "solicitudes"},
        {"version", 1},
        {"title", "Solicitud de material"},
        {"icon", "inventory_2"},
        {"screen_type", "form_v1"},
        {"operations", Json::array({Json{{"id", "enviar"}, {"methods", Json::array({"POST"})}}})},
        {"ui",
         {{"form",
           {{"save_operation", "enviar"},
            {"submit_label", "Enviar solicitud"},
            {"fields", Json::array({kind, field("cantidad", "Cantidad", "number", true),
                                    field("urgente", "Es urgente", "checkbox"),
                                    field("detalle", "Detalle", "multiline")})}}}}},
    };
}

Json refusal(int status, const char *message)
{
    // The status is repeated in the body; the callers pass the same number as the HTTP status.
    return Json{{"message", message}, {"status", status}};
}

} // namespace

DemoModules::DemoModules()
{
    // The values test formatting too: a duration with and without decimals, and an amount of
    // 85.256 with three.
    m_visits = {
        Json{{"id", 1},
             {"cliente", "Ferretería López"},
             {"direccion", "Calle Mayor 12, Madrid"},
             {"cuando", "Lunes, 10:00"},
             {"visit_date", "2026-12-21"},
             {"duracion", 1.5},
             {"importe", 120.0},
             {"estado", "pendiente"},
             {"confirmada", true},
             {"motivo", "Revisión del contrato de mantenimiento"}},
        Json{{"id", 2},
             {"cliente", "Panadería Sol"},
             {"direccion", "Avenida de la Paz 3, Getafe"},
             {"cuando", "Miércoles, 17:30"},
             {"visit_date", "2026-12-23"},
             {"duracion", 1},
             {"importe", 85.256},
             {"estado", "realizada"},
             {"confirmada", false},
             {"motivo", "Presentación del nuevo catálogo"}},
    };
    // The highest sample id, so the next new visit gets 3.
    m_lastVisit = 2;
}

std::vector<Json> DemoModules::modules()
{
    return {visitsModule(), requestsModule()};
}

QList<QPair<QByteArray, QString>> DemoModules::routes()
{
    // Saving visits is listed under both methods, as its operation declares; answer() treats the
    // two alike.
    return {{"GET", QStringLiteral("/staff/modules/visitas/list")},
            {"POST", QStringLiteral("/staff/modules/visitas/save")},
            {"PUT", QStringLiteral("/staff/modules/visitas/save")},
            {"POST", QStringLiteral("/staff/modules/solicitudes/enviar")}};
}

FakeResponse DemoModules::answer(const RecordedRequest &request)
{
    // Compared without the query, so list parameters are accepted but neither filter nor page the
    // result.
    const QString path = request.apiPath.section(QLatin1Char('?'), 0, 0);
    // Comes before the body check, because a GET for the list has no body to offer.
    if (path == QLatin1String("/staff/modules/visitas/list"))
        return FakeResponse::json(Json{{"items", m_visits}});
    if (!request.json || !request.json->is_object())
        return FakeResponse::json(refusal(400, "La solicitud no es válida."), 400);
    // A copy is changed, not the recorded request. The operation id is taken out so that it is
    // neither stored nor sent back.
    Json body = *request.json;
    body.erase("client_operation_id");
    if (path == QLatin1String("/staff/modules/visitas/save"))
        return saveVisit(body);
    // Reached by whatever path is not one of the two visit paths, so callers should pass only
    // requests that match routes().
    if (json::textOf(body, "tipo").trimmed().isEmpty())
        return FakeResponse::json(refusal(422, "Indica el material que necesitas."), 422);
    // Requests are never removed, so the size plus one is a fresh id: 1, 2, 3. It replaces an id
    // sent in the body.
    body["id"] = qint64(m_requests.size()) + 1;
    m_requests.push_back(body);
    return FakeResponse::json(Json{{"data", body}, {"message", "Solicitud registrada."}}, 201);
}

FakeResponse DemoModules::saveVisit(const Json &body)
{
    // Applies to updates too: a body with only an id and the changed fields is refused with 422.
    if (json::textOf(body, "cliente").trimmed().isEmpty())
        return FakeResponse::json(refusal(422, "El cliente es obligatorio."), 422);
    const qint64 id = json::integerOf(body, "id");
    for (Json &visit : m_visits) {
        // The id decides, not the HTTP method. A known id merges the body into the visit, and
        // fields left out keep their values.
        if (id > 0 && json::integerOf(visit, "id") == id) {
            for (auto it = body.begin(); it != body.end(); ++it)
                visit[it.key()] = it.value();
            return FakeResponse::json(Json{{"data", visit}});
        }
    }
    // Reached without a positive id, or with one that matches no visit. The id is then replaced: a
    // body with id 9 is stored as visit 3 after the two samples, and answered with 201.
    Json visit = body;
    visit["id"] = ++m_lastVisit;
    m_visits.push_back(visit);
    return FakeResponse::json(Json{{"data", visit}}, 201);
}

} // namespace test_support

/*
 * Turns the module's actions into requests and reads the values that come back. The public methods
 * fix the HTTP method, the action name and the body, then hand everything to `call`, the one place
 * here that reaches the network layer. Bodies are plain JSON objects, mostly built by static
 * functions that need neither a session nor a request. The free functions at the top are separate
 * from this path: they read answers tolerantly and map state and light codes to colours. Nothing
 * is kept between calls, so the methods impose no order on their callers.
 */
#include "vehicle_capture_repository.h"

namespace vehicle_capture {

qint64 asInt(const Json *value)
{
    // The keyed overload passes on whatever `json::member` finds, so an absent key ends here as 0
    // and callers cannot tell it from a stored 0.
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_unsigned())
        return qint64(value->get<quint64>());
    return json::integer(*value);
}

qint64 asInt(const Json &object, std::string_view key)
{
    return asInt(json::member(object, key));
}

std::vector<Json> maps(const Json *value)
{
    // A missing list becomes an empty vector, so callers can loop over the result without a null
    // check.
    return value ? json::objects(*value) : std::vector<Json>{};
}

std::vector<Json> maps(const Json &object, std::string_view key)
{
    return maps(json::member(object, key));
}

std::vector<VehicleCaptureOption> options(const Json *value)
{
    return value ? moduleOptions(*value) : std::vector<VehicleCaptureOption>{};
}

std::optional<QColor> stateColor(const QString &state)
{
    struct Entry
    {
        const char *code;
        QRgb colour;
    };
    // The entries carry no alpha byte; `QColor(QRgb)` ignores that byte and makes the colour
    // opaque. "rechazada" and "archivada" share one grey, so colour alone does not tell them
    // apart.
    static constexpr Entry table[] = {
        {"nueva", 0x2196F3},         {"contactada", 0x3F51B5}, {"cita", 0x673AB7},
        {"inspeccionada", 0x009688}, {"oferta", 0xFF9800},     {"negociando", 0xFF8F00},
        {"comprada", 0x4CAF50},      {"rechazada", 0x9E9E9E},  {"archivada", 0x9E9E9E},
        {"liberada", 0xE91E63},
    };
    // Codes match exactly, case included: "cita" gives 0x673AB7, while "Cita" or " cita" runs
    // through the whole table and ends as no colour.
    for (const Entry &entry : table)
        if (state == QLatin1String(entry.code))
            return QColor(entry.colour);
    return std::nullopt;
}

std::optional<QColor> lightColor(const QString &light)
{
    if (light == QLatin1String("rojo"))
        return QColor(0xF44336);
    if (light == QLatin1String("amarillo"))
        return QColor(0xFF8F00);
    if (light == QLatin1String("verde"))
        return QColor(0x4CAF50);
    return std::nullopt;
}

} // namespace vehicle_capture

QString VehicleCaptureRepository::actionPath(const QString &moduleKey, const QString &action)
{
    return path_encoding::moduleQueryPath(moduleKey, action, {});
}

// Takes its arguments by value because a coroutine keeps by-value parameters in its own frame;
// references to a caller's temporaries could dangle once it suspends. Being static, it does not
// use the repository object, so the task does not depend on that object staying alive.
QCoro::Task<Json> VehicleCaptureRepository::call(SessionData session, QString method, QString moduleKey,
                                                 QString action, ModuleQuery query, std::optional<Json> body,
                                                 std::optional<QString> operationId)
{
    auto request =
        requestModuleData(std::move(session), std::move(method), std::move(moduleKey), std::move(action),
                          std::move(query), std::move(body), std::move(operationId));
    co_return co_await std::move(request);
}

QCoro::Task<Json> VehicleCaptureRepository::board(SessionData session, QString moduleKey,
                                                  QString search) const
{
    ModuleQuery query;
    const QString trimmed = search.trimmed();
    // A search of "  golf " is sent as q=golf; one of only spaces sends no "q" at all, the same
    // request as an empty search.
    if (!trimmed.isEmpty())
        query.emplace_back(QStringLiteral("q"), trimmed);
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey), QStringLiteral("board"),
                std::move(query));
}

QCoro::Task<Json> VehicleCaptureRepository::detail(SessionData session, QString moduleKey, qint64 id) const
{
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey), QStringLiteral("detail"),
                {{QStringLiteral("id"), QString::number(id)}});
}

QCoro::Task<Json> VehicleCaptureRepository::newSchema(SessionData session, QString moduleKey) const
{
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey),
                QStringLiteral("new_schema"));
}

QCoro::Task<Json> VehicleCaptureRepository::activitySchema(SessionData session, QString moduleKey) const
{
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey),
                QStringLiteral("activity_schema"));
}

QCoro::Task<Json> VehicleCaptureRepository::duplicateCheck(SessionData session, QString moduleKey,
                                                           Json values) const
{
    // The empty braces fill the query's position so that the values land in the body. No operation
    // id goes along, unlike in `create`.
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("duplicate_check"), {}, std::move(values));
}

QCoro::Task<Json> VehicleCaptureRepository::duplicateConfirm(SessionData session, QString moduleKey,
                                                             Json values) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("duplicate_confirm"), {}, std::move(values));
}

QCoro::Task<Json> VehicleCaptureRepository::create(SessionData session, QString moduleKey, Json values,
                                                   QString operationId) const
{
    // The id is chosen by the caller and only passed through, so repeating an attempt under the
    // same id is the caller's responsibility.
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), QStringLiteral("create"),
                {}, std::move(values), std::move(operationId));
}

Json VehicleCaptureRepository::statusBody(qint64 id, const QString &reason, const QString &state)
{
    Json body = Json::object();
    body["id"] = id;
    body["estado"] = json::ss(state);
    const QString trimmed = reason.trimmed();
    // A blank reason leaves the key out instead of sending an empty text, so a change without a
    // reason has only "id" and "estado".
    if (!trimmed.isEmpty())
        body["motivo_rechazo"] = json::ss(trimmed);
    return body;
}

Json VehicleCaptureRepository::transferBody(qint64 id, const QString &reason)
{
    Json body = Json::object();
    body["id"] = id;
    // Unlike the reason in `statusBody`, this key is present even when the trimmed text is empty.
    body["motivo"] = json::ss(reason.trimmed());
    return body;
}

Json VehicleCaptureRepository::activityBody(qint64 id, const Json &values)
{
    Json body = Json::object();
    body["captacion_id"] = id;
    // The values are copied after the id, so a "captacion_id" among them would replace the one set
    // above. Values that are not an object add nothing, and the body is then just the id.
    if (values.is_object())
        for (const auto &[key, value] : values.items())
            body[key] = value;
    return body;
}

// Both ids are `qint64`, so swapping them compiles silently: the follow-up comes first here and in
// `completeFollowup`, although the capture is written first in the body.
Json VehicleCaptureRepository::completionBody(qint64 followupId, qint64 captureId, const QString &newDate,
                                              const QString &result)
{
    Json body = Json::object();
    body["captacion_id"] = captureId;
    body["seguimiento_id"] = followupId;
    body["resultado"] = json::ss(result.trimmed());
    const QString date = newDate.trimmed();
    // Only a non-blank date is sent, whereas "resultado" is sent even when empty. A date of "  "
    // therefore gives a body of three keys.
    if (!date.isEmpty())
        body["nueva_fecha"] = json::ss(date);
    return body;
}

QCoro::Task<Json> VehicleCaptureRepository::updateStatus(SessionData session, QString moduleKey, qint64 id,
                                                         QString reason, QString state) const
{
    // The reason comes before the state in this signature and in `statusBody`; both are strings,
    // so the compiler would not notice a swap.
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("update_status"), {}, statusBody(id, reason, state));
}

QCoro::Task<Json> VehicleCaptureRepository::claim(SessionData session, QString moduleKey, qint64 id) const
{
    Json body = Json::object();
    body["id"] = id;
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), QStringLiteral("claim"), {},
                std::move(body));
}

QCoro::Task<Json> VehicleCaptureRepository::transferRequest(SessionData session, QString moduleKey, qint64 id,
                                                            QString reason, QString operationId) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("transfer_request"), {}, transferBody(id, reason), std::move(operationId));
}

QCoro::Task<Json> VehicleCaptureRepository::createContact(SessionData session, QString moduleKey, qint64 id,
                                                          Json values, QString operationId) const
{
    // The body is complete before `call` starts, so later changes to the caller's values do not
    // reach this request.
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("contact_create"), {}, activityBody(id, values), std::move(operationId));
}

QCoro::Task<Json> VehicleCaptureRepository::createFollowup(SessionData session, QString moduleKey, qint64 id,
                                                           Json values, QString operationId) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("followup_create"), {}, activityBody(id, values), std::move(operationId));
}

QCoro::Task<Json> VehicleCaptureRepository::completeFollowup(SessionData session, QString moduleKey,
                                                             qint64 followupId, qint64 captureId,
                                                             QString newDate, QString result,
                                                             QString operationId) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("followup_complete"), {},
                completionBody(followupId, captureId, newDate, result), std::move(operationId));
}

/*
 * Turns each time-clock action into one request and hands back only the answer's data object. The
 * public methods differ in verb, action name and body; their requests go through `call`, which
 * sends them and unwraps the answer. Nothing is kept between calls, so the session and module key
 * come with each one.
 */
#include "fichador_repository.h"

#include "core/network/module_request.h"

QString FichadorRepository::actionPath(const QString &moduleKey, const QString &action)
{
    return path_encoding::moduleQueryPath(moduleKey, action, {});
}

// Parameters come by value so that the coroutine frame owns them: the public methods return this
// task without awaiting it, and their own arguments may be gone before the answer arrives.
QCoro::Task<Json> FichadorRepository::call(SessionData session, QString method, QString moduleKey,
                                           QString action, std::optional<Json> body,
                                           std::optional<QString> operationId)
{
    auto request = requestModuleAction(std::move(session), std::move(method), std::move(moduleKey),
                                       std::move(action), {}, std::move(body), std::move(operationId));
    const Json answer = co_await std::move(request);
    const Json *data = json::member(answer, "data");
    // An answer such as {"data": [1]} gives an empty object too, so callers can look up members
    // without testing the type first.
    if (data && data->is_object())
        co_return Json(*data);
    co_return Json::object();
}

QCoro::Task<Json> FichadorRepository::dashboard(SessionData session, QString moduleKey) const
{
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey), QStringLiteral("dashboard"));
}

QCoro::Task<Json> FichadorRepository::clock(SessionData session, Json body, QString moduleKey,
                                            QString operationId) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), QStringLiteral("clock"),
                std::move(body), std::move(operationId));
}

QCoro::Task<Json> FichadorRepository::createIncident(SessionData session, Json body, QString moduleKey,
                                                     QString operationId) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("incident_create"), std::move(body), std::move(operationId));
}

QCoro::Task<Json> FichadorRepository::createAbsence(SessionData session, Json body, QString moduleKey,
                                                    QString operationId) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("absence_create"), std::move(body), std::move(operationId));
}

QCoro::Task<Json> FichadorRepository::report(SessionData session, QString moduleKey) const
{
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey), QStringLiteral("report"));
}

// `moduleKey` stands between the two days and all three are QStrings, so swapped arguments still
// compile. Unlike the other POSTs here, this one carries no operation id.
QCoro::Task<Json> FichadorRepository::records(SessionData session, QString from, QString moduleKey,
                                              QString until) const
{
    Json body = Json::object();
    body["from"] = json::ss(from);
    body["until"] = json::ss(until);
    body["limit"] = 200;
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), QStringLiteral("records"),
                std::move(body));
}

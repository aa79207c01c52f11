/*
 * Turns each workshop action into one module request and hands back its JSON answer. The public
 * methods choose the HTTP method and the action name, put the parameters of a read in the query
 * and those of a change in a JSON body, and pass it all to `call`, which forwards it to
 * `requestModuleData`. The static body builders need no session, so a payload can be built and
 * compared on its own. The free functions in front read single values and lists out of the
 * answers.
 */
#include "workshop_repository.h"

namespace workshop {

std::vector<Json> maps(const Json &value)
{
    return json::objects(value);
}

std::vector<WorkshopOption> optionMaps(const Json &value)
{
    return moduleOptions(value);
}

qint64 wholeNumber(const Json &object, std::string_view key)
{
    // Callers cannot tell a missing member from a real 0 here, so an id or count has to be tested
    // with a check such as `> 0`.
    const Json *value = json::member(object, key);
    return value ? json::integer(*value) : 0;
}

QString textOr(const Json &object, std::string_view key, const QString &fallback)
{
    return json::optionalTextOf(object, key).value_or(fallback);
}

} // namespace workshop

QString WorkshopRepository::actionPath(const QString &moduleKey, const QString &action)
{
    return path_encoding::moduleQueryPath(moduleKey, action, {});
}

// Everything is taken by value because this is a coroutine: its frame must own the arguments while
// the request is pending, when the caller's own variables may be gone.
QCoro::Task<Json> WorkshopRepository::call(SessionData session, QString method, QString moduleKey,
                                           QString action, ModuleQuery query, std::optional<Json> body,
                                           std::optional<QString> operationId)
{
    // The arguments are moved on, so no parameter may be read after this statement.
    auto request =
        requestModuleData(std::move(session), std::move(method), std::move(moduleKey), std::move(action),
                          std::move(query), std::move(body), std::move(operationId));
    co_return co_await std::move(request);
}

QCoro::Task<Json> WorkshopRepository::dashboard(SessionData session, QString moduleKey, QString search,
                                                QString scope) const
{
    // The scope is sent even when it is empty. The search is trimmed first, so " 1234 " sends "q"
    // as "1234" and "   " sends no "q".
    ModuleQuery query{{QStringLiteral("scope"), scope}};
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty())
        query.emplace_back(QStringLiteral("q"), trimmed);
    // This method is no coroutine: it returns the task of `call`, whose frame holds the moved
    // values, so the locals here may end before the request does.
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey), QStringLiteral("dashboard"),
                std::move(query));
}

QCoro::Task<Json> WorkshopRepository::order(SessionData session, QString moduleKey, qint64 orderId) const
{
    // The id travels as decimal text in the query, 42 as "42", whereas the change bodies carry it
    // as a JSON number.
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey), QStringLiteral("order"),
                {{QStringLiteral("id"), QString::number(orderId)}});
}

// The two statuses are neighbours of the same type, so a swapped call still compiles; the new
// status comes first.
Json WorkshopRepository::statusBody(qint64 orderId, const QString &status, const QString &expectedStatus)
{
    Json body = Json::object();
    body["id"] = orderId;
    body["status"] = json::ss(status);
    body["expected_status"] = json::ss(expectedStatus);
    return body;
}

Json WorkshopRepository::planningBody(qint64 orderId, const QString &priority, qint64 assignedUserId,
                                      const QString &promisedDelivery, const std::optional<QString> &expectedUpdatedAt)
{
    Json body = Json::object();
    body["id"] = orderId;
    body["priority"] = json::ss(priority);
    body["assigned_user_id"] = assignedUserId;
    body["promised_delivery_at"] = json::ss(promisedDelivery);
    // Without a value the key is left out rather than sent as null. An optional that holds an
    // empty text still sends the key.
    if (expectedUpdatedAt)
        body["expected_updated_at"] = json::ss(*expectedUpdatedAt);
    return body;
}

Json WorkshopRepository::noteBody(qint64 orderId, const QString &title, const QString &description)
{
    Json body = Json::object();
    body["id"] = orderId;
    body["title"] = json::ss(title);
    body["description"] = json::ss(description);
    // Every note built here is marked as not public; no parameter changes that.
    body["is_public"] = false;
    return body;
}

Json WorkshopRepository::partSupplyBody(qint64 orderId, qint64 partId, const QString &supplyStatus,
                                        const std::optional<QString> &expectedAt,
                                        const std::optional<QString> &supplyNotes)
{
    Json body = Json::object();
    body["id"] = orderId;
    body["part_id"] = partId;
    body["supply_status"] = json::ss(supplyStatus);
    // Unlike "expected_updated_at" in `planningBody`, these two keys are present in every body: a
    // missing value becomes an empty text, so the receiver sees no difference between the two.
    body["expected_at"] = json::ss(expectedAt.value_or(QString()));
    body["supply_notes"] = json::ss(supplyNotes.value_or(QString()));
    return body;
}

QCoro::Task<Json> WorkshopRepository::updateStatus(SessionData session, QString moduleKey, qint64 orderId,
                                                   QString status, QString expectedStatus) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), QStringLiteral("update_status"), {},
                statusBody(orderId, status, expectedStatus));
}

QCoro::Task<Json> WorkshopRepository::updatePlanning(SessionData session, QString moduleKey, qint64 orderId,
                                                     QString priority, qint64 assignedUserId,
                                                     QString promisedDelivery,
                                                     std::optional<QString> expectedUpdatedAt) const
{
    // The body is complete before `call` is entered, so the references `planningBody` takes need
    // to live no longer than this expression.
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), QStringLiteral("update_planning"),
                {}, planningBody(orderId, priority, assignedUserId, promisedDelivery, expectedUpdatedAt));
}

QCoro::Task<Json> WorkshopRepository::addNote(SessionData session, QString moduleKey, qint64 orderId,
                                              QString title, QString description, QString operationId) const
{
    // The operation id is passed beside the body, not inside it, which is why `noteBody` has no
    // key for it.
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), QStringLiteral("add_note"),
                {}, noteBody(orderId, title, description), std::move(operationId));
}

QCoro::Task<Json> WorkshopRepository::updatePartSupply(SessionData session, QString moduleKey, qint64 orderId,
                                                       qint64 partId, QString supplyStatus,
                                                       std::optional<QString> expectedAt,
                                                       std::optional<QString> supplyNotes) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("update_part_supply"), {},
                partSupplyBody(orderId, partId, supplyStatus, expectedAt, supplyNotes));
}

QCoro::Task<Json> WorkshopRepository::receptionOptions(SessionData session, QString moduleKey, QString search) const
{
    ModuleQuery query;
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty())
        query.emplace_back(QStringLiteral("q"), trimmed);
    return call(std::move(session), QStringLiteral("GET"), std::move(moduleKey),
                QStringLiteral("reception_options"), std::move(query));
}

QCoro::Task<Json> WorkshopRepository::createReception(SessionData session, QString moduleKey, Json body,
                                                      QString operationId) const
{
    // The body goes out as the caller built it; no key is added or checked on the way.
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("create_reception"), {}, std::move(body), std::move(operationId));
}

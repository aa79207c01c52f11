/*
 * Reads and posts the client portal's data through `CrmApi` and turns the JSON answers into rows
 * and records. Reads go through `fetchObject` or `fetchRows`, which await the request and unwrap
 * "data"; the ticket and knowledge lists then pass through `withIds`. The two writes post a JSON
 * body with an operation id and drop the answer. Nothing is kept between calls and nothing is
 * caught here, so an exception from a request reaches whoever awaits the task.
 */
#include "portal_repository.h"

#include "core/network/crm_api.h"

namespace {

const QString get = QStringLiteral("GET");
const QString post = QStringLiteral("POST");

// Session and path are taken by value because a coroutine keeps its parameters in its own frame; a
// reference to a caller's temporary path could dangle after the first suspension.
QCoro::Task<Json> fetchObject(SessionData session, QString path)
{
    auto request = CrmApi::requestJson(std::move(session), get, std::move(path));
    const Json answer = co_await std::move(request);
    co_return PortalRepository::dataObject(answer);
}

QCoro::Task<std::vector<Json>> fetchRows(SessionData session, QString path)
{
    const Json answer = co_await CrmApi::requestJson(std::move(session), get, std::move(path));
    co_return PortalRepository::listRows(answer);
}

// Drops the rows that cannot be opened later by id. Since a missing id reads as 0, rows with ids
// 7, 0 and none at all leave only the record with id 7, and the server's order is kept.
template <typename Record> std::vector<Record> withIds(const std::vector<Json> &rows)
{
    std::vector<Record> records;
    for (const Json &row : rows) {
        Record record = Record::fromJson(row);
        if (record.id > 0)
            records.push_back(std::move(record));
    }
    return records;
}

QString textOr(const Json &object, std::string_view key, const QString &fallback)
{
    // Only a missing or null value takes the default; an empty text stays empty.
    return json::optionalTextOf(object, key).value_or(fallback);
}

} // namespace

// The fallback codes matter to the labels: a row without "status" or "priority" becomes "open" and
// "normal", which the list shows as "Abierto" and "Normal".
PortalTicket PortalTicket::fromJson(const Json &object)
{
    PortalTicket ticket;
    ticket.id = json::integerOf(object, "id");
    ticket.title = textOr(object, "title", QStringLiteral("Ticket sin asunto"));
    ticket.status = textOr(object, "status", QStringLiteral("open"));
    ticket.priority = textOr(object, "priority", QStringLiteral("normal"));
    return ticket;
}

PortalKnowledgePage PortalKnowledgePage::fromJson(const Json &object)
{
    PortalKnowledgePage page;
    page.id = json::integerOf(object, "id");
    page.title = textOr(object, "title", QStringLiteral("Página"));
    page.summary = textOr(object, "summary", QString());
    page.bookTitle = textOr(object, "book_title", QString());
    page.articleTitle = textOr(object, "article_title", QString());
    return page;
}

// Expects {"data": {"items": [...]}}. A list placed directly under "data" yields no rows, and the
// caller cannot tell a malformed answer from an empty list.
std::vector<Json> PortalRepository::listRows(const Json &answer)
{
    const Json *data = json::member(answer, "data");
    if (!data || !data->is_object())
        return {};
    const Json *items = json::member(*data, "items");
    if (!items || !items->is_array())
        return {};
    return json::objects(*items);
}

// Returns a copy, so the result outlives `answer`, which is a local of `fetchObject`.
Json PortalRepository::dataObject(const Json &answer)
{
    const Json *data = json::member(answer, "data");
    return data && data->is_object() ? *data : Json::object();
}

// Not a coroutine itself: it hands on the task of `fetchObject`, which owns the moved session.
QCoro::Task<Json> PortalRepository::summary(SessionData session) const
{
    return fetchObject(std::move(session), QStringLiteral("/portal/summary"));
}

QCoro::Task<std::vector<PortalTicket>> PortalRepository::tickets(SessionData session) const
{
    auto request = fetchRows(std::move(session), QStringLiteral("/portal/tickets"));
    const std::vector<Json> rows = co_await std::move(request);
    co_return withIds<PortalTicket>(rows);
}

QCoro::Task<Json> PortalRepository::ticket(SessionData session, qint64 id) const
{
    return fetchObject(std::move(session), QStringLiteral("/portal/tickets/") + QString::number(id));
}

// The compose screen passes this body and `ticketsPath()` to its submission, and `createTicket`
// builds both again for the request. Building them in one place keeps the two descriptions of the
// change equal.
Json PortalRepository::ticketBody(const QString &subject, const QString &message, const QString &priority)
{
    Json body = Json::object();
    body["subject"] = json::ss(subject);
    body["message"] = json::ss(message);
    body["priority"] = json::ss(priority);
    return body;
}

Json PortalRepository::messageBody(const QString &message)
{
    Json body = Json::object();
    body["message"] = json::ss(message);
    return body;
}

// Id 42 gives "/portal/tickets/42/messages". The detail screen's submission and `replyTicket` both
// take the path from here, so they name the same target.
QString PortalRepository::ticketMessagesPath(qint64 id)
{
    return QStringLiteral("/portal/tickets/%1/messages").arg(id);
}

// The answer is not read: returning normally means the ticket was created, and a failure arrives
// as an exception from the await.
QCoro::Task<> PortalRepository::createTicket(SessionData session, QString subject, QString message,
                                             QString priority, QString operationId) const
{
    auto request = CrmApi::requestJson(std::move(session), post, ticketsPath(),
                                       ticketBody(subject, message, priority), std::move(operationId));
    co_await std::move(request);
}

QCoro::Task<> PortalRepository::replyTicket(SessionData session, qint64 id, QString message,
                                            QString operationId) const
{
    auto request = CrmApi::requestJson(std::move(session), post, ticketMessagesPath(id), messageBody(message),
                                       std::move(operationId));
    co_await std::move(request);
}

QCoro::Task<std::vector<Json>> PortalRepository::meetings(SessionData session) const
{
    return fetchRows(std::move(session), QStringLiteral("/portal/meetings"));
}

QCoro::Task<std::vector<PortalKnowledgePage>> PortalRepository::knowledgePages(SessionData session) const
{
    const std::vector<Json> rows = co_await fetchRows(std::move(session), QStringLiteral("/portal/knowledge/pages"));
    co_return withIds<PortalKnowledgePage>(rows);
}

QCoro::Task<Json> PortalRepository::knowledgePage(SessionData session, qint64 id) const
{
    return fetchObject(std::move(session), QStringLiteral("/portal/knowledge/pages/") + QString::number(id));
}

QCoro::Task<std::vector<Json>> PortalRepository::energyContracts(SessionData session) const
{
    return fetchRows(std::move(session), QStringLiteral("/portal/modules/energia/contracts"));
}

// The id travels in the query here, not as a path segment as for tickets and pages: id 7 asks for
// "contract?id=7", with "contract" in the singular.
QCoro::Task<Json> PortalRepository::energyContract(SessionData session, qint64 id) const
{
    return fetchObject(std::move(session),
                       QStringLiteral("/portal/modules/energia/contract?id=") + QString::number(id));
}

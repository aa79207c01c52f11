/*
 * Lists, reads, saves and deletes expenses through CrmApi, with one awaited requestJson call in
 * each coroutine. The session is taken by value, so the coroutine holds its own copy while the
 * request is pending. A list accepts two shapes of answer, while detail and save throw when the
 * answer holds no expense object.
 */
#include "expenses_repository.h"

#include "core/models/iso_date_time.h"
#include "core/network/crm_api.h"

namespace {

const QString expensesPath = QStringLiteral("/staff/expenses");

/// The object elements of the answer's "data", else its "items" (a null "data" counts as none).
std::vector<Json> listOf(const Json &answer)
{
    const Json *list = json::member(answer, "data");
    // An empty array in "data" is still an answer: it gives an empty list and "items" is not
    // looked at.
    if (!list || list->is_null())
        list = json::member(answer, "items");
    return list ? json::objects(*list) : std::vector<Json>{};
}

Expense expenseFrom(const Json &answer, const char *missing)
{
    const Json *data = json::member(answer, "data");
    // Stops an answer without an expense from passing as one filled with defaults, such as "Gasto"
    // with id 0.
    if (!data || !data->is_object())
        throw CrmApiException(QString::fromUtf8(missing), CrmApiErrorKind::invalidResponse);
    return Expense::fromJson(*data);
}

} // namespace

Json ExpensesRepository::saveBody(const ExpenseInput &input)
{
    Json body = Json::object();
    body["title"] = json::ss(input.title);
    body["category"] = json::ss(input.category);
    body["amount"] = input.amount;
    // Only the day is sent: the first ten characters of 2024-03-05T18:00:00 are 2024-03-05.
    body["expense_date"] = json::ss(IsoDateTime::write(input.expenseDate).left(10));
    body["description"] = json::ss(input.description);
    body["currency"] = "EUR";
    // An unset id, or one of 0 or below, leaves its key out of the body instead of sending null.
    if (input.clientId && *input.clientId > 0)
        body["client_id"] = *input.clientId;
    if (input.prospectId && *input.prospectId > 0)
        body["prospect_id"] = *input.prospectId;
    body["lines"] = input.lines.is_array() ? input.lines : Json::array();
    return body;
}

QCoro::Task<std::vector<Expense>> ExpensesRepository::list(SessionData session) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), listPath());
    const std::vector<Json> objects = listOf(answer);
    std::vector<Expense> expenses;
    expenses.reserve(objects.size());
    for (const Json &object : objects)
        expenses.push_back(Expense::fromJson(object));
    co_return expenses;
}

QCoro::Task<Expense> ExpensesRepository::detail(SessionData session, qint64 id) const
{
    const Json answer =
        co_await CrmApi::requestJson(session, QStringLiteral("GET"), expensesPath + QLatin1Char('/') + QString::number(id));
    co_return expenseFrom(answer, "El CRM no devolvió el detalle del gasto.");
}

QString ExpensesRepository::savePath(const std::optional<Expense> &existing)
{
    return existing ? expensesPath + QLatin1Char('/') + QString::number(existing->id) : expensesPath;
}

QCoro::Task<Expense> ExpensesRepository::save(SessionData session, std::optional<Expense> existing,
                                              ExpenseInput input, QString operationId) const
{
    // The same optional picks the method here and the path in savePath, so they agree: PUT to
    // /staff/expenses/42 for an existing id 42, POST to /staff/expenses for a new one.
    const QString method = existing ? QStringLiteral("PUT") : QStringLiteral("POST");
    const Json answer =
        co_await CrmApi::requestJson(session, method, savePath(existing), saveBody(input), operationId);
    co_return expenseFrom(answer, "El CRM no devolvió el gasto.");
}

QCoro::Task<Json> ExpensesRepository::remove(SessionData session, qint64 id) const
{
    // The answer is returned as it came, so one without "data" is no error here.
    Json answer = co_await CrmApi::requestJson(session, QStringLiteral("DELETE"),
                                               expensesPath + QLatin1Char('/') + QString::number(id));
    co_return answer;
}

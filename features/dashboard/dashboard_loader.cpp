/*
 * Reads the dashboard's lists and the tenant for its greeting card through coroutines. A load
 * creates one task per list, either a request or a finished empty one, then awaits them in turn
 * into a single DashboardData and rethrows a failure only after the last has ended. The tenant
 * path starts from what the session holds and lays the profile's answer over it, so a failed
 * request still gives a result.
 */
#include "dashboard_loader.h"

#include "core/network/crm_api.h"
#include "core/services/budgets_repository.h"
#include "core/services/cached_collection_store.h"
#include "core/services/mutation_outbox.h"
#include "core/domain/expenses_repository.h"
#include "core/domain/invoices_repository.h"
#include "core/domain/notes_repository.h"
#include "core/domain/tasks_repository.h"
#include "core/domain/tickets_repository.h"

#include <exception>

namespace {

/// A list the session may not read: already finished, no request.
template <typename T> QCoro::Task<std::vector<T>> noList()
{
    // Gives a forbidden list the same task type as a real request, so both branches of the
    // conditionals in load() match and collect() needs no special case.
    co_return std::vector<T>{};
}

/// Waits for one list and keeps the first failure of the load instead of throwing it, so every
/// list ends before the load does.
template <typename T>
QCoro::Task<> collect(QCoro::Task<std::vector<T>> load, std::vector<T> &into, std::exception_ptr &failure)
{
    try {
        // When the await throws, the assignment never happens and `into` keeps its empty vector.
        into = co_await std::move(load);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
}

} // namespace

DashboardLoader::DashboardLoader(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock)
    : m_storage(std::move(storage)), m_clock(std::move(clock))
{}

QCoro::Task<DashboardData> DashboardLoader::load(SessionData session) const
{
    // The repositories live in this frame until every list has ended.
    const TasksRepository tasksRepository(m_storage, m_clock);
    const NotesRepository notesRepository(CachedCollectionStore(m_storage, m_clock), MutationOutbox(m_storage, m_clock));
    const BudgetsRepository budgetsRepository(m_storage, m_clock);
    const TicketsRepository ticketsRepository;
    const InvoicesRepository invoicesRepository;
    const ExpensesRepository expensesRepository;
    const auto may = [&session](const char *resource) { return session.can(resource, "read"); };

    // All seven start here, before the first is awaited.
    auto tasks = may("tasks") ? withOfflineFallback(tasksRepository.list(session), std::vector<Task>{})
                              : noList<Task>();
    auto notes = may("notes") ? withOfflineFallback(notesRepository.list(session), std::vector<Note>{})
                              : noList<Note>();
    // Budgets are governed by the right named "proposals", not by one of their own name.
    auto budgets = may("proposals") ? withOfflineFallback(budgetsRepository.list(session), std::vector<Budget>{})
                                    : noList<Budget>();
    auto tickets = may("tickets") ? withOfflineFallback(ticketsRepository.list(session), std::vector<Ticket>{})
                                  : noList<Ticket>();
    auto events = may("calendar") ? withOfflineFallback(loadCalendar(session), std::vector<Json>{})
                                  : noList<Json>();
    auto invoices = may("invoices")
                        ? withOfflineFallback(invoicesRepository.list(session), std::vector<FiscalInvoice>{})
                        : noList<FiscalInvoice>();
    auto expenses = may("expenses")
                        ? withOfflineFallback(expensesRepository.list(session), std::vector<Expense>{})
                        : noList<Expense>();

    DashboardData data;
    std::exception_ptr failure;
    // The order of these awaits, not the order in which the requests end, decides which failure is
    // reported: if budgets and invoices both fail, the caller gets the one from budgets.
    co_await collect(std::move(tasks), data.tasks, failure);
    co_await collect(std::move(notes), data.notes, failure);
    co_await collect(std::move(budgets), data.budgets, failure);
    co_await collect(std::move(tickets), data.tickets, failure);
    co_await collect(std::move(events), data.events, failure);
    co_await collect(std::move(invoices), data.invoices, failure);
    co_await collect(std::move(expenses), data.expenses, failure);
    // A kept failure discards the lists that did load; the caller never sees partial data.
    if (failure)
        std::rethrow_exception(failure);
    co_return data;
}

QCoro::Task<std::vector<Json>> DashboardLoader::loadCalendar(SessionData session)
{
    const Json answer = co_await CrmApi::requestJson(std::move(session), QStringLiteral("GET"), calendarPath());
    // An answer without an "items" array counts as an empty agenda, not as a failure.
    const Json *items = json::member(answer, "items");
    if (!items || !items->is_array())
        co_return std::vector<Json>{};
    co_return json::objects(*items);
}

DashboardTenant DashboardLoader::fallbackTenant(const SessionData &session)
{
    DashboardTenant tenant;
    // Trimmed first, so a name of blanks also gives way to the one taken from the CRM address.
    const QString own = session.tenantName.value_or(QString()).trimmed();
    tenant.name = own.isEmpty() ? CrmApi::extractTenant(session.crmUrl) : own;
    tenant.logoUrl = session.tenantLogoUrl;
    return tenant;
}

QCoro::Task<DashboardTenant> DashboardLoader::loadTenant(SessionData session)
{
    DashboardTenant tenant = fallbackTenant(session);
    std::optional<Json> answer;
    try {
        // The session is passed on without a move because the last catch below still needs it.
        answer = co_await CrmApi::me(session);
    } catch (...) {
        // The session's own name and logo stand.
    }
    if (!answer)
        co_return tenant;
    try {
        const Json *data = json::member(*answer, "data");
        // Accepts the profile either wrapped in a "data" object or at the top level of the answer.
        const Json &profile = data && data->is_object() ? *data : *answer;
        const Json *found = json::member(profile, "tenant");
        const Json own = found && found->is_object() ? *found : Json::object();
        const QString name = json::textOf(own, "name");
        // A blank name keeps the fallback; otherwise the name is stored as received, while city
        // and logo are stored trimmed.
        if (!name.trimmed().isEmpty())
            tenant.name = name;
        // The session offers no substitute for the city, so it may stay empty.
        tenant.city = json::textOf(own, "city").trimmed();
        const QString logo = json::textOf(own, "logo_url").trimmed();
        if (!logo.isEmpty())
            tenant.logoUrl = logo;
    } catch (...) {
        // The name may already have been replaced when a later field throws; starting over avoids
        // a mix of both sources.
        tenant = fallbackTenant(session);
    }
    co_return tenant;
}

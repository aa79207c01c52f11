#include "finance_summary.h"

#include "core/domain/expenses_repository.h"
#include "core/domain/invoices_repository.h"
#include "core/services/budgets_repository.h"

#include <exception>

namespace {

/// One list, or an empty one when it fails: the summary never reports a list's failure.
template <typename T> QCoro::Task<std::vector<T>> orEmpty(QCoro::Task<std::vector<T>> load)
{
    std::vector<T> items;
    try {
        items = co_await std::move(load);
    } catch (const std::exception &) {
        items.clear();
    }
    co_return items;
}

/// A list the user may not read: already finished, nothing requested.
template <typename T> QCoro::Task<std::vector<T>> noList()
{
    co_return std::vector<T>{};
}

} // namespace

double FinanceSummary::budgetTotal() const
{
    double sum = 0.0;
    for (const Budget &budget : budgets)
        sum += budget.total;
    return sum;
}

double FinanceSummary::invoiceTotal() const
{
    double sum = 0.0;
    for (const FiscalInvoice &invoice : invoices)
        sum += invoice.totalAmount;
    return sum;
}

int FinanceSummary::invoiceDrafts() const
{
    int drafts = 0;
    for (const FiscalInvoice &invoice : invoices)
        if (invoice.status.toLower() == QLatin1String("draft"))
            ++drafts;
    return drafts;
}

double FinanceSummary::expenseTotal() const
{
    double sum = 0.0;
    for (const Expense &expense : expenses)
        sum += expense.amount;
    return sum;
}

QCoro::Task<FinanceSummary> FinanceSummary::load(SessionData session, FinanceRights rights,
                                                 std::shared_ptr<SecureStorage> storage,
                                                 std::shared_ptr<Clock> clock)
{
    // The repositories live in this frame until every list has ended.
    const BudgetsRepository budgetsRepository(std::move(storage), std::move(clock));
    const InvoicesRepository invoicesRepository;
    const ExpensesRepository expensesRepository;

    // All three start here, before the first is awaited.
    auto budgets = rights.budgets ? orEmpty(budgetsRepository.list(session)) : noList<Budget>();
    auto invoices = rights.invoices ? orEmpty(invoicesRepository.list(session)) : noList<FiscalInvoice>();
    auto expenses = rights.expenses ? orEmpty(expensesRepository.list(session)) : noList<Expense>();

    FinanceSummary summary;
    summary.rights = rights;
    summary.budgets = co_await std::move(budgets);
    summary.invoices = co_await std::move(invoices);
    summary.expenses = co_await std::move(expenses);
    co_return summary;
}

#pragma once

#include "core/domain/expense.h"
#include "core/domain/invoice.h"
#include "core/models/session_data.h"
#include "core/services/budget.h"
#include "core/services/platform/clock.h"
#include "core/services/platform/secure_storage.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

/// Which of the three lists the user may read.
struct FinanceRights
{
    bool budgets = false;
    bool invoices = false;
    bool expenses = false;

    [[nodiscard]] bool any() const { return budgets || invoices || expenses; }
    friend bool operator==(const FinanceRights &, const FinanceRights &) = default;
};

/// The three lists the finance section sums up, with the rights they were read under. Amounts
/// are added as they come, whatever their currency.
struct FinanceSummary
{
    FinanceRights rights;
    std::vector<Budget> budgets;
    std::vector<FiscalInvoice> invoices;
    std::vector<Expense> expenses;

    [[nodiscard]] double budgetTotal() const;
    /// Every invoice, whatever its status or document type.
    [[nodiscard]] double invoiceTotal() const;
    /// Invoices whose status, lower-cased, is "draft".
    [[nodiscard]] int invoiceDrafts() const;
    [[nodiscard]] double expenseTotal() const;

    /// Reads the lists the rights allow, all at once; a list without its right is not asked
    /// for. A list that fails for any reason reads as empty and nothing is reported (an expired
    /// session still reaches the session recovery through the API client). The budgets come
    /// with the placeholders of queued creations and, without a connection, from the device copy.
    [[nodiscard]] static QCoro::Task<FinanceSummary> load(SessionData session, FinanceRights rights,
                                                          std::shared_ptr<SecureStorage> storage,
                                                          std::shared_ptr<Clock> clock);
};

#pragma once

#include "core/models/session_data.h"
#include "expense.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// What an expense is saved with, as the caller gives it.
struct ExpenseInput
{
    QString title;
    QString category;
    double amount = 0;
    /// Sent as the year, month and day it holds.
    QDateTime expenseDate;
    QString description;
    std::optional<qint64> clientId;
    std::optional<qint64> prospectId;
    /// The line objects as the caller built them ("title", "category", "amount", "currency").
    Json lines = Json::array();
};

/// The tenant's expenses: the list, one expense, saving and deleting. Online only: nothing is
/// kept on the device and nothing waits for the connection. Stateless: any screen (or another
/// feature, through this header) may make one. Failures of the API client propagate unchanged.
class ExpensesRepository
{
public:
    [[nodiscard]] static QString listPath() { return QStringLiteral("/staff/expenses?limit=50"); }

    /// The expenses the server lists, in its order; empty when the answer holds no list.
    [[nodiscard]] QCoro::Task<std::vector<Expense>> list(SessionData session) const;
    [[nodiscard]] QCoro::Task<Expense> detail(SessionData session, qint64 id) const;
    /// Creates an expense when `existing` is none, else rewrites it; returns the server's copy.
    /// `operationId` is the change's idempotency key (see `SubmissionOperationId`).
    [[nodiscard]] QCoro::Task<Expense> save(SessionData session, std::optional<Expense> existing,
                                            ExpenseInput input, QString operationId) const;
    /// Deletes an expense; the answer is handed back as it came.
    [[nodiscard]] QCoro::Task<Json> remove(SessionData session, qint64 id) const;

    /// Where `save` sends: the list for a creation, the expense itself for a rewrite.
    [[nodiscard]] static QString savePath(const std::optional<Expense> &existing);
    /// The save body in the server's key order.
    [[nodiscard]] static Json saveBody(const ExpenseInput &input);
};

#pragma once

#include "core/models/json.h"
#include "core/services/budget.h"
#include "core/domain/expense.h"
#include "core/domain/invoice.h"
#include "core/domain/note.h"
#include "core/domain/task.h"
#include "core/domain/ticket.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

/// One entry of the attention queue.
struct DashboardPriorityItem
{
    QString title;
    QString subtitle;
    /// The section key it opens.
    QString resource;
    QString icon;
    QColor color;

    friend bool operator==(const DashboardPriorityItem &, const DashboardPriorityItem &) = default;
};

/// Everything the dashboard read in one load; a list the user may not read stays empty. The
/// figures depend on "today", which the caller passes, so a view built later moves with the
/// clock without a reload.
struct DashboardData
{
    std::vector<Task> tasks;
    std::vector<Note> notes;
    std::vector<Budget> budgets;
    std::vector<Ticket> tickets;
    /// The agenda rows of today and the next seven days, as received.
    std::vector<Json> events;
    std::vector<FiscalInvoice> invoices;
    std::vector<Expense> expenses;

    [[nodiscard]] int pendingTasks() const;
    [[nodiscard]] int completedTasks() const;
    [[nodiscard]] int overdueTasks(QDate today) const;
    /// Completed over all tasks, 0 without tasks.
    [[nodiscard]] double completion() const;
    [[nodiscard]] int todayEvents(QDate today) const;
    [[nodiscard]] int openTickets() const;
    [[nodiscard]] int draftBudgets() const;
    [[nodiscard]] double budgetTotal() const;
    [[nodiscard]] double invoiceTotal() const;
    [[nodiscard]] double expenseTotal() const;
    /// Overdue tasks, then today's events, then open tickets, in list order; at most 6.
    [[nodiscard]] std::vector<DashboardPriorityItem> priorityItems(QDate today) const;
};

/// The tenant as the greeting card shows it.
struct DashboardTenant
{
    QString name;
    QString city;
    std::optional<QString> logoUrl;

    friend bool operator==(const DashboardTenant &, const DashboardTenant &) = default;
};

namespace dashboard {

/// The task is not done and falls due on a day before `today`.
[[nodiscard]] bool isOverdue(const Task &task, QDate today);
/// The day of an agenda row's "start_at" (a date or a date-time, its day as written); none
/// when it is missing or does not read as one.
[[nodiscard]] std::optional<QDate> eventDay(const Json &event);
/// The status code, lower-cased, holds neither "cerr" nor "resuelt".
[[nodiscard]] bool isOpenTicket(const Ticket &ticket);

/// "Buenos días" before 12, "Buenas tardes" to 19, "Buenas noches" from 20; ", " and the
/// trimmed name after it when there is one.
[[nodiscard]] QString greeting(int hour, const std::optional<QString> &displayName);
/// The greeting card's one-line focus.
[[nodiscard]] QString focusLine(const DashboardData &data, QDate today);
/// The icon of a weather code.
[[nodiscard]] QString weatherIcon(int code);
/// Rounded to a whole number, halves away from zero, and "°".
[[nodiscard]] QString temperatureText(double celsius);
/// `completion` as a whole percentage, halves away from zero, and "%".
[[nodiscard]] QString percentText(double share);

} // namespace dashboard

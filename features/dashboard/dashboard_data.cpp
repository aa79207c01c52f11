/*
 * Derives what a dashboard displays from data already loaded: counts, sums, the greeting, one line
 * of focus and a short priority list. The free functions hold the rules for a single item, such as
 * whether a task is overdue or on which day an event falls, and the DashboardData methods apply
 * them across their lists. Nothing is fetched or cached here; today is passed in, so counts made
 * with the same date agree.
 */
#include "dashboard_data.h"

#include "core/presentation/ui_text.h"
#include "core/theme/status_colors.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace dashboard {

bool isOverdue(const Task &task, QDate today)
{
    // The day decides, not the hour: with today 4 May, a task due on 3 May is overdue and one due
    // earlier on 4 May is not. isValid is needed because an invalid date would sort before every
    // real one.
    return !task.isDone() && task.dueAt && task.dueAt->isValid() && task.dueAt->date() < today;
}

std::optional<QDate> eventDay(const Json &event)
{
    const Json *start = json::member(event, "start_at");
    if (!start || start->is_null())
        return std::nullopt;
    QString text = json::text(*start).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The day is read as written, without conversion to local time: "2026-12-16T23:30:00Z" gives
    // 16 December in every time zone.
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        return day;
    // "2026-12-16 10:00" reads as the ISO form does.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid())
        return moment.date();
    return std::nullopt;
}

bool isOpenTicket(const Ticket &ticket)
{
    // Matching fragments covers word endings: "Cerrado" and "Cerrada" both contain "cerr". A
    // status with neither fragment, an empty one included, counts as open.
    const QString code = ticket.status.toLower();
    return !code.contains(QLatin1String("cerr")) && !code.contains(QLatin1String("resuelt"));
}

QString greeting(int hour, const std::optional<QString> &displayName)
{
    QString text = hour < 12   ? QStringLiteral("Buenos días")
                   : hour < 20 ? QStringLiteral("Buenas tardes")
                               : QStringLiteral("Buenas noches");
    const QString name = displayName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        text += QStringLiteral(", ") + name;
    return text;
}

QString focusLine(const DashboardData &data, QDate today)
{
    // The first count above zero wins. Overdue tasks are also pending, so they have to be asked
    // for first or their line would never appear.
    if (const int overdue = data.overdueTasks(today); overdue >= 1)
        return QString::number(overdue) + QStringLiteral(" tareas vencidas requieren atención.");
    if (const int pending = data.pendingTasks(); pending >= 1)
        return QString::number(pending) + QStringLiteral(" tareas pendientes para hoy.");
    if (const int events = data.todayEvents(today); events >= 1)
        return QString::number(events) + QStringLiteral(" citas previstas para hoy.");
    return QStringLiteral("Todo al día. Buen momento para avanzar.");
}

QString weatherIcon(int code)
{
    // Bounds are inclusive and tested in rising order: 94 gives the umbrella, 95 the thunderstorm.
    if (code <= 1)
        return QStringLiteral("wb_sunny");
    if (code <= 3)
        return QStringLiteral("filter_drama");
    if (code <= 50)
        return QStringLiteral("cloud");
    if (code <= 94)
        return QStringLiteral("umbrella");
    return QStringLiteral("thunderstorm");
}

// The cast to an integer also drops a negative zero: -0.4 rounds to -0 and shows as "0°".
QString temperatureText(double celsius)
{
    // std::round takes halves away from zero.
    return QString::number(qint64(std::round(celsius))) + QStringLiteral("°");
}

QString percentText(double share)
{
    // The share is a fraction, as completion returns it: 3 of 8 is 0.375, 37.5 after scaling,
    // shown as "38%".
    return QString::number(qint64(std::round(share * 100))) + QStringLiteral("%");
}

} // namespace dashboard

int DashboardData::pendingTasks() const
{
    return int(std::count_if(tasks.begin(), tasks.end(), [](const Task &t) { return !t.isDone(); }));
}

int DashboardData::completedTasks() const
{
    // Taken as the remainder, so pending and completed add up to the list's size.
    return int(tasks.size()) - pendingTasks();
}

int DashboardData::overdueTasks(QDate today) const
{
    return int(std::count_if(tasks.begin(), tasks.end(),
                             [today](const Task &t) { return dashboard::isOverdue(t, today); }));
}

double DashboardData::completion() const
{
    // Without tasks the division would be 0/0, which is NaN; an empty list counts as 0.
    return tasks.empty() ? 0.0 : double(completedTasks()) / double(tasks.size());
}

int DashboardData::todayEvents(QDate today) const
{
    return int(std::count_if(events.begin(), events.end(),
                             [today](const Json &e) { return dashboard::eventDay(e) == today; }));
}

int DashboardData::openTickets() const
{
    return int(std::count_if(tickets.begin(), tickets.end(), dashboard::isOpenTicket));
}

int DashboardData::draftBudgets() const
{
    return int(std::count_if(budgets.begin(), budgets.end(),
                             [](const Budget &b) { return b.status.toLower() == QLatin1String("draft"); }));
}

double DashboardData::budgetTotal() const
{
    // Every budget counts, whatever its status, drafts included.
    double sum = 0.0;
    for (const Budget &b : budgets)
        sum += b.total;
    return sum;
}

double DashboardData::invoiceTotal() const
{
    double sum = 0.0;
    for (const FiscalInvoice &i : invoices)
        sum += i.totalAmount;
    return sum;
}

double DashboardData::expenseTotal() const
{
    double sum = 0.0;
    for (const Expense &e : expenses)
        sum += e.amount;
    return sum;
}

// Fills the list by rank: overdue tasks, then today's events, then open tickets, each group in its
// stored order. With 4 overdue tasks, 3 events and 5 tickets it returns 4 tasks and 2 events, and
// no ticket.
std::vector<DashboardPriorityItem> DashboardData::priorityItems(QDate today) const
{
    constexpr std::size_t limit = 6;
    std::vector<DashboardPriorityItem> items;
    for (const Task &task : tasks) {
        if (items.size() >= limit)
            return items;
        if (dashboard::isOverdue(task, today))
            items.push_back({task.title, QStringLiteral("Tarea vencida"), QStringLiteral("tasks"),
                             QStringLiteral("warning_amber"), status_colors::red()});
    }
    for (const Json &event : events) {
        if (items.size() >= limit)
            return items;
        if (dashboard::eventDay(event) != today)
            continue;
        const Json *title = json::member(event, "title");
        const QString shown = title && !title->is_null() ? json::text(*title) : QStringLiteral("Evento de agenda");
        const Json *start = json::member(event, "start_at");
        // start cannot be null here: eventDay matched today, which it does only when start_at is
        // present and not null.
        items.push_back({shown, QStringLiteral("Hoy · ") + UiText::value(QStringLiteral("start_at"), *start),
                         QStringLiteral("calendar"), QStringLiteral("event"), status_colors::blue()});
    }
    for (const Ticket &ticket : tickets) {
        if (items.size() >= limit)
            return items;
        if (!dashboard::isOpenTicket(ticket))
            continue;
        const QString priority = ticket.priority.isEmpty() ? QStringLiteral("abierto") : ticket.priority;
        items.push_back({ticket.title, QStringLiteral("Ticket ") + priority, QStringLiteral("tickets"),
                         QStringLiteral("confirmation_number"), status_colors::amber()});
    }
    return items;
}

/*
 * Turns a task's fields into what the page shows: filter membership, order, pill texts and
 * colours. The functions keep no state of their own and take the day or moment as an argument, so
 * a caller that passes one "today" to all of them gets answers that agree. matches and
 * priorityRank are the base: visibleOrder filters and sorts with them, and visibleTasks copies the
 * tasks it picks. A local state outranks the task's own status wherever a status pill, card colour
 * or plan colour is chosen.
 */
#include "task_visuals.h"

#include "core/theme/status_colors.h"


#include <algorithm>
#include <cmath>

namespace task_visuals {

// These names are also what the settings store and what the page sends back, so renaming one makes
// an already stored choice unreadable.
QString filterName(Filter filter)
{
    switch (filter) {
    case Filter::pending: return QStringLiteral("pending");
    case Filter::today: return QStringLiteral("today");
    case Filter::overdue: return QStringLiteral("overdue");
    case Filter::completed: return QStringLiteral("completed");
    }
    return {};
}

std::optional<Filter> filterNamed(const QString &name)
{
    // Asks filterName for each filter, so the two directions cannot drift apart. A new filter has
    // to join this list or its name will not be found.
    for (Filter filter : {Filter::pending, Filter::today, Filter::overdue, Filter::completed}) {
        if (filterName(filter) == name)
            return filter;
    }
    return std::nullopt;
}

QString filterLabel(Filter filter)
{
    switch (filter) {
    case Filter::pending: return QStringLiteral("Pendientes");
    case Filter::today: return QStringLiteral("Hoy");
    case Filter::overdue: return QStringLiteral("Vencidas");
    case Filter::completed: return QStringLiteral("Completadas");
    }
    return {};
}

QString sortName(Sort sort)
{
    return sort == Sort::dueDate ? QStringLiteral("dueDate") : QStringLiteral("priority");
}

std::optional<Sort> sortNamed(const QString &name)
{
    if (name == QLatin1String("dueDate"))
        return Sort::dueDate;
    if (name == QLatin1String("priority"))
        return Sort::priority;
    return std::nullopt;
}

bool matches(const Task &task, Filter filter, QDate today)
{
    const bool done = task.isDone();
    switch (filter) {
    // Today and overdue are both parts of pending: an open task due today is counted under two
    // filters.
    case Filter::pending: return !done;
    case Filter::today: return !done && task.dueAt && task.dueAt->date() == today;
    // Whole days are compared, so a task due at 09:00 is still under today at 18:00 and becomes
    // overdue when the date changes.
    case Filter::overdue: return !done && task.dueAt && task.dueAt->date() < today;
    case Filter::completed: return done;
    }
    return false;
}

int priorityRank(const QString &priority)
{
    // Compared without a lowered copy: sorting asks this of every task.
    const QStringView code = QStringView(priority).trimmed();
    const auto is = [code](QLatin1String word) { return code.compare(word, Qt::CaseInsensitive) == 0; };
    if (is(QLatin1String("alta")) || is(QLatin1String("high")))
        return 3;
    if (is(QLatin1String("media")) || is(QLatin1String("medium")))
        return 2;
    // An empty or unknown priority ranks with the low ones instead of being refused.
    return 1;
}

std::vector<int> visibleOrder(const std::vector<Task> &tasks, Filter filter, Sort sort, QDate today)
{
    // Stands in for a missing due date so that undated tasks sort after the dated ones. It is
    // worked out once, on the first call.
    static const qint64 undated = QDateTime(QDate(9999, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    struct Keyed
    {
        qint64 due;
        int rank;
        int index;
    };
    // The keys are taken once per task, before sorting, so the comparisons handle only integers
    // and neither dates nor strings.
    std::vector<Keyed> keyed;
    keyed.reserve(tasks.size());
    for (int i = 0; i < int(tasks.size()); ++i) {
        const Task &task = tasks[size_t(i)];
        if (matches(task, filter, today))
            keyed.push_back({task.dueAt ? task.dueAt->toMSecsSinceEpoch() : undated, priorityRank(task.priority), i});
    }
    // By priority, the due date decides only within a rank; by due date, the rank plays no part.
    // With high due in May, medium due in April and high undated, at indexes 0, 1 and 2, priority
    // gives 0, 2, 1 and due date gives 1, 0, 2.
    std::stable_sort(keyed.begin(), keyed.end(), [sort](const Keyed &a, const Keyed &b) {
        if (sort == Sort::priority && a.rank != b.rank)
            return a.rank > b.rank;
        return a.due < b.due;
    });
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const Keyed &k : keyed)
        order.push_back(k.index);
    return order;
}

std::vector<Task> visibleTasks(const std::vector<Task> &tasks, Filter filter, Sort sort, QDate today)
{
    std::vector<Task> visible;
    for (const int index : visibleOrder(tasks, filter, sort, today))
        visible.push_back(tasks[size_t(index)]);
    return visible;
}

QColor priorityColor(const QString &priority)
{
    switch (priorityRank(priority)) {
    case 3: return status_colors::red();
    case 2: return status_colors::amber();
    default: return status_colors::green();
    }
}

QColor labelColor(const QString &color)
{
    // Six hex digits, with or without "#"; read by hand, as every label of every task is.
    QStringView digits = QStringView(color).trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return status_colors::blue();
    // Each digit shifts the earlier ones up by four bits: "1f" gives 1, then 1 * 16 + 15 = 31. Six
    // digits fill the low 24 bits, and the alpha byte is set at the end.
    QRgb rgb = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const int value = u >= '0' && u <= '9'   ? u - '0'
                          : u >= 'a' && u <= 'f' ? u - 'a' + 10
                          : u >= 'A' && u <= 'F' ? u - 'A' + 10
                                                 : -1;
        if (value < 0)
            return status_colors::blue();
        rgb = (rgb << 4) | QRgb(value);
    }
    return QColor::fromRgb(0xFF000000u | rgb);
}

namespace {

// "dd/MM" written by hand: every dated task of a list needs it, and the locale's formatter is slow.
QString dayAndMonth(QDate date)
{
    const int day = date.day();
    const int month = date.month();
    const QChar text[] = {QChar(u'0' + day / 10), QChar(u'0' + day % 10), QChar(u'/'), QChar(u'0' + month / 10),
                          QChar(u'0' + month % 10)};
    // The length is passed because the array has no terminating zero.
    return QString(text, 5);
}

} // namespace

Tone dueTone(QDate due, QDate today)
{
    // Negative once the due day has passed. With today on 14/12, a task due on 16/12 gives 2 and
    // reads "En 2 días", while one due on 18/12 gives 4 and reads "18/12".
    const qint64 days = today.daysTo(due);
    if (days < 0)
        return {QStringLiteral("Vencida"), status_colors::red()};
    if (days == 0)
        return {QStringLiteral("Vence hoy"), status_colors::amber()};
    if (days == 1)
        return {QStringLiteral("Mañana"), status_colors::blue()};
    if (days <= 3)
        return {QStringLiteral("En %1 días").arg(days), status_colors::blue()};
    return {dayAndMonth(due), status_colors::green()};
}

Tone statusTone(const Task &task)
{
    if (task.localState) {
        return task.localState->requiresReview ? Tone{QStringLiteral("Revisión necesaria"), status_colors::red()}
                                               : Tone{QStringLiteral("Pendiente de envío"), status_colors::amber()};
    }
    const bool done = task.isDone();
    return {taskStatusLabel(task.status, done), done ? status_colors::green() : status_colors::blue()};
}

QColor cardColor(const Task &task, QDate today)
{
    // The order of these tests is the rule: local state first, then done, so that a completed task
    // stays green even when its due date has passed. The priority colours the bar only when there
    // is no due date to judge by.
    if (task.localState)
        return task.localState->requiresReview ? status_colors::red() : status_colors::amber();
    if (task.isDone())
        return status_colors::green();
    if (!task.dueAt)
        return priorityColor(task.priority);
    return dueTone(task.dueAt->date(), today).color;
}

PlanFigures planFigures(const Task &task, const QDateTime &now)
{
    PlanFigures figures;
    // A task without a start date is measured from its creation. With neither, both minute counts
    // stay 0.
    const std::optional<QDateTime> start = task.startAt ? task.startAt : task.createdAt;
    // Whole minutes, cut towards zero.
    const auto minutes = [](const QDateTime &from, const QDateTime &to) { return from.msecsTo(to) / 60000; };
    if (start && task.dueAt)
        figures.plannedMinutes = minutes(*start, *task.dueAt);
    if (start)
        figures.passedMinutes = minutes(*start, now);
    // A plan shorter than a minute, or one due before its start, keeps progress at 0, which also
    // avoids dividing by zero. Before the start the passed minutes are negative, and the clamp
    // brings them to 0.
    if (figures.plannedMinutes >= 1)
        figures.progress = std::clamp(double(figures.passedMinutes) / double(figures.plannedMinutes), 0.0, 1.0);
    if (task.localState) {
        figures.color = task.localState->requiresReview ? status_colors::red() : status_colors::amber();
        figures.pill = task.localState->requiresReview ? QStringLiteral("Revisión necesaria")
                                                       : QStringLiteral("Pendiente de envío");
    } else {
        // The colour follows the exact progress and the text the rounded one: 748 of 1000 minutes
        // reads "75%" but is still blue, and 750 turns amber.
        figures.color = figures.progress >= 1   ? status_colors::red()
                        : figures.progress >= 0.75 ? status_colors::amber()
                                                   : status_colors::blue();
        figures.pill = task.stepName.value_or(QString()).isEmpty() ? task.status : *task.stepName;
    }
    if (!task.dueAt) {
        figures.text = QStringLiteral("Sin vencimiento definido");
    } else {
        const qint64 percent = qint64(std::round(figures.progress * 100)); // halves away from zero
        figures.text = QStringLiteral("%1% del tiempo transcurrido · vence %2")
                           .arg(percent)
                           .arg(dayAndMonth(task.dueAt->date()));
    }
    return figures;
}

} // namespace task_visuals

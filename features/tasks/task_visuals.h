#pragma once

#include "core/domain/task.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

/// How the tasks section judges and draws a task: filters, sort order, pills and the plan's
/// figures. Everything the page shows is decided here.
namespace task_visuals {

enum class Filter { pending, today, overdue, completed };
enum class Sort { dueDate, priority };

[[nodiscard]] QString filterName(Filter filter);
[[nodiscard]] std::optional<Filter> filterNamed(const QString &name);
[[nodiscard]] QString filterLabel(Filter filter);
[[nodiscard]] QString sortName(Sort sort);
[[nodiscard]] std::optional<Sort> sortNamed(const QString &name);

/// Whether `task` belongs under `filter` on `today` (the due date as held: UTC gives its UTC day).
[[nodiscard]] bool matches(const Task &task, Filter filter, QDate today);
/// 3 for "alta"/"high", 2 for "media"/"medium", 1 otherwise.
[[nodiscard]] int priorityRank(const QString &priority);
/// The indexes in `tasks` of the tasks under `filter`, in `sort` order (ties keep the
/// workspace's order), and the tasks themselves.
[[nodiscard]] std::vector<int> visibleOrder(const std::vector<Task> &tasks, Filter filter, Sort sort, QDate today);
[[nodiscard]] std::vector<Task> visibleTasks(const std::vector<Task> &tasks, Filter filter, Sort sort, QDate today);

/// Red for high, amber for medium, green for anything else.
[[nodiscard]] QColor priorityColor(const QString &priority);
/// The label's own colour when it is six hexadecimal digits (with or without "#"), else blue.
[[nodiscard]] QColor labelColor(const QString &color);

struct Tone
{
    QString text;
    QColor color;
};
/// The due pill: "Vencida", "Vence hoy", "Mañana", "En N días" (2 or 3), else "dd/MM".
[[nodiscard]] Tone dueTone(QDate due, QDate today);
/// The status pill of a card.
[[nodiscard]] Tone statusTone(const Task &task);
/// The bar at the card's left.
[[nodiscard]] QColor cardColor(const Task &task, QDate today);

/// The plan card's figures at `now`.
struct PlanFigures
{
    qint64 plannedMinutes = 0;
    qint64 passedMinutes = 0;
    double progress = 0;
    QColor color;
    /// The pill: the pending state, else the step name, else the raw status.
    QString pill;
    /// "Sin vencimiento definido" or "75% del tiempo transcurrido · vence 16/12".
    QString text;
};
[[nodiscard]] PlanFigures planFigures(const Task &task, const QDateTime &now);

} // namespace task_visuals

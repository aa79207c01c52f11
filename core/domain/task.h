#pragma once

#include "core/models/json.h"
#include "core/services/mutation_outbox.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

/// One step of the tenant's task flow, a kanban column. The server's ids are positive; steps
/// made from the device copy carry -1, -2, …; 0 is the column "Sin etapa".
struct TaskFlowStep
{
    qint64 id = 0;
    QString name;

    /// "id" (0 when missing or no whole number), "name" ("Sin etapa" when absent or null).
    [[nodiscard]] static TaskFlowStep fromJson(const Json &object);
    bool operator==(const TaskFlowStep &) const = default;
};

/// A staff member a task is assigned to.
struct TaskAssignee
{
    qint64 id = 0;
    QString name;
    bool operator==(const TaskAssignee &) const = default;
};

/// A label of a task; `color` is meant as six hexadecimal digits, with or without "#".
struct TaskLabel
{
    QString name;
    QString color;
    bool operator==(const TaskLabel &) const = default;
};

/// A staff task. A pending creation (queued in the outbox) has id 0 and carries `localState`.
struct Task
{
    qint64 id = 0;
    QString title;
    QString status;
    QString priority;
    /// Plain text: markup was removed on reading.
    QString description;
    /// With a zone in UTC, without one in local time; a date alone is local midnight.
    std::optional<QDateTime> startAt = std::nullopt;
    std::optional<QDateTime> dueAt = std::nullopt;
    std::optional<QDateTime> createdAt = std::nullopt;
    std::optional<qint64> stepId = std::nullopt;
    std::optional<QString> stepName = std::nullopt;
    std::vector<TaskLabel> labels;
    std::vector<TaskAssignee> assignees;
    std::optional<LocalMutationState> localState = std::nullopt;

    /// The status, lower-cased (not trimmed), is "realizada" or "completada".
    [[nodiscard]] bool isDone() const;
    /// A pending creation: it waits in the outbox.
    [[nodiscard]] bool isPending() const { return localState.has_value(); }
    /// A copy with `status`; the step changes only when one is given (it is never cleared).
    [[nodiscard]] Task copyWith(QString status, std::optional<qint64> stepId = std::nullopt,
                                std::optional<QString> stepName = std::nullopt) const;

    [[nodiscard]] static Task pending(QString title, QString description, QString priority,
                                      LocalMutationState localState);
    /// Tolerant reader of the server's task object.
    [[nodiscard]] static Task fromJson(const Json &object);

    bool operator==(const Task &) const = default;
};

/// One task load: the tasks (pending creations first) and the flow steps, with whether they
/// came from the device copy and when that copy was saved.
struct TaskWorkspace
{
    std::vector<Task> tasks;
    std::vector<TaskFlowStep> steps;
    bool fromCache = false;
    std::optional<QDateTime> cachedAt = std::nullopt;
};

/// The plain text of a description: tags and runs of white space become one blank, "&nbsp;"
/// a blank and "&amp;" "&"; trimmed. No other entity is decoded.
[[nodiscard]] QString taskPlainText(const QString &markup);
/// The Spanish label of a status code; "Completada" whenever `done`.
[[nodiscard]] QString taskStatusLabel(const QString &status, bool done);
/// The Spanish label of a priority code.
[[nodiscard]] QString taskPriorityLabel(const QString &priority);

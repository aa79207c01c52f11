#pragma once

#include "core/models/session_data.h"
#include "core/services/cached_collection_store.h"
#include "core/services/mutation_outbox.h"
#include "task.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

/// What a task sheet saves: the values of the form.
struct TaskDraft
{
    QString title;
    QString description;
    QString priority;
    std::optional<QDateTime> startAt = std::nullopt;
    std::optional<QDateTime> dueAt = std::nullopt;
    QList<qint64> assigneeIds;
};

/// Reads and changes the tenant's staff tasks. Keeps the last good list on the device
/// (collection "tasks") and stands in with it when the server cannot be reached; a creation
/// that cannot reach the server waits in the outbox and is listed as a pending task. Editing,
/// completing and moving need the server. Stateless.
class TasksRepository
{
public:
    TasksRepository(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock);

    /// The device copy's collection name.
    [[nodiscard]] static QString collectionName() { return QStringLiteral("tasks"); }
    [[nodiscard]] static QString listPath() { return QStringLiteral("/staff/tasks?limit=100"); }
    /// The route of a creation, also the route pending creations are recognised by.
    [[nodiscard]] static QString createRoute() { return QStringLiteral("/staff/tasks"); }

    /// One load: from the server, or from the device copy when there is no connection or the
    /// server does not answer in time; pending creations first either way.
    [[nodiscard]] QCoro::Task<TaskWorkspace> workspace(SessionData session) const;
    /// The tasks of `workspace`.
    [[nodiscard]] QCoro::Task<std::vector<Task>> list(SessionData session) const;
    /// The created task, or a pending one when the creation was queued for lack of connection.
    /// A client or prospect id is sent only when above 0. The online attempt and the queued entry
    /// carry `operationId` (see `SubmissionOperationId`), a new one when it is empty.
    [[nodiscard]] QCoro::Task<Task> create(SessionData session, TaskDraft draft,
                                           std::optional<qint64> clientId = std::nullopt,
                                           std::optional<qint64> prospectId = std::nullopt,
                                           QString operationId = {}) const;
    /// The task as the server has it after the edit, with its old status, step, labels and
    /// assignees.
    [[nodiscard]] QCoro::Task<Task> update(SessionData session, Task task, TaskDraft draft) const;
    [[nodiscard]] QCoro::Task<> complete(SessionData session, Task task) const;
    /// The task in its new step.
    [[nodiscard]] QCoro::Task<Task> moveToStep(SessionData session, Task task, TaskFlowStep step) const;

    /// The body of a creation or an edit, keys in the wire's order.
    [[nodiscard]] static Json body(const TaskDraft &draft, std::optional<qint64> clientId = std::nullopt,
                                   std::optional<qint64> prospectId = std::nullopt);
    /// The steps named on cached tasks: each trimmed name once, ids -1, -2, … in order of first
    /// appearance.
    [[nodiscard]] static std::vector<TaskFlowStep> fallbackSteps(const std::vector<Task> &tasks);

private:
    [[nodiscard]] QCoro::Task<std::vector<Task>> pendingTasks(SessionData session) const;
    [[nodiscard]] QCoro::Task<TaskWorkspace> fromDeviceCopy(SessionData session) const;

    std::shared_ptr<CachedCollectionStore> m_cache;
    std::shared_ptr<MutationOutbox> m_outbox;
};

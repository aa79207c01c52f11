/*
 * Loads tasks with their flow steps and creates, edits, completes and moves them over the CRM API.
 * A load stores the server's task rows, puts the creations waiting in the outbox in front and
 * takes the steps from the answer; when the server cannot be reached, it reads the stored rows and
 * derives the steps from the tasks themselves. A creation that cannot reach the server is queued
 * under the same operation id and comes back as a pending task. The other changes need a
 * connection and let their failures through.
 */
#include "tasks_repository.h"

#include "core/models/iso_date_time.h"
#include "core/network/crm_api.h"

namespace {

// The gate to the offline paths of `workspace` and `create`. Widening it would queue creations
// that the server had answered with a refusal.
bool isTransient(const CrmApiException &failure)
{
    return failure.kind() == CrmApiErrorKind::network || failure.kind() == CrmApiErrorKind::timeout;
}

std::vector<Task> decodeTasks(const std::vector<Json> &rows)
{
    std::vector<Task> tasks;
    tasks.reserve(rows.size());
    for (const Json &row : rows) {
        Task task = Task::fromJson(row);
        // A missing id reads as 0, which belongs to pending creations, so such rows are left out.
        if (task.id > 0)
            tasks.push_back(std::move(task));
    }
    return tasks;
}

/// The rows of a load: "items", or "data" when "items" is absent or null; object elements only.
std::vector<Json> rowsOf(const Json &answer)
{
    const Json *items = json::member(answer, "items");
    if (!items || items->is_null())
        items = json::member(answer, "data");
    return items ? json::objects(*items) : std::vector<Json>{};
}

std::vector<Task> merged(std::vector<Task> pending, std::vector<Task> tasks)
{
    // Space for both lists is reserved up front, so appending does not reallocate; the pending
    // tasks keep their place at the front.
    pending.reserve(pending.size() + tasks.size());
    std::move(tasks.begin(), tasks.end(), std::back_inserter(pending));
    return pending;
}

// Gives an empty object when the answer has no usable "data", so that callers can read or fill
// fields without testing for it.
Json dataObject(const Json &answer)
{
    const Json *data = json::member(answer, "data");
    return data && data->is_object() ? *data : Json::object();
}

QString taskPath(const Task &task)
{
    return QStringLiteral("/staff/tasks/") + QString::number(task.id);
}

} // namespace

// Both stores work on the same storage and clock. The arguments are needed twice, so they are
// copied and not moved.
TasksRepository::TasksRepository(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock)
    : m_cache(std::make_shared<CachedCollectionStore>(storage, clock)),
      m_outbox(std::make_shared<MutationOutbox>(storage, clock))
{
}

QCoro::Task<TaskWorkspace> TasksRepository::workspace(SessionData session) const
{
    // Carries the decision out of the handler, since `co_await` is not allowed inside a catch
    // block.
    bool offline = false;
    TaskWorkspace workspace;
    try {
        auto request = CrmApi::requestJson(session, QStringLiteral("GET"), listPath());
        const Json answer = co_await std::move(request);
        std::vector<Json> rows = rowsOf(answer);
        // Must run before the write, which moves the rows away.
        std::vector<Task> tasks = decodeTasks(rows);
        // Only the task rows are stored, as the server sent them. The answer's "steps" are not,
        // which is why the offline path rebuilds the columns from the tasks.
        auto write = m_cache->write(session, collectionName(), std::move(rows));
        co_await std::move(write);
        auto pending = pendingTasks(session);
        workspace.tasks = merged(co_await std::move(pending), std::move(tasks));
        for (const Json &row : json::objectsOf(answer, "steps")) {
            TaskFlowStep step = TaskFlowStep::fromJson(row);
            // Ids of 0 and below have a local meaning: the column "Sin etapa" and the steps made
            // by `fallbackSteps`.
            if (step.id > 0)
                workspace.steps.push_back(std::move(step));
        }
    } catch (const CrmApiException &failure) {
        if (!isTransient(failure))
            throw;
        offline = true;
    }
    if (offline) {
        // The answer is built anew from the device copy; whatever the try block had put into
        // `workspace` is dropped.
        auto copy = fromDeviceCopy(session);
        co_return co_await std::move(copy);
    }
    co_return workspace;
}

QCoro::Task<TaskWorkspace> TasksRepository::fromDeviceCopy(SessionData session) const
{
    // The pending creations are read while the copy is decoded.
    auto pending = pendingTasks(session);
    auto read = m_cache->readDecoded<Task>(session, collectionName(), [](const Json &row) -> std::optional<Task> {
        Task task = Task::fromJson(row);
        // The same rule as in `decodeTasks`; the two must agree, or a task could appear in one
        // mode and not in the other.
        if (task.id > 0)
            return task;
        return std::nullopt;
    });
    std::optional<CachedCollectionDecoded<Task>> copy = co_await std::move(read);
    TaskWorkspace workspace;
    workspace.fromCache = true;
    // With no device copy the list holds just the pending creations, `fromCache` is still true and
    // `cachedAt` stays empty.
    std::vector<Task> tasks = copy ? std::move(copy->items) : std::vector<Task>{};
    workspace.tasks = merged(co_await std::move(pending), std::move(tasks));
    // Pending tasks have no step name, so their presence in the merged list adds no column.
    workspace.steps = fallbackSteps(workspace.tasks);
    if (copy)
        workspace.cachedAt = copy->savedAt;
    co_return workspace;
}

QCoro::Task<std::vector<Task>> TasksRepository::list(SessionData session) const
{
    // Uses the full load, so listing also refreshes the device copy and falls back on it when
    // offline.
    auto load = workspace(std::move(session));
    TaskWorkspace loaded = co_await std::move(load);
    co_return std::move(loaded.tasks);
}

QCoro::Task<std::vector<Task>> TasksRepository::pendingTasks(SessionData session) const
{
    auto entries = m_outbox->list(std::move(session));
    std::vector<Task> pending;
    for (const PendingMutation &entry : co_await std::move(entries)) {
        // Other queued mutations, note creations among them, fail this test by route or method.
        if (entry.method != QLatin1String("POST") || entry.route != createRoute())
            continue;
        // The title and priority defaults are those of `Task::fromJson`. The description is taken
        // as queued, without `taskPlainText`, so a typed "<b>" stays visible while the task waits.
        pending.push_back(Task::pending(json::optionalTextOf(entry.body, "title").value_or(QStringLiteral("Tarea sin título")),
                                        json::textOf(entry.body, "description"),
                                        json::optionalTextOf(entry.body, "priority").value_or(QStringLiteral("media")),
                                        entry.localState()));
    }
    co_return pending;
}

// Derives columns from the step names, in the order in which the tasks first mention them. Tasks
// on "Nueva", "En curso" and "Nueva" again give -1 "Nueva" and -2 "En curso". These ids depend on
// that order, so they may differ from one load to the next.
std::vector<TaskFlowStep> TasksRepository::fallbackSteps(const std::vector<Task> &tasks)
{
    std::vector<TaskFlowStep> steps;
    for (const Task &task : tasks) {
        // Trimmed before the comparison, so " Nueva" and "Nueva" share a column; a missing or
        // blank name adds none.
        const QString name = task.stepName.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const bool known = std::any_of(steps.begin(), steps.end(), [&](const TaskFlowStep &s) { return s.name == name; });
        // The size is cast to a signed type before the minus; negating the unsigned value would
        // wrap around.
        if (!known)
            steps.push_back({-qint64(steps.size() + 1), name});
    }
    return steps;
}

Json TasksRepository::body(const TaskDraft &draft, std::optional<qint64> clientId, std::optional<qint64> prospectId)
{
    Json ids = Json::array();
    for (const qint64 id : draft.assigneeIds)
        ids.push_back(id);
    // An unset date is sent as an empty text under its key, not left out.
    Json body = {{"title", json::ss(draft.title)},
                 {"description", json::ss(draft.description)},
                 {"priority", json::ss(draft.priority)},
                 {"start_at", json::ss(draft.startAt ? IsoDateTime::write(*draft.startAt) : QString())},
                 {"due_at", json::ss(draft.dueAt ? IsoDateTime::write(*draft.dueAt) : QString())},
                 {"assignee_ids", ids}};
    // Ids of 0 or below are treated as not given, and the key is omitted.
    if (clientId && *clientId > 0)
        body["client_id"] = *clientId;
    if (prospectId && *prospectId > 0)
        body["prospect_id"] = *prospectId;
    return body;
}

QCoro::Task<Task> TasksRepository::create(SessionData session, TaskDraft draft,
                                          std::optional<qint64> clientId, std::optional<qint64> prospectId,
                                          QString operationId) const
{
    const Json sent = body(draft, clientId, prospectId);
    // Known before the attempt: a queued replay must carry the same id, in case the server did
    // commit the creation that timed out here.
    if (operationId.isEmpty())
        operationId = CrmApi::newClientOperationId();
    try {
        auto request = CrmApi::requestJson(session, QStringLiteral("POST"), createRoute(), sent, operationId);
        const Json answer = co_await std::move(request);
        const Json *data = json::member(answer, "data");
        // The server did answer, so this failure is not transient: the handler below rethrows it
        // and the creation is not queued.
        if (!data || !data->is_object())
            throw CrmApiException(QStringLiteral("El CRM no devolvió la tarea creada."),
                                  CrmApiErrorKind::invalidResponse);
        co_return Task::fromJson(*data);
    } catch (const CrmApiException &failure) {
        if (!isTransient(failure))
            throw;
    }
    // Reached only after a transient failure, because success has already returned and other
    // failures were rethrown.
    auto enqueue = m_outbox->enqueue(session, sent, createRoute(), operationId);
    const PendingMutation entry = co_await std::move(enqueue);
    // The draft's dates and assignees are in the queued body but not on the task returned here.
    co_return Task::pending(draft.title, draft.description, draft.priority, entry.localState());
}

// The returned task is a blend: title, description, priority and dates come from the answer, while
// status, step, labels and assignees are taken from `task`, whatever the answer says about them.
// The blend is made as JSON and read by `Task::fromJson`, so the usual defaults and markup removal
// apply.
QCoro::Task<Task> TasksRepository::update(SessionData session, Task task, TaskDraft draft) const
{
    auto request = CrmApi::requestJson(session, QStringLiteral("PUT"), taskPath(task), body(draft));
    const Json answer = co_await std::move(request);
    Json copy = dataObject(answer);
    copy["status"] = json::ss(task.status);
    // A null is read back as no step, so a task without one stays without one even if the answer
    // names a step.
    copy["step_id"] = task.stepId ? Json(*task.stepId) : Json();
    copy["step_name"] = task.stepName ? Json(json::ss(*task.stepName)) : Json();
    Json labels = Json::array();
    for (const TaskLabel &label : task.labels)
        labels.push_back({{"name", json::ss(label.name)}, {"color", json::ss(label.color)}});
    copy["labels"] = labels;
    Json assignees = Json::array();
    for (const TaskAssignee &assignee : task.assignees)
        assignees.push_back({{"id", assignee.id}, {"name", json::ss(assignee.name)}});
    copy["assignees"] = assignees;
    co_return Task::fromJson(copy);
}

// The answer's content is not used and no task comes back; a caller that shows the task must
// change its status or reload.
QCoro::Task<> TasksRepository::complete(SessionData session, Task task) const
{
    const QString path = taskPath(task) + QStringLiteral("/complete");
    auto request = CrmApi::requestJson(session, QStringLiteral("POST"), path, std::nullopt);
    co_await std::move(request);
}

QCoro::Task<Task> TasksRepository::moveToStep(SessionData session, Task task, TaskFlowStep step) const
{
    const QString path = taskPath(task) + QStringLiteral("/step");
    auto request = CrmApi::requestJson(session, QStringLiteral("PATCH"), path, Json{{"step_id", step.id}});
    const Json answer = co_await std::move(request);
    const Json data = dataObject(answer);
    // The answer has priority, and gaps are filled from what is known here. If it holds no "data",
    // moving a task to step 3 "En curso" returns it with its old status, step id 3 and that name.
    const QString status = json::optionalTextOf(data, "status").value_or(task.status);
    const qint64 newStepId = json::integerOf(data, "step_id", step.id);
    const QString stepName = json::optionalTextOf(data, "step_name").value_or(step.name);
    co_return task.copyWith(status, newStepId, stepName);
}

/*
 * Runs the tasks section: it loads the workspace, lays it out as list, kanban and plan rows, and
 * carries out what the user does to a task. Data goes one way: m_load holds the workspace, rebuild
 * drops the cached rows, and relayout filters, sorts and fills the models. Completing, moving and
 * creating wait for the server or the sheet, let a running load settle, then patch a copy of the
 * workspace and put it back with replaceWorkspace. Coroutines hold a QPointer to the section and
 * test it after waiting, since the section can be destroyed meanwhile.
 */
#include "tasks_tab.h"
#include "qml_pages/vantelia_tasks.h"

#include "core/presentation/choice_option.h"
#include "core/presentation/next_signal.h"
#include "core/services/mutation_outbox.h"
#include "core/theme/status_colors.h"
#include "task_sheets.h"

#include <QPointer>

#include <algorithm>

using namespace task_visuals;

namespace {

// Coroutines take their values as parameters: a lambda's captures would be gone once the
// lambda that started the coroutine is.
QCoro::Task<> storeSettings(std::shared_ptr<Preferences> preferences, QString key, QString text)
{
    try {
        co_await preferences->setString(std::move(key), std::move(text));
    } catch (...) {
        // A setting that cannot be kept is only forgotten.
    }
}

// The detail sheet's completion. The shell may rebuild the section while the sheet stays open
// (an outbox replay): the request still goes, and true says it went through.
QCoro::Task<bool> completeThrough(QPointer<TasksTab> tab, TasksRepository repository, SessionData session,
                                  Task task)
{
    // While the section lives, its own complete does the work, so the card, the messages and the
    // guard against a second request all apply.
    if (tab) {
        auto completion = tab->complete(std::move(task));
        co_return co_await std::move(completion);
    }
    // With the section gone there is no list to update, so the request runs on the copies handed
    // in and a failure is told only through the result.
    try {
        auto request = repository.complete(std::move(session), std::move(task));
        co_await std::move(request);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<> completeQuietly(QPointer<TasksTab> tab, Task task)
{
    if (!tab)
        co_return;
    // The result is dropped because complete already shows the failure message itself.
    auto completion = tab->complete(std::move(task));
    co_await std::move(completion);
}

// Ends once the section's current load has settled; false when the section went first.
QCoro::Task<bool> workspaceSettled(QPointer<TasksTab> tab)
{
    // One signal does not prove that the load is over: workspaceChanged is also emitted when a
    // load starts and after each relayout, such as a filter change. Hence the loop, which also
    // tests the pointer again after each wait.
    while (tab && tab->snapshot().waiting) {
        auto next = nextSignal(tab, &TasksTab::workspaceChanged);
        co_await std::move(next);
    }
    co_return !tab.isNull();
}

} // namespace

// --- rows

const RowRoles<TaskRow> &TaskRow::roles()
{
    // Ids go out as text because a JavaScript number holds integers exactly only up to 2^53;
    // visibleTask and columnStep turn them back into numbers.
    static const RowRoles<TaskRow> table{
        fieldRole("visibleIndex", &TaskRow::visibleIndex),
        {"taskId", [](const TaskRow &row) { return QVariant(QString::number(row.task->id)); }},
        {"title", [](const TaskRow &row) { return QVariant(row.task->title); }},
        {"done", [](const TaskRow &row) { return QVariant(row.task->isDone()); }},
        {"pending", [](const TaskRow &row) { return QVariant(row.task->isPending()); }},
        fieldRole("barColor", &TaskRow::barColor),
        fieldRole("statusLabel", &TaskRow::statusLabel),
        fieldRole("statusColor", &TaskRow::statusColor),
        fieldRole("priorityLabel", &TaskRow::priorityLabel),
        fieldRole("priorityColor", &TaskRow::priorityColor),
        fieldRole("hasDue", &TaskRow::hasDue),
        fieldRole("dueLabel", &TaskRow::dueLabel),
        fieldRole("dueColor", &TaskRow::dueColor),
        fieldRole("labels", &TaskRow::labels),
        fieldRole("firstLabels", &TaskRow::firstLabels),
        fieldRole("assigneesText", &TaskRow::assigneesText),
        fieldRole("completing", &TaskRow::completing),
        fieldRole("completable", &TaskRow::completable),
        fieldRole("draggable", &TaskRow::draggable),
        fieldRole("planProgress", &TaskRow::planProgress),
        fieldRole("planColor", &TaskRow::planColor),
        fieldRole("planPill", &TaskRow::planPill),
        fieldRole("planText", &TaskRow::planText),
    };
    return table;
}

const RowRoles<KanbanColumnRow> &KanbanColumnRow::roles()
{
    // The cards role hands over a whole model, so a column's cards can change without the column
    // row being a different one.
    static const RowRoles<KanbanColumnRow> table{
        {"stepId", [](const KanbanColumnRow &row) { return QVariant(QString::number(row.step.id)); }},
        {"name", [](const KanbanColumnRow &row) { return QVariant(row.step.name); }},
        fieldRole("count", &KanbanColumnRow::count),
        {"cards", [](const KanbanColumnRow &row) { return QVariant::fromValue(row.cards); }},
    };
    return table;
}

// --- TasksTab

TasksTab::TasksTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_repository(m_context.secureStorage, m_context.clock), m_screenTasks(new ScreenTasks(this)),
      m_tasks(new TaskListModel(this)), m_columns(new KanbanColumnListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    if (m_link) {
        // Rights follow the shell live (offline mode takes completion away).
        connect(m_link, &SectionLink::argumentsChanged, this, [this] {
            // completable and draggable are worked out from the rights when a row is built, so the
            // cached rows are stale after this and must be built again.
            Q_EMIT rightsChanged();
            rebuild();
        });
    }
    // Both run side by side and may finish in either order. Each ends by laying out from the
    // members as they then stand, so stored settings apply whether they arrive before or after the
    // tasks.
    m_screenTasks->launch([this] { return reload(); });
    m_screenTasks->launch([this] { return readSettings(); });
}

TasksTab::~TasksTab() = default;

QUrl TasksTab::pageSource()
{
    return qml_pages::tasks::TasksTabPage();
}

QString TasksTab::settingsKey(const SessionData &session)
{
    // The server address and the e-mail are both part of the key, so accounts on one device keep
    // separate settings.
    return QStringLiteral("tasks_view_v1_") + MutationOutbox::identityText({session.crmUrl, session.email});
}

TasksTabLabels TasksTab::labels()
{
    TasksTabLabels labels;
    labels.green = status_colors::green();
    labels.blue = status_colors::blue();
    return labels;
}

QVariant TasksTab::cachedAt() const
{
    if (!m_load.value() || !m_load.value()->cachedAt)
        return {};
    return *m_load.value()->cachedAt;
}

QVariantList TasksTab::filterOptions() const
{
    QList<ChoiceOption> options;
    const QDate day = today();
    // Counts go over the whole workspace with the same test the list uses, so a number matches the
    // rows its filter will show. They are not meant to add up: three open tasks, one of them due
    // today and one overdue, give 3, 1 and 1.
    for (Filter filter : {Filter::pending, Filter::today, Filter::overdue, Filter::completed}) {
        qsizetype count = 0;
        if (m_load.value()) {
            for (const Task &task : m_load.value()->tasks)
                count += matches(task, filter, day);
        }
        options.append({filterName(filter), filterLabel(filter) + QLatin1Char(' ') + QString::number(count), {}});
    }
    return choiceOptionList(options);
}

QVariantList TasksTab::sortOptions()
{
    return choiceOptionList({{QStringLiteral("dueDate"), QStringLiteral("Vencimiento primero"), {}},
                             {QStringLiteral("priority"), QStringLiteral("Prioridad primero"), {}}});
}

QVariantList TasksTab::viewOptions()
{
    return choiceOptionList({{QStringLiteral("list"), QStringLiteral("Lista"), QStringLiteral("view_list")},
                             {QStringLiteral("kanban"), QStringLiteral("Kanban"), QStringLiteral("view_kanban")},
                             {QStringLiteral("plan"), QStringLiteral("Plan"), QStringLiteral("timeline")}});
}

QString TasksTab::emptyTitle() const
{
    return m_filter == Filter::pending ? QStringLiteral("No hay tareas pendientes")
                                       : QStringLiteral("No hay tareas en este filtro");
}

bool TasksTab::canCreate() const
{
    // Without a link there is nobody to grant the right, so the answer is no; canComplete follows
    // the same rule.
    return m_link && m_link->flag(QStringLiteral("canCreate"));
}

bool TasksTab::canComplete() const
{
    return m_link && m_link->flag(QStringLiteral("canComplete"));
}

QDate TasksTab::today() const
{
    // The day comes from the context's clock, in local time, and is the one used for filters,
    // counts and due pills alike.
    return m_context.clock->now().toLocalTime().date();
}

QCoro::Task<> TasksTab::reload()
{
    const QPointer<TasksTab> self(this);
    // The ticket tells this load from later ones. If retry starts a second load before the first
    // returns, the first finds its ticket outdated and leaves without touching the list.
    const auto ticket = m_load.begin();
    // Sent before the wait so that the page can show that a load is running.
    Q_EMIT workspaceChanged();
    std::optional<TaskWorkspace> loaded;
    try {
        auto load = m_repository.workspace(m_session);
        loaded = co_await std::move(load);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    // The pointer is tested first because m_load is a member and is gone with the section.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded)
        m_load.finish(ticket, std::move(*loaded));
    else
        m_load.fail(ticket, QString());
    rebuild();
}

QCoro::Task<> TasksTab::readSettings()
{
    const QPointer<TasksTab> self(this);
    std::optional<QString> stored;
    try {
        auto read = m_context.preferences->getString(settingsKey(m_session));
        stored = co_await std::move(read);
    } catch (...) {
        co_return; // unreadable settings are as good as none
    }
    // Nothing stored yet leaves the defaults in place.
    if (!self || !stored)
        co_return;
    const std::optional<Json> value = json::parse(*stored);
    if (!value || !value->is_object())
        co_return;
    // Each setting on its own: a bad one leaves the rest.
    if (const Json *filter = json::member(*value, "filter")) {
        const std::optional<Filter> named = filter->is_string() ? filterNamed(json::text(*filter)) : std::nullopt;
        if (!named)
            co_return;
        m_filter = *named;
    }
    if (const Json *sort = json::member(*value, "sort")) {
        if (const std::optional<Sort> named = sort->is_string() ? sortNamed(json::text(*sort)) : std::nullopt)
            m_sort = *named;
    }
    Q_EMIT settingsChanged();
    rebuild();
}

void TasksTab::writeSettings()
{
    // Holds the names that filterNamed and sortNamed read back, for example "today" and
    // "priority". The view is not kept, so it is not restored with them.
    const Json value{{"filter", json::ss(filterName(m_filter))}, {"sort", json::ss(sortName(m_sort))}};
    std::shared_ptr<Preferences> preferences = m_context.preferences;
    const QString key = settingsKey(m_session);
    const QString text = json::dump(value);
    m_screenTasks->launch([preferences, key, text] { return storeSettings(preferences, key, text); });
}

void TasksTab::retry()
{
    m_screenTasks->launch([this] { return reload(); });
}

void TasksTab::setFilter(const QString &name)
{
    // An unknown name changes nothing, neither on the page nor in the stored settings.
    const std::optional<Filter> filter = filterNamed(name);
    if (!filter)
        return;
    m_filter = *filter;
    Q_EMIT settingsChanged();
    // A relayout is enough because no cached row depends on the filter or the sort, only its
    // position does.
    relayout();
    writeSettings();
}

void TasksTab::setSort(const QString &name)
{
    const std::optional<Sort> sort = sortNamed(name);
    if (!sort)
        return;
    m_sort = *sort;
    Q_EMIT settingsChanged();
    relayout();
    writeSettings();
}

void TasksTab::setView(const QString &name)
{
    if (name != QLatin1String("list") && name != QLatin1String("kanban") && name != QLatin1String("plan"))
        return;
    m_view = name;
    Q_EMIT settingsChanged();
    rebuild(); // the plan's "now" is taken again
}

TaskRow TasksTab::rowFor(const Task &task, int index, QDate day, const QDateTime &now) const
{
    TaskRow row;
    // The row holds its own copy of the task behind a shared pointer, so copies of the row in the
    // cache, the list and a column share one task and stay valid when the workspace is replaced.
    row.task = std::make_shared<const Task>(task);
    row.visibleIndex = index;
    row.barColor = cardColor(task, day);
    const Tone status = statusTone(task);
    row.statusLabel = status.text;
    row.statusColor = status.color;
    row.priorityLabel = taskPriorityLabel(task.priority);
    row.priorityColor = priorityColor(task.priority);
    row.hasDue = task.dueAt.has_value();
    if (task.dueAt) {
        const Tone due = dueTone(task.dueAt->date(), day);
        row.dueLabel = due.text;
        row.dueColor = due.color;
    }
    QStringList names;
    for (const TaskAssignee &assignee : task.assignees)
        names << assignee.name;
    row.assigneesText = names.join(QStringLiteral(", "));
    for (const TaskLabel &label : task.labels) {
        // Shared between the tasks that carry the same label: a list has few distinct ones.
        QVariantMap &pill = m_labelPills[label.name + QChar(0) + label.color];
        if (pill.isEmpty())
            pill = {{QStringLiteral("name"), label.name}, {QStringLiteral("color"), labelColor(label.color)}};
        row.labels.append(pill);
        if (row.firstLabels.size() < 2)
            row.firstLabels.append(pill);
    }
    // Only positive ids are looked up, since pending creations have no server id that would tell
    // one from another.
    row.completing = task.id > 0 && m_completing.contains(task.id);
    row.completable = canComplete() && !task.isDone() && !task.isPending() && !row.completing;
    // Unlike completion, dragging is open to tasks already done: only pending ones are held back.
    row.draggable = canComplete() && !task.isPending();
    // Only the plan shows these, and switching views works every row out again.
    if (m_view == QLatin1String("plan")) {
        const PlanFigures plan = planFigures(task, now);
        row.planProgress = plan.progress;
        row.planColor = plan.color;
        row.planPill = plan.pill;
        row.planText = plan.text;
    }
    return row;
}

std::vector<TaskFlowStep> TasksTab::columnSteps() const
{
    if (m_load.value() && !m_load.value()->steps.empty())
        return m_load.value()->steps;
    // Before the first load, or in a workspace without steps, a single column stands in. Its id 0
    // makes columnHolds accept every task, so the kanban still shows the whole filtered list.
    return {{0, QStringLiteral("Sin etapa")}};
}

bool TasksTab::columnHolds(const TaskFlowStep &column, const Task &task) const
{
    if (column.id == 0)
        return true;
    // Columns of the device copy have no server id: they gather by the step's name.
    if (column.id < 0)
        return task.stepName.value_or(QString()).trimmed() == column.name;
    return task.stepId == column.id;
}

void TasksTab::rebuild()
{
    // To be called whenever something rowFor reads has changed: the tasks, the rights, the set
    // being completed or the view. Calling relayout alone would then show old rows.
    ++m_revision;
    m_labelPills.clear();
    // One empty slot per task, at the task's position in the workspace. relayout indexes it
    // without a check, so the sizes must match whenever m_load gets a new value.
    m_rowCache.assign(m_load.value() ? m_load.value()->tasks.size() : 0, std::nullopt);
    relayout();
}

void TasksTab::relayout()
{
    const QDate day = today();
    // In UTC: measuring every task's minutes against a local "now" would convert it each time.
    const QDateTime now = m_context.clock->now().toUTC();
    const std::vector<Task> noTasks;
    const std::vector<Task> &all = m_load.value() ? m_load.value()->tasks : noTasks;
    const std::vector<int> order = visibleOrder(all, m_filter, m_sort, day);
    m_visible.clear();
    m_visible.reserve(order.size());
    std::vector<TaskRow> rows;
    rows.reserve(order.size());
    for (int i = 0; i < int(order.size()); ++i) {
        const size_t at = size_t(order[size_t(i)]);
        // Rows are built when first shown and then reused: going from pending to completed builds
        // the completed rows, and going back builds none.
        std::optional<TaskRow> &cached = m_rowCache[at];
        if (!cached) {
            // The index 0 is only a filler. The position depends on the filter and sort, so it is
            // set on the copy below and not in the cache.
            cached = rowFor(all[at], 0, day, now);
            // The stamp stays with the cached row, so a row reused by a later relayout carries the
            // same revision and one built after a rebuild carries a higher one.
            cached->revision = m_revision;
        }
        m_visible.push_back(all[at]);
        rows.push_back(*cached);
        rows.back().visibleIndex = i;
    }

    const std::vector<TaskFlowStep> steps = columnSteps();
    // Column models are only added, so a column position keeps its model between layouts. When
    // five steps become three, the last two models stay but no column refers to them.
    while (m_columnCards.size() < steps.size())
        m_columnCards.push_back(new TaskListModel(this));
    std::vector<KanbanColumnRow> columns;
    for (size_t c = 0; c < steps.size(); ++c) {
        std::vector<TaskRow> cards;
        // Cards are picked from the rows already filtered and sorted, so each column follows the
        // same filter and order as the list.
        for (const TaskRow &row : rows) {
            if (columnHolds(steps[c], *row.task))
                cards.push_back(row);
        }
        // The count has to be read here, before the cards are moved into the model.
        columns.push_back({steps[c], int(cards.size()), m_columnCards[c]});
        m_columnCards[c]->setRows(std::move(cards));
    }
    // Moved away only now, because the loop above reads the rows once for each column.
    m_tasks->setRows(std::move(rows));
    m_columns->setRows(std::move(columns));
    Q_EMIT workspaceChanged();
}

void TasksTab::replaceWorkspace(TaskWorkspace workspace)
{
    // Starting a new ticket makes that of a running load outdated, and its result would be
    // dropped. Callers that patch the workspace therefore wait for workspaceSettled first.
    const auto ticket = m_load.begin();
    m_load.finish(ticket, std::move(workspace));
    rebuild();
}

void TasksTab::showFailure(const QString &message)
{
    if (m_context.messenger)
        m_context.messenger->showMessage(message);
}

QCoro::Task<bool> TasksTab::complete(Task task)
{
    // A second request for the same task while the first runs, from the card or the sheet, is
    // turned down with false.
    if (m_completing.contains(task.id))
        co_return false;
    const QPointer<TasksTab> self(this);
    m_completing.insert(task.id);
    // Shows the card as busy at once and takes its completion away until the answer is in.
    rebuild();
    QString failure;
    try {
        auto request = m_repository.complete(m_session, task);
        co_await std::move(request);
    } catch (const std::exception &error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Error desconocido");
    }
    // The sheet may still be waiting for the answer, so the outcome is returned even though there
    // is nothing left to update.
    if (!self)
        co_return failure.isEmpty();
    if (!failure.isEmpty()) {
        m_completing.remove(task.id);
        rebuild();
        showFailure(failure);
        co_return false;
    }
    // A reload that runs meanwhile may still show the task open: the change goes on top of it.
    auto settled = workspaceSettled(self);
    // True although the section is gone: the request itself went through before this wait.
    if (!co_await std::move(settled))
        co_return true;
    // The mark is lifted only after the load has settled; lifted earlier, a card still shown as
    // open could be completed again.
    m_completing.remove(task.id);
    if (m_load.value()) {
        TaskWorkspace changed = *m_load.value();
        for (Task &shown : changed.tasks) {
            // The loaded copy gets the done status locally, which moves the card to the completed
            // filter without another load.
            if (shown.id == task.id)
                shown = shown.copyWith(QStringLiteral("realizada"));
        }
        replaceWorkspace(std::move(changed));
    } else {
        rebuild();
    }
    if (m_context.messenger) {
        // The bar on screen is taken down first so the new message does not wait behind it when
        // several tasks are completed in a row.
        m_context.messenger->hideCurrentSnackBar();
        SnackBar done;
        done.text = QStringLiteral("Tarea completada: ") + task.title;
        done.icon = QStringLiteral("check_circle");
        done.backgroundColor = status_colors::green();
        done.foregroundColor = QColor(Qt::white);
        m_context.messenger->showSnackBar(std::move(done));
    }
    co_return true;
}

void TasksTab::completeAt(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= int(m_visible.size()))
        return;
    // Copied, because complete rebuilds the list at once and m_visible is refilled while the task
    // is still needed.
    const Task task = m_visible[size_t(visibleIndex)];
    if (!canComplete() || task.isDone() || task.isPending())
        return;
    const QPointer<TasksTab> self(this);
    m_screenTasks->launch([self, task] { return completeQuietly(self, task); });
}

QCoro::Task<> TasksTab::move(Task task, TaskFlowStep step)
{
    // Dropping a card on the column it is already in sends no request.
    if (task.isPending() || task.stepId == step.id)
        co_return;
    const QPointer<TasksTab> self(this);
    std::optional<Task> moved;
    QString failure;
    try {
        auto request = m_repository.moveToStep(m_session, task, step);
        moved = co_await std::move(request);
    } catch (const std::exception &error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Error desconocido");
    }
    if (!self)
        co_return;
    // The card has not been moved yet at this point, so a failure needs no undoing, only the
    // message.
    if (!moved) {
        showFailure(failure);
        co_return;
    }
    auto settled = workspaceSettled(self);
    if (!co_await std::move(settled) || !m_load.value())
        co_return;
    TaskWorkspace changed = *m_load.value();
    for (Task &shown : changed.tasks) {
        // The server's answer replaces the shown task whole. One that has become pending meanwhile
        // is kept, so its local state is not overwritten.
        if (shown.id == task.id && !shown.isPending())
            shown = *moved;
    }
    replaceWorkspace(std::move(changed));
}

const Task *TasksTab::visibleTask(const QString &taskId) const
{
    bool valid = false;
    const qint64 id = taskId.toLongLong(&valid);
    if (!valid)
        return nullptr;
    // Pending creations share no server id and are never dragged.
    const auto found = std::find_if(m_visible.begin(), m_visible.end(),
                                    [id](const Task &task) { return task.id == id && !task.isPending(); });
    // The pointer leads into m_visible and holds only until the next relayout; copy the task
    // before any wait.
    return found == m_visible.end() ? nullptr : &*found;
}

std::optional<TaskFlowStep> TasksTab::columnStep(const QString &stepId) const
{
    bool valid = false;
    const qint64 id = stepId.toLongLong(&valid);
    if (!valid)
        return std::nullopt;
    // Searches the columns as they are now and returns a copy, since the list of steps lives only
    // as long as this loop.
    for (const TaskFlowStep &step : columnSteps()) {
        if (step.id == id)
            return step;
    }
    return std::nullopt;
}

bool TasksTab::accepts(const QString &stepId, const QString &taskId) const
{
    const std::optional<TaskFlowStep> step = columnStep(stepId);
    const Task *task = visibleTask(taskId);
    if (!step || !task)
        return false;
    // A column of the device copy has no id the server knows: it takes no drop.
    return canComplete() && step->id >= 0 && task->stepId != step->id;
}

void TasksTab::dropOn(const QString &stepId, const QString &taskId)
{
    if (!accepts(stepId, taskId))
        return;
    // accepts has just found both the task and the step, so neither lookup can come back empty
    // here. Both are copied because the move goes on after the layout has changed.
    const Task task = *visibleTask(taskId);
    const TaskFlowStep step = *columnStep(stepId);
    m_screenTasks->launch([this, task, step] { return move(task, step); });
}

QCoro::Task<> TasksTab::create()
{
    if (!m_context.sheets)
        co_return;
    const QPointer<TasksTab> self(this);
    auto shown = m_context.sheets->show<Task>(
        TaskCreateSheet::request(m_context, m_session, std::nullopt, std::nullopt));
    const std::optional<Task> created = co_await std::move(shown);
    // Empty when the sheet was closed without creating a task.
    if (!self || !created)
        co_return;
    // A reload that runs meanwhile is waited for, not thrown away.
    auto settled = workspaceSettled(self);
    if (!co_await std::move(settled) || !m_load.value())
        co_return;
    TaskWorkspace changed = *m_load.value();
    // At the front, the new task comes first among those with equal sort keys, because the sort is
    // stable. Filter and sort still apply, so it need not be the first card shown.
    changed.tasks.insert(changed.tasks.begin(), *created);
    replaceWorkspace(std::move(changed));
}

void TasksTab::startCreation()
{
    if (canCreate())
        m_screenTasks->launch([this] { return create(); });
}

QCoro::Task<> TasksTab::open(Task task)
{
    if (!m_context.sheets)
        co_return;
    const QPointer<TasksTab> self(this);
    // The right to complete is passed as it stands when the sheet opens. The callback holds a
    // guarded pointer and its own copies instead of this, so it still works if the section is
    // destroyed under the open sheet.
    auto *sheet = new TaskDetailSheet(m_context, m_session, task, canComplete(),
                                      [self, repository = m_repository, session = m_session](Task completed) {
                                          return completeThrough(self, repository, session, std::move(completed));
                                      });
    auto shown = m_context.sheets->show<bool>({TaskDetailSheet::source(), sheet});
    const std::optional<bool> changed = co_await std::move(shown);
    // Only a sheet that reports a change costs a new load; closing it without one leaves the list
    // as it is.
    if (!self || !changed || !*changed)
        co_return;
    auto again = reload();
    co_await std::move(again);
}

void TasksTab::openAt(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= int(m_visible.size()))
        return;
    // The page's index is valid only for the current layout, so the task is copied out before the
    // sheet opens and later changes of filter do not affect it.
    const Task task = m_visible[size_t(visibleIndex)];
    m_screenTasks->launch([this, task] { return open(task); });
}

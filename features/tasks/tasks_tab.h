#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "task_visuals.h"
#include "core/domain/tasks_repository.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

/// One visible task as the list, the kanban and the plan draw it.
struct TaskRow
{
    /// Shared: the same task stands in the list, its column and the cache of worked-out rows.
    std::shared_ptr<const Task> task = std::make_shared<const Task>();
    /// Its place among the visible tasks: what a tap or a drop hands back.
    int visibleIndex = 0;
    QColor barColor;
    QString statusLabel;
    QColor statusColor;
    QString priorityLabel;
    QColor priorityColor;
    bool hasDue = false;
    QString dueLabel;
    QColor dueColor;
    /// { name, color } per label, and the first two for the kanban card.
    QVariantList labels;
    QVariantList firstLabels;
    QString assigneesText;
    bool completing = false;
    /// The completion button reacts.
    bool completable = false;
    bool draggable = false;
    double planProgress = 0;
    QColor planColor;
    QString planPill;
    QString planText;
    /// Which working-out of the task this is: rows of one working-out are equal as long as they
    /// stand at the same place, without comparing every field of thousands of rows.
    quint64 revision = 0;

    [[nodiscard]] qint64 key() const { return task->id; }
    static const RowRoles<TaskRow> &roles();
    bool operator==(const TaskRow &other) const
    {
        return revision == other.revision && visibleIndex == other.visibleIndex && task->id == other.task->id;
    }
};

/// Visible tasks. Roles: `visibleIndex`, `taskId` (as text), `title`, `done`, `pending`, `barColor`, `statusLabel`,
/// `statusColor`, `priorityLabel`, `priorityColor`, `hasDue`, `dueLabel`, `dueColor`, `labels`,
/// `firstLabels`, `assigneesText`, `completing`, `completable`, `draggable`, `planProgress`,
/// `planColor`, `planPill`, `planText`.
class TaskListModel : public VANTELIA_ROW_LIST_MODEL(TaskRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the tasks section")

public:
    enum Role {
        VisibleIndexRole = firstRole,
        TaskIdRole,
        TitleRole,
        DoneRole,
        PendingRole,
        BarColorRole,
        StatusLabelRole,
        StatusColorRole,
        PriorityLabelRole,
        PriorityColorRole,
        HasDueRole,
        DueLabelRole,
        DueColorRole,
        LabelsRole,
        FirstLabelsRole,
        AssigneesTextRole,
        CompletingRole,
        CompletableRole,
        DraggableRole,
        PlanProgressRole,
        PlanColorRole,
        PlanPillRole,
        PlanTextRole
    };

    using RowListModel::RowListModel;
};

/// One kanban column: its step and its cards.
struct KanbanColumnRow
{
    TaskFlowStep step;
    int count = 0;
    /// Owned by the section; the same list for the same column index across rebuilds.
    TaskListModel *cards = nullptr;

    [[nodiscard]] qint64 key() const { return step.id; }
    static const RowRoles<KanbanColumnRow> &roles();
    bool operator==(const KanbanColumnRow &) const = default;
};

/// The kanban's columns. Roles: `stepId` (as text), `name`, `count`, `cards`.
class KanbanColumnListModel : public VANTELIA_ROW_LIST_MODEL(KanbanColumnRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the tasks section")

public:
    enum Role { StepIdRole = firstRole, NameRole, CountRole, CardsRole };

    using RowListModel::RowListModel;
};

/// The section's fixed texts and colours.
struct TasksTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(tasksTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)
    Q_PROPERTY(QString sortTooltip MEMBER sortTooltip CONSTANT)
    Q_PROPERTY(QString createLabel MEMBER createLabel CONSTANT)
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor blue MEMBER blue CONSTANT)

public:
    QString title = QStringLiteral("Tareas");
    QString subtitle = QStringLiteral("Organiza prioridades, vencimientos y próximos pasos.");
    QString emptyMessage = QStringLiteral("Cuando haya actividad, aparecerá aquí organizada por prioridad.");
    QString sortTooltip = QStringLiteral("Ordenar tareas");
    QString createLabel = QStringLiteral("Nueva");
    QColor green;
    QColor blue;
};

/// View-model of the staff home's tasks section: one load of the task workspace shown as a
/// filtered, sorted list, a kanban board by flow step or a time plan; completion from the
/// list, creation through the task sheet, a detail sheet per task. The filter and the sort
/// order are remembered per CRM address and user; the view is not.
class TasksTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY workspaceChanged)
    /// The workspace comes from the device copy; `cachedAt` is its save time (or invalid).
    Q_PROPERTY(bool fromCache READ fromCache NOTIFY workspaceChanged)
    Q_PROPERTY(QVariant cachedAt READ cachedAt NOTIFY workspaceChanged)
    /// "pending", "today", "overdue" or "completed".
    Q_PROPERTY(QString filter READ filter NOTIFY settingsChanged)
    /// "dueDate" or "priority".
    Q_PROPERTY(QString sort READ sort NOTIFY settingsChanged)
    /// "list", "kanban" or "plan".
    Q_PROPERTY(QString view READ view NOTIFY settingsChanged)
    /// The filter chips (`ChoiceOption`s) with their counts.
    Q_PROPERTY(QVariantList filterOptions READ filterOptions NOTIFY workspaceChanged)
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)
    Q_PROPERTY(QVariantList viewOptions READ viewOptions CONSTANT)
    Q_PROPERTY(TaskListModel *tasks READ tasks CONSTANT)
    Q_PROPERTY(KanbanColumnListModel *columns READ columns CONSTANT)
    /// No task is visible: the list shows the empty card with `emptyTitle`.
    Q_PROPERTY(bool empty READ empty NOTIFY workspaceChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY settingsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY rightsChanged)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(TasksTabLabels labels READ labels CONSTANT)

public:
    TasksTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~TasksTab() override;

    [[nodiscard]] static QUrl pageSource();
    /// The preferences key of the view settings of a CRM address and user.
    [[nodiscard]] static QString settingsKey(const SessionData &session);

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool fromCache() const { return m_load.value() && m_load.value()->fromCache; }
    [[nodiscard]] QVariant cachedAt() const;
    [[nodiscard]] QString filter() const { return task_visuals::filterName(m_filter); }
    [[nodiscard]] QString sort() const { return task_visuals::sortName(m_sort); }
    [[nodiscard]] QString view() const { return m_view; }
    [[nodiscard]] QVariantList filterOptions() const;
    [[nodiscard]] static QVariantList sortOptions();
    [[nodiscard]] static QVariantList viewOptions();
    [[nodiscard]] TaskListModel *tasks() const { return m_tasks; }
    [[nodiscard]] KanbanColumnListModel *columns() const { return m_columns; }
    [[nodiscard]] bool empty() const { return m_visible.empty(); }
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] bool canComplete() const;
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static TasksTabLabels labels();
    [[nodiscard]] ScreenTasks *screenTasks() const { return m_screenTasks; }
    /// The visible tasks in order.
    [[nodiscard]] const std::vector<Task> &visible() const { return m_visible; }
    [[nodiscard]] const std::optional<TaskWorkspace> &workspace() const { return m_load.value(); }

    /// A fresh load in place of the one shown; ends when it ends.
    QCoro::Task<> reload();
    /// Completes a task; true when it was completed (also when the section went meanwhile). A
    /// second call for a task whose completion runs gives false at once. The change waits for a
    /// reload that runs and then goes on top of its answer.
    QCoro::Task<bool> complete(Task task);
    /// Moves a task to a flow step; a pending task or its own step does nothing. The moved task
    /// waits for a reload that runs, like a completion.
    QCoro::Task<> move(Task task, TaskFlowStep step);
    /// Opens the creation sheet and puts the new task in front of the current workspace (a
    /// reload that runs is waited for).
    QCoro::Task<> create();
    /// Opens the detail sheet; reloads when it reports a change.
    QCoro::Task<> open(Task task);
    /// Ends when the stored view settings were read (they are read once, at the start).
    QCoro::Task<> readSettings();

    Q_INVOKABLE void retry();
    Q_INVOKABLE void setFilter(const QString &name);
    Q_INVOKABLE void setSort(const QString &name);
    Q_INVOKABLE void setView(const QString &name);
    /// The completion button of a visible task.
    Q_INVOKABLE void completeAt(int visibleIndex);
    /// A tapped task.
    Q_INVOKABLE void openAt(int visibleIndex);
    /// "Nueva".
    Q_INVOKABLE void startCreation();
    /// Whether the column of that step would take the visible task of that id dropped on it.
    /// A drag carries both ids, not places: the cards and the columns may move while the card
    /// is held (a move, a completion or a reload ends). Both go as text (the `taskId` and
    /// `stepId` roles): a QML number rounds ids past 2^53.
    Q_INVOKABLE bool accepts(const QString &stepId, const QString &taskId) const;
    /// A drop of the visible task of that id on the column of that step, when it accepts it.
    Q_INVOKABLE void dropOn(const QString &stepId, const QString &taskId);

Q_SIGNALS:
    void workspaceChanged();
    void settingsChanged();
    void rightsChanged();

private:
    /// Works the rows out again (tasks, rights, the day or "now" changed) and lays them out.
    void rebuild();
    /// Lays out the rows worked out before in the filter's and the sort's order.
    void relayout();
    void replaceWorkspace(TaskWorkspace workspace);
    void writeSettings();
    [[nodiscard]] TaskRow rowFor(const Task &task, int index, QDate today, const QDateTime &now) const;
    [[nodiscard]] std::vector<TaskFlowStep> columnSteps() const;
    [[nodiscard]] bool columnHolds(const TaskFlowStep &column, const Task &task) const;
    /// The visible task (not a pending creation) with that id, or null.
    [[nodiscard]] const Task *visibleTask(const QString &taskId) const;
    /// The column's step of that id, or none.
    [[nodiscard]] std::optional<TaskFlowStep> columnStep(const QString &stepId) const;
    [[nodiscard]] QDate today() const;
    void showFailure(const QString &message);

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    TasksRepository m_repository;
    ScreenTasks *m_screenTasks;
    TaskListModel *m_tasks;
    KanbanColumnListModel *m_columns;
    std::vector<TaskListModel *> m_columnCards;
    /// The rows worked out so far, by the task's place in the workspace.
    std::vector<std::optional<TaskRow>> m_rowCache;
    quint64 m_revision = 0;
    mutable QHash<QString, QVariantMap> m_labelPills;
    PullToRefresh *m_refresher;
    PendingLoad<TaskWorkspace> m_load;
    task_visuals::Filter m_filter = task_visuals::Filter::pending;
    task_visuals::Sort m_sort = task_visuals::Sort::dueDate;
    QString m_view = QStringLiteral("list");
    QSet<qint64> m_completing;
    std::vector<Task> m_visible;
};

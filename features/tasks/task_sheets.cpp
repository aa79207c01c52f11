/*
 * Drives two sheets: one creates or edits a task, the other shows a task and offers to edit or
 * complete it. The create sheet copies an edited task into its fields, collects dates and
 * assignees, then builds a draft from them and hands it to the repository. The detail sheet opens
 * the create sheet for an edit and leaves completion to a callback; either success closes it with
 * true. Slow work runs as coroutines launched through `ScreenTasks`, and since a sheet may be
 * destroyed during a wait, each coroutine that resumes into a sheet checks a `QPointer` before
 * touching its members.
 */
#include "task_sheets.h"
#include "qml_pages/vantelia_tasks.h"

#include "core/presentation/date_picker_model.h"
#include "core/presentation/screen_state.h"
#include "core/services/staff_modules_repository.h"

#include <QPointer>

namespace {

// Without padding: 5 March 2024 gives "5/3/2024", where `twoDigitDate` gives "05/03/2024".
QString dayText(const QDateTime &value)
{
    const QDate day = value.date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString twoDigitDate(const QDateTime &value)
{
    return value.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QVariantMap infoRow(const QString &icon, const QString &title, const QString &value)
{
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("title"), title}, {QStringLiteral("value"), value}};
}

// The arguments are taken by value so that they live in the coroutine's frame. Awaiting here,
// instead of returning the inner task, also keeps `members` alive until the list has finished
// loading.
QCoro::Task<std::vector<StaffMember>> loadMembers(std::shared_ptr<SecureStorage> storage,
                                                  std::shared_ptr<Clock> clock, SessionData session)
{
    const StaffMembersRepository members(std::make_shared<CachedCollectionStore>(storage, clock));
    auto list = members.list(std::move(session), QStringLiteral("tasks"));
    co_return co_await std::move(list);
}

} // namespace

// --- TaskCreateSheet

TaskCreateSheet::TaskCreateSheet(AppContext context, SessionData session, std::optional<qint64> clientId,
                                 std::optional<qint64> prospectId, std::optional<Task> task, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_clientId(clientId),
      m_prospectId(prospectId), m_task(std::move(task)), m_repository(m_context.secureStorage, m_context.clock),
      m_tasks(new ScreenTasks(this)), m_title(new FormTextFieldModel(this)),
      m_description(new FormTextFieldModel(this)), m_priority(new FormDropDownModel(this)),
      m_members(new MemberPickerFieldModel(m_context.sheets, QStringLiteral("Responsables"), this))
{
    m_title->setLabel(QStringLiteral("Título"));
    m_description->setLabel(QStringLiteral("Descripcion (opcional)"));
    m_description->setLines(3);
    m_description->setMaxLines(5);
    m_priority->setLabel(QStringLiteral("Prioridad"));
    m_priority->setOptions({{QStringLiteral("baja"), QStringLiteral("Baja"), {}},
                            {QStringLiteral("media"), QStringLiteral("Media"), {}},
                            {QStringLiteral("alta"), QStringLiteral("Alta"), {}}});
    m_priority->setValue(m_task ? m_task->priority : QStringLiteral("media"));
    // An empty choice falls back to "media", so clearing the field can't leave the draft without a
    // priority.
    connect(m_priority, &FormDropDownModel::chosen, this, [this](const QString &value) {
        m_priority->setValue(value.isEmpty() ? QStringLiteral("media") : value);
    });
    if (m_task) {
        m_title->setText(m_task->title);
        m_description->setText(m_task->description);
        m_startAt = m_task->startAt;
        m_dueAt = m_task->dueAt;
        for (const TaskAssignee &assignee : m_task->assignees) {
            // `Task::fromJson` gives an assignee without an id the id 0, which can't be selected;
            // a repeated assignee is taken once.
            if (assignee.id > 0 && !m_selectedIds.contains(assignee.id))
                m_selectedIds.append(assignee.id);
        }
    }
    m_members->setSelectedIds(m_selectedIds);
    // Keeps `m_selectedIds` equal to the picker's choice, since `save()` reads the ids from there
    // and not from the picker.
    connect(m_members, &MemberPickerFieldModel::changed, this, [this](const QList<qint64> &ids) {
        m_selectedIds = ids;
        m_members->setSelectedIds(ids);
    });
    // Copies for the loader, so that it reads its storage, clock and session without going through
    // the sheet.
    const auto storage = m_context.secureStorage;
    const auto clock = m_context.clock;
    const SessionData forMembers = m_session;
    QPointer<MemberPickerFieldModel> members(m_members);
    m_tasks->launch([members, storage, clock, forMembers]() {
        return members->setMembers(loadMembers(storage, clock, forMembers));
    });
}

TaskCreateSheet::~TaskCreateSheet() = default;

QUrl TaskCreateSheet::source()
{
    return qml_pages::tasks::TaskCreateSheetView();
}

ModalRequest TaskCreateSheet::request(const AppContext &context, SessionData session,
                                      std::optional<qint64> clientId, std::optional<qint64> prospectId,
                                      std::optional<Task> task)
{
    return {source(), new TaskCreateSheet(context, std::move(session), clientId, prospectId, std::move(task))};
}

QString TaskCreateSheet::heading() const
{
    return m_task ? QStringLiteral("Editar tarea") : QStringLiteral("Nueva tarea");
}

QString TaskCreateSheet::saveLabel() const
{
    return m_task ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear tarea");
}

QString TaskCreateSheet::startText() const
{
    return m_startAt ? dayText(*m_startAt) : QStringLiteral("Inicio");
}

QString TaskCreateSheet::dueText() const
{
    return m_dueAt ? dayText(*m_dueAt) : QStringLiteral("Vencimiento");
}

QDate TaskCreateSheet::today() const
{
    return m_context.clock->now().toLocalTime().date();
}

QDate TaskCreateSheet::startPickerDay() const
{
    return m_startAt ? m_startAt->date() : today();
}

// Falls back from the due day to the start day, then to today: with a start on 10 March and no due
// day, the picker opens on 10 March.
QDate TaskCreateSheet::duePickerDay() const
{
    if (m_dueAt)
        return m_dueAt->date();
    return m_startAt ? m_startAt->date() : today();
}

// `stateChanged` also announces `errorText`, so `save()` must set or clear `m_error` before
// calling this for the view to read the right message.
void TaskCreateSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_priority->setEnabled(!saving);
    m_members->setEnabled(!saving);
    Q_EMIT stateChanged();
}

// Does nothing during a save, or without a dialog host. A dismissed picker yields no day and keeps
// the previous date.
QCoro::Task<> TaskCreateSheet::pickStartDay()
{
    if (m_saving || !m_context.dialogs)
        co_return;
    const QPointer<TaskCreateSheet> self(this);
    auto picking = pickDate(m_context.dialogs, {startPickerDay(), firstDay(), lastDay(), today()});
    const std::optional<QDate> day = co_await std::move(picking);
    if (!self || !day)
        co_return;
    // Only the day is chosen, so the time becomes local midnight, even when the edited task's
    // start had another hour.
    m_startAt = QDateTime(*day, QTime(0, 0), Qt::LocalTime);
    Q_EMIT datesChanged();
}

QCoro::Task<> TaskCreateSheet::pickDueDay()
{
    if (m_saving || !m_context.dialogs)
        co_return;
    const QPointer<TaskCreateSheet> self(this);
    auto picking = pickDate(m_context.dialogs, {duePickerDay(), firstDay(), lastDay(), today()});
    const std::optional<QDate> day = co_await std::move(picking);
    if (!self || !day)
        co_return;
    m_dueAt = QDateTime(*day, QTime(0, 0), Qt::LocalTime);
    Q_EMIT datesChanged();
}

// A blank title stops the save before anything is sent. Otherwise the draft goes to the repository
// as an update or a creation, and the sheet closes on success or stays open with its fields and an
// error message.
QCoro::Task<> TaskCreateSheet::save()
{
    // A second submit while the first one waits ends here, so a double tap doesn't save twice.
    if (m_saving)
        co_return;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        m_title->setErrorText(QStringLiteral("El título es obligatorio."));
        co_return;
    }
    m_title->setErrorText(QString());
    const QPointer<TaskCreateSheet> self(this);
    m_error.clear();
    setSaving(true);
    // A snapshot of the fields: text typed while the save waits is not part of it.
    TaskDraft draft{title, m_description->text().trimmed(), m_priority->value(), m_startAt, m_dueAt, m_selectedIds};
    std::optional<Task> saved;
    QString failure;
    try {
        if (m_task) {
            auto update = m_repository.update(m_session, *m_task, std::move(draft));
            saved = co_await std::move(update);
        } else {
            // The body must be built before `create` runs, because the lambda moves the draft
            // away. That also makes the lambda good for one call only. Its reference captures stay
            // valid across the wait because `draft` lives in this coroutine's frame.
            const Json body = TasksRepository::body(draft, m_clientId, m_prospectId);
            auto create = m_creation.submit(TasksRepository::createRoute(), body, [&](const QString &id) {
                return m_repository.create(m_session, std::move(draft), m_clientId, m_prospectId, id);
            });
            saved = co_await std::move(create);
        }
    } catch (const std::exception &error) {
        // Kept in a local and not in `m_error`, because the sheet may be gone by now; members are
        // touched only after the check of `self`.
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Error desconocido");
    }
    if (!self)
        co_return;
    if (saved) {
        // Saving ends before the close, and nothing of the sheet is used after it, since closing
        // may end the sheet's life. The result is stored as a `Task`, the type `editTask()` asks
        // for with `show<Task>`.
        setSaving(false);
        if (m_context.sheets)
            m_context.sheets->close(this, std::any(*saved));
        co_return;
    }
    m_error = failure;
    setSaving(false);
}

void TaskCreateSheet::pickStart()
{
    m_tasks->launch([this] { return pickStartDay(); });
}

void TaskCreateSheet::pickDue()
{
    m_tasks->launch([this] { return pickDueDay(); });
}

void TaskCreateSheet::submit()
{
    m_tasks->launch([this] { return save(); });
}

// --- TaskDetailSheet

TaskDetailSheet::TaskDetailSheet(AppContext context, SessionData session, Task task, bool canComplete,
                                 Completion onComplete, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_task(std::move(task)),
      m_canComplete(canComplete), m_onComplete(std::move(onComplete)), m_tasks(new ScreenTasks(this))
{
}

TaskDetailSheet::~TaskDetailSheet() = default;

QUrl TaskDetailSheet::source()
{
    return qml_pages::tasks::TaskDetailSheetView();
}

QString TaskDetailSheet::priorityText() const
{
    return QStringLiteral("Prioridad ") + taskPriorityLabel(m_task.priority);
}

// The rows and their order are fixed; a missing value gets a placeholder text instead of dropping
// its row.
QVariantList TaskDetailSheet::infoRows() const
{
    QStringList names;
    for (const TaskAssignee &assignee : m_task.assignees)
        names << assignee.name;
    // Trimmed so that a step name made of blanks counts as no step.
    const QString step = m_task.stepName.value_or(QString()).trimmed();
    const QString created = m_task.createdAt ? twoDigitDate(*m_task.createdAt) + QStringLiteral(" · ") +
                                                   m_task.createdAt->time().toString(QStringLiteral("HH:mm"))
                                             : QStringLiteral("Sin fecha disponible");
    return {
        infoRow(QStringLiteral("event"), QStringLiteral("Vencimiento"),
                m_task.dueAt ? twoDigitDate(*m_task.dueAt) : QStringLiteral("Sin fecha límite")),
        infoRow(QStringLiteral("play_circle"), QStringLiteral("Inicio"),
                m_task.startAt ? twoDigitDate(*m_task.startAt) : QStringLiteral("Sin fecha de inicio")),
        infoRow(QStringLiteral("schedule"), QStringLiteral("Creada"), created),
        infoRow(QStringLiteral("view_kanban"), QStringLiteral("Etapa"),
                step.isEmpty() ? QStringLiteral("Sin etapa asignada") : step),
        infoRow(QStringLiteral("group"), QStringLiteral("Responsables"),
                names.isEmpty() ? QStringLiteral("Sin responsables asignados") : names.join(QStringLiteral(", "))),
    };
}

QStringList TaskDetailSheet::labelNames() const
{
    QStringList names;
    for (const TaskLabel &label : m_task.labels)
        names << label.name;
    return names;
}

QString TaskDetailSheet::localStateText() const
{
    return m_task.localState && m_context.clock ? m_task.localState->description(*m_context.clock) : QString();
}

// A pending or done task offers no actions, whatever `m_canComplete` says. `editTask()` and
// `completeTask()` test this again, so the rule doesn't depend on the view hiding its buttons.
bool TaskDetailSheet::showsActions() const
{
    return m_canComplete && !m_task.isPending() && !m_task.isDone();
}

// Ends without effect while a completion runs. A dismissed edit returns no task and leaves this
// sheet open; a saved one closes it, as `m_task` still holds the old values.
QCoro::Task<> TaskDetailSheet::editTask()
{
    if (!showsActions() || m_busy || !m_context.sheets)
        co_return;
    const QPointer<TaskDetailSheet> self(this);
    // No client or prospect id is passed: `save()` uses them only for a creation, and here it gets
    // a task to update.
    auto shown = m_context.sheets->show<Task>(
        TaskCreateSheet::request(m_context, m_session, std::nullopt, std::nullopt, m_task));
    const std::optional<Task> edited = co_await std::move(shown);
    if (self && edited && m_context.sheets)
        m_context.sheets->close(this, std::any(true));
}

// Closes the sheet only when the callback reports true. On false or an exception `completed` stays
// false, the sheet remains open and the action can be tried again.
QCoro::Task<> TaskDetailSheet::completeTask()
{
    if (!showsActions() || m_busy || !m_onComplete)
        co_return;
    const QPointer<TaskDetailSheet> self(this);
    // Set before the wait, so a second tap or an edit started meanwhile is turned away by the
    // check of `m_busy`.
    m_busy = true;
    Q_EMIT busyChanged();
    bool completed = false;
    try {
        auto completion = m_onComplete(m_task);
        completed = co_await std::move(completion);
    } catch (...) {
        // The section reports its own failures.
    }
    // Must come before `m_busy` is reset: the callback may outlast the sheet, and then there is no
    // member left to write.
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT busyChanged();
    if (completed && m_context.sheets)
        m_context.sheets->close(this, std::any(true));
}

void TaskDetailSheet::edit()
{
    m_tasks->launch([this] { return editTask(); });
}

void TaskDetailSheet::complete()
{
    m_tasks->launch([this] { return completeTask(); });
}

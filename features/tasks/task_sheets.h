#pragma once

#include "core/domain/tasks_repository.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "core/widgets/member_picker_field.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

/// View-model of the task sheet: a new task (bound to a client or a prospect when their id is
/// above 0) or an edit of one. Closes with the saved `Task`, a pending one when a creation was
/// queued without a connection; with nothing when dismissed.
class TaskCreateSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the tasks section or a contact's profile")
    /// "Nueva tarea" or "Editar tarea".
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(FormTextFieldModel *titleField READ titleField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *descriptionField READ descriptionField CONSTANT)
    Q_PROPERTY(FormDropDownModel *priorityField READ priorityField CONSTANT)
    Q_PROPERTY(MemberPickerFieldModel *members READ members CONSTANT)
    /// "Inicio"/"Vencimiento", or the chosen day as "d/M/yyyy".
    Q_PROPERTY(QString startText READ startText NOTIFY datesChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY datesChanged)
    /// The message of the last failed save; empty when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    /// "Crear tarea" or "Guardar cambios".
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString savingLabel READ savingLabel CONSTANT)

public:
    TaskCreateSheet(AppContext context, SessionData session, std::optional<qint64> clientId = std::nullopt,
                    std::optional<qint64> prospectId = std::nullopt, std::optional<Task> task = std::nullopt,
                    QObject *parent = nullptr);
    ~TaskCreateSheet() override;

    [[nodiscard]] static QUrl source();
    /// The sheet as the sheet host shows it; the host owns the model.
    [[nodiscard]] static ModalRequest request(const AppContext &context, SessionData session,
                                              std::optional<qint64> clientId, std::optional<qint64> prospectId,
                                              std::optional<Task> task = std::nullopt);

    /// The first and last days the pickers offer.
    [[nodiscard]] static QDate firstDay() { return QDate(2020, 1, 1); }
    [[nodiscard]] static QDate lastDay() { return QDate(2100, 1, 1); }

    [[nodiscard]] QString heading() const;
    [[nodiscard]] FormTextFieldModel *titleField() const { return m_title; }
    [[nodiscard]] FormTextFieldModel *descriptionField() const { return m_description; }
    [[nodiscard]] FormDropDownModel *priorityField() const { return m_priority; }
    [[nodiscard]] MemberPickerFieldModel *members() const { return m_members; }
    [[nodiscard]] QString startText() const;
    [[nodiscard]] QString dueText() const;
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString saveLabel() const;
    [[nodiscard]] static QString savingLabel() { return QStringLiteral("Guardando..."); }
    [[nodiscard]] const std::optional<QDateTime> &startAt() const { return m_startAt; }
    [[nodiscard]] const std::optional<QDateTime> &dueAt() const { return m_dueAt; }
    [[nodiscard]] const QList<qint64> &selectedIds() const { return m_selectedIds; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// The day the start or due picker opens on.
    [[nodiscard]] QDate startPickerDay() const;
    [[nodiscard]] QDate duePickerDay() const;

    QCoro::Task<> pickStartDay();
    QCoro::Task<> pickDueDay();
    /// Validates and saves; closes the sheet with the saved task.
    QCoro::Task<> save();

    Q_INVOKABLE void pickStart();
    Q_INVOKABLE void pickDue();
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void datesChanged();
    void stateChanged();

private:
    void setSaving(bool saving);
    [[nodiscard]] QDate today() const;

    AppContext m_context;
    SessionData m_session;
    std::optional<qint64> m_clientId;
    std::optional<qint64> m_prospectId;
    std::optional<Task> m_task;
    TasksRepository m_repository;
    SubmissionOperationId m_creation;
    ScreenTasks *m_tasks;
    FormTextFieldModel *m_title;
    FormTextFieldModel *m_description;
    FormDropDownModel *m_priority;
    MemberPickerFieldModel *m_members;
    std::optional<QDateTime> m_startAt;
    std::optional<QDateTime> m_dueAt;
    QList<qint64> m_selectedIds;
    QString m_error;
    bool m_saving = false;
};

/// View-model of the detail sheet of one task: its chips, dates, step, assignees and labels
/// and, when allowed, "Editar" and "Completar". Closes with true when the task was edited or
/// completed; it is not refreshed while shown.
class TaskDetailSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the tasks section")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(bool done READ done CONSTANT)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT)
    /// "Prioridad " and the priority's label.
    Q_PROPERTY(QString priorityText READ priorityText CONSTANT)
    /// The information card: { icon, title, value } per row.
    Q_PROPERTY(QVariantList infoRows READ infoRows CONSTANT)
    Q_PROPERTY(QStringList labelNames READ labelNames CONSTANT)
    /// A pending creation: the card with its local state.
    Q_PROPERTY(bool pending READ pending CONSTANT)
    Q_PROPERTY(bool needsReview READ needsReview CONSTANT)
    Q_PROPERTY(QString localStateText READ localStateText CONSTANT)
    /// "Editar" and "Completar" are offered.
    Q_PROPERTY(bool showsActions READ showsActions CONSTANT)
    /// The completion runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using Completion = std::function<QCoro::Task<bool>(Task)>;

    TaskDetailSheet(AppContext context, SessionData session, Task task, bool canComplete, Completion onComplete,
                    QObject *parent = nullptr);
    ~TaskDetailSheet() override;

    [[nodiscard]] static QUrl source();

    [[nodiscard]] QString title() const { return m_task.title; }
    [[nodiscard]] QString description() const { return m_task.description.trimmed(); }
    [[nodiscard]] bool done() const { return m_task.isDone(); }
    [[nodiscard]] QString statusLabel() const { return taskStatusLabel(m_task.status, m_task.isDone()); }
    [[nodiscard]] QString priorityText() const;
    [[nodiscard]] QVariantList infoRows() const;
    [[nodiscard]] QStringList labelNames() const;
    [[nodiscard]] bool pending() const { return m_task.isPending(); }
    [[nodiscard]] bool needsReview() const { return m_task.localState && m_task.localState->requiresReview; }
    [[nodiscard]] QString localStateText() const;
    [[nodiscard]] bool showsActions() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    QCoro::Task<> editTask();
    QCoro::Task<> completeTask();

    Q_INVOKABLE void edit();
    Q_INVOKABLE void complete();

Q_SIGNALS:
    void busyChanged();

private:
    AppContext m_context;
    SessionData m_session;
    Task m_task;
    bool m_canComplete;
    Completion m_onComplete;
    ScreenTasks *m_tasks;
    bool m_busy = false;
};

#pragma once

#include "core/models/session_data.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "portal_repository.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

/// View-model of "Nuevo ticket": subject, priority and message, sent as a new ticket. The screen
/// closes with the answer true once the ticket was created; a failure keeps everything typed.
class PortalTicketComposeScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the ticket list")
    /// "Asunto": one line, at most 180 characters.
    Q_PROPERTY(FormTextFieldModel *subject READ subject CONSTANT)
    /// "Prioridad": low, normal, high, urgent; disabled while sending.
    Q_PROPERTY(FormDropDownModel *priority READ priority CONSTANT)
    /// "Describe tu solicitud": several lines, at most 4000 characters.
    Q_PROPERTY(FormTextFieldModel *message READ message CONSTANT)
    /// The ticket is being sent ("Enviando…").
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    PortalTicketComposeScreen(AppContext context, SessionData session, QObject *parent = nullptr);
    ~PortalTicketComposeScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static QString incompleteText() { return QStringLiteral("Indica asunto y mensaje."); }
    static constexpr int subjectLimit = 180;
    static constexpr int messageLimit = 4000;

    [[nodiscard]] FormTextFieldModel *subject() const { return m_subject; }
    [[nodiscard]] FormDropDownModel *priority() const { return m_priority; }
    [[nodiscard]] FormTextFieldModel *message() const { return m_message; }
    /// The chosen priority code ("normal" at the start).
    [[nodiscard]] QString priorityCode() const { return m_priorityCode; }
    [[nodiscard]] bool sending() const { return m_runner->busy(); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Checks and sends the ticket. A failure that is no `CrmApiException` is passed on once
    /// `sending` is clear again.
    QCoro::Task<> submit();

    /// "Crear ticket".
    Q_INVOKABLE void create();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void sendingChanged();

private:
    AppContext m_context;
    SessionData m_session;
    PortalRepository m_repository;
    SubmissionOperationId m_submission;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    FormTextFieldModel *m_subject;
    FormDropDownModel *m_priority;
    FormTextFieldModel *m_message;
    QString m_priorityCode = QStringLiteral("normal");
};

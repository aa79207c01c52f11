#pragma once

#include "core/models/session_data.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_text_field.h"
#include "portal_conversation.h"
#include "portal_repository.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// Reading one ticket's detail as the server sends it.
namespace portal_ticket_detail {
/// "title", or "Ticket" when missing (the list says "Ticket sin asunto" instead).
[[nodiscard]] QString title(const Json &detail);
/// The staff's message: "is_staff_reply" true or the whole number 1, nothing else.
[[nodiscard]] bool isStaffReply(const Json &message);
/// "message_text", else "message", else empty.
[[nodiscard]] QString messageText(const Json &message);
/// The bubbles of the "messages" list; none when it is missing or not a list.
[[nodiscard]] std::vector<PortalMessageRow> messages(const Json &detail);
} // namespace portal_ticket_detail

/// View-model of "Detalle del ticket": the ticket's header, its conversation and, unless it is
/// closed, the reply bar. Every reload shows the spinner in place of all of it.
class PortalTicketDetailScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the ticket list")
    Q_PROPERTY(bool loading READ loading NOTIFY detailChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY detailChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY detailChanged)
    /// The detail's title.
    Q_PROPERTY(QString title READ title NOTIFY detailChanged)
    /// "Estado: … · Prioridad: …".
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY detailChanged)
    Q_PROPERTY(PortalMessageListModel *messages READ messages CONSTANT)
    /// The reply bar shows: loaded, and the status is not "closed".
    Q_PROPERTY(bool canReply READ canReply NOTIFY detailChanged)
    /// "Escribe una respuesta": up to four lines, at most 4000 characters; disabled while replying.
    Q_PROPERTY(FormTextFieldModel *reply READ reply CONSTANT)
    Q_PROPERTY(bool replying READ replying NOTIFY replyingChanged)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalTicketDetailScreen(AppContext context, SessionData session, PortalTicket ticket,
                             QObject *parent = nullptr);
    ~PortalTicketDetailScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static QString loadFailureText() { return QStringLiteral("No se pudo cargar el ticket."); }
    static constexpr int replyLimit = 4000;

    [[nodiscard]] bool loading() const { return m_detail.waiting(); }
    [[nodiscard]] bool failed() const { return !m_detail.waiting() && m_detail.snapshot().failed; }
    [[nodiscard]] QString errorMessage() const { return m_detail.snapshot().failureText; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] PortalMessageListModel *messages() const { return m_messages; }
    [[nodiscard]] bool canReply() const;
    [[nodiscard]] FormTextFieldModel *reply() const { return m_reply; }
    [[nodiscard]] bool replying() const { return m_runner->busy(); }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] qint64 ticketId() const { return m_ticket.id; }

    /// Loads the detail again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    /// Sends the reply typed, then loads the detail again. A failure that is no
    /// `CrmApiException` is passed on once `replying` is clear again.
    QCoro::Task<> sendReply();

    Q_INVOKABLE void refresh();
    /// "Enviar".
    Q_INVOKABLE void send();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void detailChanged();
    void replyingChanged();

private:
    /// The load; the `CrmApiException` message when it failed with one.
    QCoro::Task<std::optional<QString>> load();
    QCoro::Task<std::optional<QString>> replyAndReload(QString text);

    AppContext m_context;
    SessionData m_session;
    PortalTicket m_ticket;
    PortalRepository m_repository;
    SubmissionOperationId m_submission;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    PortalMessageListModel *m_messages;
    FormTextFieldModel *m_reply;
    PullToRefresh *m_refresher;
    PendingLoad<Json> m_detail;
};

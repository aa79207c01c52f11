#pragma once

#include "core/models/session_data.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "portal_conversation.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// Reading the chat topics and their messages as the server sends them.
namespace portal_chat {
/// "title", or "Conversación" when missing.
[[nodiscard]] QString topicTitle(const Json &topic);
/// "last_message_preview", else "channel_name", else empty.
[[nodiscard]] QString topicPreview(const Json &topic);
/// "id" as a whole number; 0 when it is missing or not whole.
[[nodiscard]] qint64 topicId(const Json &topic);
/// The bubbles of a topic's "messages": "actor"."type" "client" is the user's own, "actor"."name"
/// (else "Equipo") the author, "body_text" the text.
[[nodiscard]] std::vector<PortalMessageRow> messages(const Json &detail);
} // namespace portal_chat

/// One topic card of the chat list.
struct PortalChatTopicRow
{
    int index = 0;
    Json topic;

    [[nodiscard]] int key() const { return index; }
    static const RowRoles<PortalChatTopicRow> &roles();
    bool operator==(const PortalChatTopicRow &) const = default;
};

/// The topic cards in the order received. Roles: `title`, `preview`.
class PortalChatTopicListModel : public VANTELIA_ROW_LIST_MODEL(PortalChatTopicRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, PreviewRole };

    using RowListModel::RowListModel;
};

/// View-model of "Conversaciones": the chat topics the staff share with the client. Load
/// failures show the screen's own sentence, whatever the server said.
class PortalChatScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the portal home")
    Q_PROPERTY(bool loading READ loading NOTIFY topicsChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY topicsChanged)
    /// Loaded without topics.
    Q_PROPERTY(bool empty READ empty NOTIFY topicsChanged)
    Q_PROPERTY(PortalChatTopicListModel *topics READ topics CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalChatScreen(AppContext context, SessionData session, QObject *parent = nullptr);
    ~PortalChatScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static QString loadFailureText()
    {
        return QStringLiteral("No se pudieron cargar las conversaciones.");
    }

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !m_load.waiting() && m_load.snapshot().failed; }
    [[nodiscard]] bool empty() const { return !loading() && !failed() && m_topics->rowCount() == 0; }
    [[nodiscard]] PortalChatTopicListModel *topics() const { return m_topics; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the topics again in place of those shown; ends when that load ends.
    QCoro::Task<> reload();

    /// "Actualizar".
    Q_INVOKABLE void refresh();
    /// A tapped card: that topic's messages.
    Q_INVOKABLE void openAt(int row);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void topicsChanged();

private:
    AppContext m_context;
    SessionData m_session;
    ScreenTasks *m_tasks;
    PortalChatTopicListModel *m_topics;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
};

/// View-model of one chat topic: its messages and the writing bar, which shows whatever state
/// the messages are in and stays editable while a message is sent.
class PortalChatTopicScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the chat list")
    /// The listed topic's title.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY messagesChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY messagesChanged)
    /// Loaded without messages: the empty-state card under the header.
    Q_PROPERTY(bool empty READ empty NOTIFY messagesChanged)
    Q_PROPERTY(PortalMessageListModel *messages READ messages CONSTANT)
    /// The text being written.
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalChatTopicScreen(AppContext context, SessionData session, Json topic, QObject *parent = nullptr);
    ~PortalChatTopicScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static QString loadFailureText()
    {
        return QStringLiteral("No se pudo cargar la conversación.");
    }

    [[nodiscard]] QString title() const { return portal_chat::topicTitle(m_topic); }
    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !m_load.waiting() && m_load.snapshot().failed; }
    [[nodiscard]] bool empty() const { return !loading() && !failed() && m_messages->rowCount() == 0; }
    [[nodiscard]] PortalMessageListModel *messages() const { return m_messages; }
    [[nodiscard]] QString draft() const { return m_draft; }
    void setDraft(const QString &draft);
    [[nodiscard]] bool sending() const { return m_runner->busy(); }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the messages again in place of those shown; ends when that load ends.
    QCoro::Task<> reload();
    /// Posts the text written, then loads the messages again. A failure that is no
    /// `CrmApiException` is passed on once `sending` is clear again.
    QCoro::Task<> sendMessage();

    /// "Actualizar".
    Q_INVOKABLE void refresh();
    /// "Enviar".
    Q_INVOKABLE void send();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void messagesChanged();
    void draftChanged();
    void sendingChanged();

private:
    [[nodiscard]] QString topicPath() const;
    /// The load; the `CrmApiException` message when it failed with one.
    QCoro::Task<std::optional<QString>> load();
    QCoro::Task<std::optional<QString>> postAndReload(QString text);

    AppContext m_context;
    SessionData m_session;
    SubmissionOperationId m_submission;
    Json m_topic;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    PortalMessageListModel *m_messages;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
    QString m_draft;
};

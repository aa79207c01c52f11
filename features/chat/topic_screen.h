#pragma once

#include "chat_lists.h"
#include "chat_repository.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

/// View-model of one conversation: its messages and, when the shell and the loaded topic both
/// allow posting, the composer. A sent message joins the shown conversation without a reload;
/// pulling down or "Reintentar" replaces it with the server's.
class TopicScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by a topic list")
    /// The topic's title as listed.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY conversationChanged)
    /// Loaded without any message.
    Q_PROPERTY(bool empty READ empty NOTIFY conversationChanged)
    /// The composer is shown; otherwise the line that posting is not allowed.
    Q_PROPERTY(bool showsComposer READ showsComposer NOTIFY conversationChanged)
    Q_PROPERTY(ChatMessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    /// The composer's text, kept here while the page may be rebuilt (a reload's spinner).
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    /// A send runs: the button is disabled and spins.
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(ChatLabels labels READ labels CONSTANT)

public:
    TopicScreen(AppContext context, SessionData session, ChatTopic topic, bool canPost, QObject *parent = nullptr);
    ~TopicScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] QString title() const { return m_topic.title; }
    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_messages->rowCount() == 0; }
    [[nodiscard]] bool showsComposer() const;
    [[nodiscard]] ChatMessageListModel *messages() const { return m_messages; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] QString draft() const { return m_draft; }
    void setDraft(const QString &draft);
    [[nodiscard]] bool sending() const { return m_sender->busy(); }
    [[nodiscard]] static ChatLabels labels() { return {}; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// Whether a message is the signed-in user's own: its author's id is known and is the user's.
    [[nodiscard]] static bool isOwn(const ChatMessage &message, const SessionData &session);

    /// Loads the conversation again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    /// Sends the composer's text, trimmed; nothing for blanks or while a send runs.
    QCoro::Task<> sendDraft();

    Q_INVOKABLE void retry();
    /// "Enviar".
    Q_INVOKABLE void send();
    /// A reference chip of the message in `row` was pressed: the entity's summary.
    Q_INVOKABLE void openReference(int row, int reference);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void conversationChanged();
    void draftChanged();
    void sendingChanged();
    /// The newest load has ended, with or without a conversation.
    void loadSettled();

private:
    QCoro::Task<> deliver(QString typed, QString text);
    void showConversation(ChatConversation conversation);

    AppContext m_context;
    SessionData m_session;
    ChatTopic m_topic;
    bool m_canPost;
    ChatRepository m_repository;
    SubmissionOperationId m_submission;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_sender;
    ChatMessageListModel *m_messages;
    PullToRefresh *m_refresher;
    PendingLoad<ChatConversation> m_load;
    PendingLoad<ChatConversation>::Ticket m_ticket = 0;
    QString m_draft;
};

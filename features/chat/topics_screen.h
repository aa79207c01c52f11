#pragma once

#include "chat_lists.h"
#include "chat_repository.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// View-model of one channel's topic list, pushed from the chat section. Each topic opens its
/// conversation; with the right to post and the channel's permission, "Nuevo tema" opens the
/// topic sheet, and a created topic is opened between two reloads of the list.
class TopicsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the chat section")
    /// "# " and the channel's name.
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The app bar carries "Nuevo tema".
    Q_PROPERTY(bool canCreateTopic READ canCreateTopic CONSTANT)
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY topicsChanged)
    /// Loaded without any topic.
    Q_PROPERTY(bool empty READ empty NOTIFY topicsChanged)
    Q_PROPERTY(ChatEntryListModel *topics READ topics CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(ChatLabels labels READ labels CONSTANT)

public:
    TopicsScreen(AppContext context, SessionData session, ChatChannel channel, bool canPost,
                 QObject *parent = nullptr);
    ~TopicsScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] QString title() const;
    [[nodiscard]] bool canCreateTopic() const { return m_canPost && m_channel.canCreateTopic; }
    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_topics->rowCount() == 0; }
    [[nodiscard]] ChatEntryListModel *topics() const { return m_topics; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static ChatLabels labels() { return {}; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the topics again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();
    /// Shows the topic sheet for this channel and opens the topic it creates.
    QCoro::Task<> startTopic();
    /// A created topic: reloads the list, opens the topic when the list loaded, waits until
    /// the topic's page is closed and reloads again.
    QCoro::Task<> openCreated(ChatTopic topic);

    Q_INVOKABLE void retry();
    /// A tapped card: the topic's conversation.
    Q_INVOKABLE void openAt(int row);
    /// "Nuevo tema".
    Q_INVOKABLE void createTopic();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void topicsChanged();

private:
    [[nodiscard]] NavigatorPage topicPage(const ChatTopic &topic) const;

    AppContext m_context;
    SessionData m_session;
    ChatChannel m_channel;
    bool m_canPost;
    ChatRepository m_repository;
    ScreenTasks *m_tasks;
    ChatEntryListModel *m_topics;
    PullToRefresh *m_refresher;
    PendingLoad<std::vector<ChatTopic>> m_load;
};

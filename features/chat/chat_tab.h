#pragma once

#include "chat_lists.h"
#include "chat_repository.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// View-model of the home shell's chat section: the channels of the bootstrap call, each
/// opening its topics. Loads when first shown, then only when pulled down or after
/// "Reintentar"; every reload shows the spinner until its answer.
class ChatTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY channelsChanged)
    /// Loaded without any channel.
    Q_PROPERTY(bool empty READ empty NOTIFY channelsChanged)
    Q_PROPERTY(ChatEntryListModel *channels READ channels CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(ChatLabels labels READ labels CONSTANT)

public:
    ChatTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~ChatTab() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_channels->rowCount() == 0; }
    [[nodiscard]] ChatEntryListModel *channels() const { return m_channels; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static ChatLabels labels() { return {}; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// The home shell's right to post in the chat, as it stands now.
    [[nodiscard]] bool canPost() const;

    /// Loads the channels again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// A tapped card: the channel's topics.
    Q_INVOKABLE void openAt(int row);

Q_SIGNALS:
    void channelsChanged();

private:
    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    ChatRepository m_repository;
    ScreenTasks *m_tasks;
    ChatEntryListModel *m_channels;
    PullToRefresh *m_refresher;
    PendingLoad<std::vector<ChatChannel>> m_load;
};

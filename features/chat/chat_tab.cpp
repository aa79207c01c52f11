/*
 * Loads the session's chat channels and turns them into list rows, keeping the channels themselves
 * in m_load so that a tapped row can be mapped back. The first load, retry and the pull-down all
 * go through reload, whose ticket decides which answer counts. Tapping a row pushes a TopicsScreen
 * with the posting right read at that moment.
 */
#include "chat_tab.h"
#include "qml_pages/vantelia_chat.h"

#include "topics_screen.h"

ChatTab::ChatTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_tasks(new ScreenTasks(this)), m_channels(new ChatEntryListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    m_tasks->launch([this] { return reload(); });
}

ChatTab::~ChatTab() = default;

QUrl ChatTab::pageSource()
{
    return qml_pages::chat::ChatTabPage();
}

bool ChatTab::canPost() const
{
    // Without a link, or once it has been destroyed, posting is refused.
    return m_link && m_link->flag(QStringLiteral("canPost"));
}

QCoro::Task<> ChatTab::reload()
{
    const QPointer<ChatTab> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT channelsChanged();
    std::optional<ChatSnapshot> loaded;
    try {
        loaded = co_await m_repository.snapshot(m_session);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    // The tab may be gone after the wait, so self is tested before any member; an answer overtaken
    // by a newer reload is dropped.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded) {
        // The bootstrap answer may carry topics too; this list shows only the channels.
        std::vector<ChatEntryRow> rows;
        rows.reserve(loaded->channels.size());
        for (const ChatChannel &channel : loaded->channels)
            rows.push_back(channelEntry(channel));
        // Rows keep the channels' order, because openAt uses the row number as an index into the
        // stored channels.
        m_channels->setRows(std::move(rows));
        m_load.finish(ticket, std::move(loaded->channels));
    } else {
        m_load.fail(ticket, QString());
    }
    Q_EMIT channelsChanged();
}

void ChatTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void ChatTab::openAt(int row)
{
    const auto &channels = m_load.value();
    if (!channels || row < 0 || row >= int(channels->size()) || !m_context.navigator)
        return;
    const ChatChannel channel = (*channels)[std::size_t(row)];
    m_context.navigator->open(
        {TopicsScreen::pageSource(), new TopicsScreen(m_context, m_session, channel, canPost())});
}

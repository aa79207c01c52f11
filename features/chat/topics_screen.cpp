/*
 * Lists one channel's topics, opens them and lets the user add one. reload fills the rows and
 * m_load, and openAt maps a row back to its topic. Creating is one chain of coroutines:
 * createTopic launches startTopic, which awaits the sheet and then openCreated, which reloads,
 * shows the topic page until it closes and reloads again.
 */
#include "topics_screen.h"
#include "qml_pages/vantelia_chat.h"

#include "create_topic_sheet.h"
#include "topic_screen.h"

#include <QPointer>

TopicsScreen::TopicsScreen(AppContext context, SessionData session, ChatChannel channel, bool canPost,
                           QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_channel(std::move(channel)),
      m_canPost(canPost), m_tasks(new ScreenTasks(this)), m_topics(new ChatEntryListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    m_tasks->launch([this] { return reload(); });
}

TopicsScreen::~TopicsScreen() = default;

QUrl TopicsScreen::pageSource()
{
    return qml_pages::chat::TopicsPage();
}

QString TopicsScreen::title() const
{
    return QStringLiteral("# ") + m_channel.name;
}

QCoro::Task<> TopicsScreen::reload()
{
    const QPointer<TopicsScreen> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT topicsChanged();
    std::optional<ChatSnapshot> loaded;
    try {
        loaded = co_await m_repository.snapshot(m_session, m_channel.id);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded) {
        std::vector<ChatEntryRow> rows;
        rows.reserve(loaded->topics.size());
        for (const ChatTopic &topic : loaded->topics)
            rows.push_back(topicEntry(topic));
        m_topics->setRows(std::move(rows));
        m_load.finish(ticket, std::move(loaded->topics));
    } else {
        m_load.fail(ticket, QString());
    }
    Q_EMIT topicsChanged();
}

NavigatorPage TopicsScreen::topicPage(const ChatTopic &topic) const
{
    // m_canPost is the right as it was when this screen was opened; TopicScreen still combines it
    // with the loaded topic's own permission.
    return {TopicScreen::pageSource(), new TopicScreen(m_context, m_session, topic, m_canPost)};
}

void TopicsScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void TopicsScreen::openAt(int row)
{
    const auto &topics = m_load.value();
    if (!topics || row < 0 || row >= int(topics->size()) || !m_context.navigator)
        return;
    m_context.navigator->open(topicPage((*topics)[std::size_t(row)]));
}

void TopicsScreen::createTopic()
{
    m_tasks->launch([this] { return startTopic(); });
}

QCoro::Task<> TopicsScreen::startTopic()
{
    // createTopic can be invoked from the page at any time, so the right is tested here and not
    // just where the button is shown.
    if (!canCreateTopic() || !m_context.sheets)
        co_return;
    const QPointer<TopicsScreen> self(this);
    auto *sheet = new CreateTopicSheet(m_context, m_session, {m_channel});
    auto shown = m_context.sheets->show<ChatTopic>({CreateTopicSheet::pageSource(), sheet});
    const std::optional<ChatTopic> created = co_await std::move(shown);
    // An empty result means the sheet closed without handing over a topic; the list is left as it
    // is.
    if (!self || !created)
        co_return;
    co_await openCreated(*created);
}

QCoro::Task<> TopicsScreen::openCreated(ChatTopic topic)
{
    const QPointer<TopicsScreen> self(this);
    // reload returns no result, so success is read from the snapshot afterwards.
    co_await reload();
    // A failed reload leaves "Reintentar" and opens nothing: the topic is listed once a
    // reload succeeds.
    if (!self || !m_load.snapshot().showsContent() || !m_context.navigator)
        co_return;
    // Unlike the open in openAt, this push is awaited, so the last reload runs after the page
    // closes and can pick up what changed in the conversation.
    auto pushed = m_context.navigator->pushForResult(topicPage(topic));
    co_await std::move(pushed);
    if (!self)
        co_return;
    co_await reload();
}

void TopicsScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}

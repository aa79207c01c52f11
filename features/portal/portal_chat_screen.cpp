/*
 * Loads the client's chat topics and one topic's messages through `CrmApi`, turns the JSON into
 * list rows and posts what the user writes. Each screen starts its first load in its constructor,
 * and every load takes a ticket from `m_load`, so a reply that comes after a newer load began, or
 * after the screen is gone, is dropped. The list hands the tapped topic's JSON to the topic
 * screen, which takes its title and request path from it. Sending goes through `m_runner` and ends
 * with a new load, so a sent message appears as the server returns it.
 */
#include "portal_chat_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "core/network/crm_api.h"
#include "portal_repository.h"

#include <QPointer>

namespace portal_chat {

QString topicTitle(const Json &topic)
{
    return json::optionalTextOf(topic, "title").value_or(QStringLiteral("Conversación"));
}

QString topicPreview(const Json &topic)
{
    if (std::optional<QString> preview = json::optionalTextOf(topic, "last_message_preview"))
        return *preview;
    return json::optionalTextOf(topic, "channel_name").value_or(QString());
}

qint64 topicId(const Json &topic)
{
    return json::integerOf(topic, "id");
}

// A missing or non-array list gives no rows, which the screen shows as empty and not as failed. An
// actor that is no object is read as an empty one, so its message falls on the staff side. For
// example, a "client" actor named "Ana" writing "Hola", then a message with only the text
// "Buenas", give {0, true, "Ana", "Hola"} and {1, false, "Equipo", "Buenas"}.
std::vector<PortalMessageRow> messages(const Json &detail)
{
    const Json *list = json::member(detail, "messages");
    if (!list || !list->is_array())
        return {};
    std::vector<PortalMessageRow> rows;
    int index = 0;
    for (const Json &message : json::objects(*list)) {
        const Json *found = json::member(message, "actor");
        const Json actor = found && found->is_object() ? *found : Json::object();
        rows.push_back({index++, json::textOf(actor, "type") == QLatin1String("client"),
                        json::optionalTextOf(actor, "name").value_or(QStringLiteral("Equipo")),
                        json::textOf(message, "body_text")});
    }
    return rows;
}

} // namespace portal_chat

// --- the topic list

const RowRoles<PortalChatTopicRow> &PortalChatTopicRow::roles()
{
    // Both texts are worked out from the stored JSON at each read; the row keeps the whole topic
    // because `openAt` passes it on.
    static const RowRoles<PortalChatTopicRow> table{
        {"title", [](const PortalChatTopicRow &row) { return QVariant(portal_chat::topicTitle(row.topic)); }},
        {"preview",
         [](const PortalChatTopicRow &row) { return QVariant(portal_chat::topicPreview(row.topic)); }},
    };
    return table;
}

PortalChatScreen::PortalChatScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)), m_topics(new PortalChatTopicListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Started in the body, when all members exist: `reload` uses `m_load`, which is declared last.
    refresh();
}

PortalChatScreen::~PortalChatScreen() = default;

QUrl PortalChatScreen::pageSource()
{
    return qml_pages::portal::PortalChatPage();
}

QCoro::Task<> PortalChatScreen::reload()
{
    // The screen may be destroyed while the request is out; this pointer then turns null, whereas
    // `this` would dangle.
    const QPointer<PortalChatScreen> self(this);
    const auto ticket = m_load.begin();
    // Makes bindings read `loading` again for the load just begun.
    Q_EMIT topicsChanged();
    std::optional<std::vector<Json>> topics;
    try {
        auto request =
            CrmApi::requestJson(m_session, QStringLiteral("GET"), QStringLiteral("/portal/chat/topics"));
        // Reading the reply stays inside the `try`, so a reply that makes `listRows` throw counts
        // as a failed load too.
        topics = PortalRepository::listRows(co_await std::move(request));
    } catch (...) {
        // Whatever went wrong, the screen says it in its own words.
    }
    // `self` comes first because `m_load` belongs to the screen. If the user refreshes twice, the
    // first reply stops here and only the second fills the list.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (topics) {
        std::vector<PortalChatTopicRow> rows;
        int index = 0;
        for (Json &topic : *topics)
            rows.push_back({index++, std::move(topic)});
        // The rows go in before the signal below, since `empty` counts them when bindings read it
        // again.
        m_topics->setRows(std::move(rows));
        m_load.finish(ticket, true);
    } else {
        // The rows of an earlier load stay in the model here; only the load's state changes.
        m_load.fail(ticket, loadFailureText());
    }
    Q_EMIT topicsChanged();
}

void PortalChatScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalChatScreen::openAt(int row)
{
    if (row < 0 || row >= m_topics->rowCount() || !m_context.navigator)
        return;
    m_context.navigator->open({PortalChatTopicScreen::pageSource(),
                               new PortalChatTopicScreen(m_context, m_session, m_topics->rowAt(row).topic)});
}

void PortalChatScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}

// --- one topic

PortalChatTopicScreen::PortalChatTopicScreen(AppContext context, SessionData session, Json topic,
                                             QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_topic(std::move(topic)), m_tasks(new ScreenTasks(this)), m_runner(new MobileMutationRunner(this)),
      m_messages(new PortalMessageListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // `sending` reads the runner's busy flag, so the runner's signal has to serve as its notifier.
    connect(m_runner, &MobileMutationRunner::busyChanged, this, &PortalChatTopicScreen::sendingChanged);
    refresh();
}

PortalChatTopicScreen::~PortalChatTopicScreen() = default;

QUrl PortalChatTopicScreen::pageSource()
{
    return qml_pages::portal::PortalChatTopicPage();
}

void PortalChatTopicScreen::setDraft(const QString &draft)
{
    // Stops a text field bound both ways from setting the same text round and round.
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

QString PortalChatTopicScreen::topicPath() const
{
    // Read again at each use: a topic without a whole id goes to topic 0.
    return QStringLiteral("/portal/chat/topics/") + QString::number(portal_chat::topicId(m_topic));
}

// The screen shows its own sentence for any failure; the server's message is returned only for
// `postAndReload`, whose caller shows it in a snack bar. It is returned even when a newer load has
// taken over.
QCoro::Task<std::optional<QString>> PortalChatTopicScreen::load()
{
    const QPointer<PortalChatTopicScreen> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT messagesChanged();
    std::optional<Json> detail;
    std::optional<QString> refusal;
    try {
        auto request = CrmApi::requestJson(m_session, QStringLiteral("GET"), topicPath());
        detail = PortalRepository::dataObject(co_await std::move(request));
    } catch (const CrmApiException &error) {
        refusal = error.message();
    } catch (...) {
    }
    if (!self || !m_load.isCurrent(ticket))
        co_return refusal;
    if (detail) {
        m_messages->setRows(portal_chat::messages(*detail));
        m_load.finish(ticket, true);
    } else {
        // Unlike the topic list, a failed load clears the old bubbles.
        m_messages->setRows({});
        m_load.fail(ticket, loadFailureText());
    }
    Q_EMIT messagesChanged();
    co_return refusal;
}

QCoro::Task<> PortalChatTopicScreen::reload()
{
    co_await load();
}

// `text` is taken by value so that it lives in the coroutine across both waits. The answer is the
// refusal of the post or, once that went through, of the load after it, so a message already sent
// can still end in a snack bar. If "Hola" was sent, a draft of " Hola " is cleared, but "Hola,
// otra cosa" is kept.
QCoro::Task<std::optional<QString>> PortalChatTopicScreen::postAndReload(QString text)
{
    const QPointer<PortalChatTopicScreen> self(this);
    auto post = refusalOf(m_submission.post(m_session, topicPath() + QStringLiteral("/messages"),
                                            PortalRepository::messageBody(text)));
    if (std::optional<QString> refusal = co_await std::move(post))
        co_return refusal; // the text stays
    // The post may outlive the screen, and the draft and the load below are its members.
    if (!self)
        co_return std::nullopt;
    // What was typed while the message went out stays.
    if (m_draft.trimmed() == text)
        setDraft(QString());
    co_return co_await load();
}

QCoro::Task<> PortalChatTopicScreen::sendMessage()
{
    const QString text = m_draft.trimmed();
    // A blank draft is never posted, and a second tap during a sending does nothing.
    if (text.isEmpty() || m_runner->busy())
        co_return;
    auto run = runPortalChange(this, m_context, m_runner, [this, text] { return postAndReload(text); });
    co_await std::move(run);
}

void PortalChatTopicScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalChatTopicScreen::send()
{
    // Refusals are already shown by `runPortalChange`; the second callback is for the other
    // failures, which it throws on.
    m_tasks->launch(
        [this] { return sendMessage(); },
        [this](const QString &failure) { showPortalSnackBar(m_context, portalChangeFailureText(failure)); });
}

void PortalChatTopicScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}

/*
 * Shows one conversation and sends messages into it. reload fetches the conversation from the
 * server; sendDraft passes the text through the runner m_sender to deliver, which posts it and
 * appends the answer to the conversation already shown. Both end in showConversation, which
 * updates the rows and m_load together under m_ticket. The two can overlap, so deliver waits for
 * loadSettled before it appends.
 */
#include "topic_screen.h"
#include "qml_pages/vantelia_chat.h"

#include "chat_reference_screen.h"
#include "core/presentation/next_signal.h"

#include <QPointer>

TopicScreen::TopicScreen(AppContext context, SessionData session, ChatTopic topic, bool canPost, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_topic(std::move(topic)),
      m_canPost(canPost), m_tasks(new ScreenTasks(this)), m_sender(new MobileMutationRunner(this)),
      m_messages(new ChatMessageListModel(this)), m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    connect(m_sender, &MobileMutationRunner::busyChanged, this, &TopicScreen::sendingChanged);
    m_tasks->launch([this] { return reload(); });
}

TopicScreen::~TopicScreen()
{
    m_sender->dispose();
}

QUrl TopicScreen::pageSource()
{
    return qml_pages::chat::TopicPage();
}

bool TopicScreen::isOwn(const ChatMessage &message, const SessionData &session)
{
    // A message without an author and a session without a user id both read 0: neither is "own".
    return message.actorId > 0 && message.actorId == session.userId;
}

bool TopicScreen::showsComposer() const
{
    // The loaded topic decides, not the topic as listed.
    const auto &conversation = m_load.value();
    return m_canPost && conversation && conversation->topic.canPost;
}

void TopicScreen::setDraft(const QString &draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void TopicScreen::showConversation(ChatConversation conversation)
{
    // Rows copy the messages and have to be built before the conversation is moved into m_load
    // below.
    std::vector<ChatMessageRow> rows;
    rows.reserve(conversation.messages.size());
    for (std::size_t i = 0; i < conversation.messages.size(); ++i) {
        const ChatMessage &message = conversation.messages[i];
        rows.push_back({int(i), message, isOwn(message, m_session)});
    }
    m_messages->setRows(std::move(rows));
    // m_ticket stands for the newest load: reload has just checked it as current, and deliver,
    // which has no ticket of its own, reuses it after its wait.
    m_load.finish(m_ticket, std::move(conversation));
}

QCoro::Task<> TopicScreen::reload()
{
    const QPointer<TopicScreen> self(this);
    const auto ticket = m_load.begin();
    m_ticket = ticket;
    Q_EMIT conversationChanged();
    std::optional<ChatConversation> loaded;
    try {
        loaded = co_await m_repository.topic(m_session, m_topic.id);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    // An overtaken load leaves without emitting loadSettled, so a waiting deliver wakes only for
    // the newest one.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded)
        showConversation(std::move(*loaded));
    else
        m_load.fail(ticket, QString());
    Q_EMIT conversationChanged();
    Q_EMIT loadSettled();
}

void TopicScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void TopicScreen::send()
{
    m_tasks->launch([this] { return sendDraft(); });
}

QCoro::Task<> TopicScreen::sendDraft()
{
    // Both forms are kept: the trimmed one is sent, the typed one later tells whether the draft
    // was edited. For " hola " the server gets "hola", and the draft is cleared only if it is
    // still " hola ".
    const QString typed = m_draft;
    const QString text = typed.trimmed();
    if (text.isEmpty() || m_sender->busy())
        co_return;
    auto run = m_sender->run([this, typed, text] { return deliver(typed, text); });
    co_await std::move(run);
}

// The strings are taken by value so that they live in the coroutine's frame; references could
// dangle once the caller's lambda is gone.
QCoro::Task<> TopicScreen::deliver(QString typed, QString text)
{
    const QPointer<TopicScreen> self(this);
    std::optional<ChatMessage> sent;
    QString failure;
    try {
        const qint64 topicId = m_topic.id;
        auto sending = m_submission.submit(
            ChatRepository::messagesPath(topicId), ChatRepository::messageBody(text),
            [&](const QString &id) { return m_repository.sendMessage(m_session, text, topicId, id); });
        sent = co_await std::move(sending);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    if (!sent) {
        // The text stays in the composer for another try.
        AppMessenger *messenger = m_context.messenger ? m_context.messenger : appMessengerKey().currentMessenger();
        if (messenger)
            messenger->showMessage(failure);
        co_return;
    }
    // A pull-down may have replaced the conversation meanwhile: the message joins the one shown.
    while (m_load.waiting()) {
        // The loop tests again after each signal, since another reload may have begun before this
        // coroutine resumes. A false result ends it without touching a member.
        auto settled = nextSignal(self, &TopicScreen::loadSettled);
        if (!co_await std::move(settled))
            co_return;
    }
    // The message is on the server whatever that load gave, so the composer is emptied: unless
    // the user typed something else meanwhile.
    if (m_draft == typed)
        setDraft(QString());
    const auto &shown = m_load.value();
    if (!shown)
        co_return; // the failed load shows "Reintentar", whose answer carries the message
    // The copy keeps the loaded topic, on which showsComposer depends, and gains just the new
    // message at its end.
    ChatConversation updated = *shown;
    updated.messages.push_back(std::move(*sent));
    showConversation(std::move(updated));
    Q_EMIT conversationChanged();
}

// Both indexes come from the page, so each is checked against the current rows; one that no longer
// fits is ignored.
void TopicScreen::openReference(int row, int reference)
{
    if (row < 0 || row >= m_messages->rowCount() || !m_context.navigator)
        return;
    const std::vector<ChatReference> &references = m_messages->rowAt(row).message.references;
    if (reference < 0 || reference >= int(references.size()))
        return;
    const ChatReference pressed = references[std::size_t(reference)];
    m_context.navigator->open(
        {ChatReferenceScreen::pageSource(), new ChatReferenceScreen(m_context, m_session, pressed)});
}

void TopicScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}

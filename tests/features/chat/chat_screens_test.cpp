/*
 * Drives the chat's screen models without a window, against a fake CRM whose answers the tests
 * register by method and path. A test opens a screen through the test navigator, or a sheet
 * through the sheet host, waits until its snapshot settles, then acts on it and checks the models,
 * the navigator, the messenger and the requests the fake recorded. The fake lives for the whole
 * run, while the app context is new for each test. An answer has to be registered before the
 * request that needs it goes out. Awaitable calls are run to their end with syncWait, and work
 * started in the background is polled with the QTRY macros.
 */
#include "core/network/crm_api.h"
#include "features/chat/chat_reference_screen.h"
#include "features/chat/chat_routes.h"
#include "features/chat/chat_tab.h"
#include "features/chat/create_topic_sheet.h"
#include "features/chat/topic_screen.h"
#include "features/chat/topics_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// The data tables below have Json columns, and Qt Test stores and fetches their values by
// metatype. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Json)

namespace {

const QString topicPath = QStringLiteral("/staff/talvora/topics/8");
// Messages are posted here, while the conversation with its messages is read from topicPath.
// Counting requests by path therefore tells a send from a reload.
const QString messagesPath = QStringLiteral("/staff/talvora/topics/8/messages");
// The topic list of channel 4. New topics are not posted here but to /staff/talvora/topics, with
// the channel's id in the body.
const QString topicsPath = QStringLiteral("/staff/talvora/channels/4/topics");

// One message by user 2, so the default session of user 1 starts with a single bubble that is not
// its own, and a sent message brings the count to 2. The title "Obra" differs from the one
// openTopic() lists, which lets permissions() tell which of the two is shown.
Json conversationAnswer(bool canPost)
{
    return Json{{"topic", {{"id", 8}, {"title", "Obra"}, {"permissions", {{"can_post", canPost}}}}},
                {"messages", Json::array({Json{{"body_text", "Buenos días"}, {"actor", {{"id", 2}, {"name", "Luis"}}}}})}};
}

// The actor has id 1, the default user of session(), so the message counts as an own bubble once
// it joins the conversation.
FakeResponse sentAnswer(const char *body)
{
    return FakeResponse::json(Json{{"message", {{"body_text", body}, {"actor", {{"id", 1}, {"name", "Ana"}}}}}});
}

} // namespace

/// The chat's screens against the fake CRM: channels, topics, the conversation and its
/// composer, references and new topics.
class ChatScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Set once for the run: Qt Test calls this before the first init(), and then init() and
    // cleanup() around each test and around each row of a data-driven one.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void channelCards();
    void channelsFailAndRetry();
    void channelOpensItsTopics();
    void topicCards();
    void permissions_data();
    void permissions();
    void ownBubbles_data();
    void ownBubbles();
    void referenceOpensItsSummary();
    void blanksAndTrimming();
    void doubleTapSendsOnce();
    void textTypedDuringTheSendStays();
    void failedWaitAfterASentMessage_data();
    void failedWaitAfterASentMessage();
    void failedSendKeepsTheText();
    void referenceSummary_data();
    void referenceSummary();
    void sheetValidatesAndCreates();
    void sheetFailureStays();
    void createdTopicOpensBetweenReloads();
    void failedReloadOpensNothing();
    void registeredAsSection();

private:
    SessionData session(qint64 userId = 1) const;
    ChatTab *openTab(bool canPost);
    TopicScreen *openTopic(bool canPost = true, bool loadedCanPost = true, qint64 userId = 1);
    [[nodiscard]] int requestsTo(const QString &path) const { return int(m_fake.requestsTo(path).size()); }

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // Held here because SectionContext gets only a raw pointer to the link.
    std::unique_ptr<SectionLink> m_link;
};

void ChatScreensTest::init()
{
    m_fake.reset();
    // The counter is never set back, so each run of init() gets a base of its own, ending in /t1,
    // then /t2 and so on. session() hands the same base to the screens as crmUrl, which keeps
    // their requests within the fake's scope.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
}

void ChatScreensTest::cleanup()
{
    // The app context goes before the link, because a tab in its navigator was handed a raw
    // pointer to that link.
    m_app.reset();
    m_link.reset();
}

// Own bubbles are judged by userId, and 0 stands for a session without a user id. It reads m_base,
// so it is of use only after init().
SessionData ChatScreensTest::session(qint64 userId) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.userId = userId;
    return s;
}

// Opens the channels the way a section is opened: the shell's right travels as the "canPost"
// argument of the link, not as a parameter of the tab. The tab becomes the navigator's only page,
// and the tests that use it never delete it themselves.
ChatTab *ChatScreensTest::openTab(bool canPost)
{
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canPost"), canPost}},
                                           std::nullopt, nullptr);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("chat");
    section.screen = QStringLiteral("ChatTab");
    section.link = m_link.get();
    auto *tab = new ChatTab(m_app->context, section);
    m_app->navigator->replaceAll({ChatTab::pageSource(), tab});
    return tab;
}

// Sets up three sources for the right to post: canPost is the shell's, loadedCanPost is what the
// CRM answers, and the listed topic says the opposite of the answer. With (true, false), for
// instance, the listed topic allows posting and the loaded one forbids it.
TopicScreen *ChatScreensTest::openTopic(bool canPost, bool loadedCanPost, qint64 userId)
{
    // Registered before the screen is made, since the screen loads its conversation without being
    // told to.
    m_fake.on("GET", topicPath, FakeResponse::json(conversationAnswer(loadedCanPost)));
    ChatTopic listed;
    listed.id = 8;
    listed.title = QStringLiteral("Obra (listada)");
    listed.canPost = !loadedCanPost;
    auto *screen = new TopicScreen(m_app->context, session(userId), listed, canPost);
    m_app->navigator->replaceAll({TopicScreen::pageSource(), screen});
    return screen;
}

void ChatScreensTest::channelCards()
{
    // The rows differ in what they leave out: channel 2 has an empty slug, 3 has no unread count,
    // and 5 has neither slug nor count and writes its kind with a capital. The "topics" beside the
    // channels must add no row, so five cards are expected.
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json(Json::parse(R"({
        "channels":[
          {"id":1,"name":"Equipo","slug":"equipo","channel_kind":"team","unread_count":0},
          {"id":2,"name":"Clientes VIP","slug":"","channel_kind":"client","unread_count":3},
          {"id":3,"name":"Asistente","slug":"ia","channel_kind":"ai"},
          {"id":4,"name":"Operaciones","slug":"ops","channel_kind":"ops","unread_count":12},
          {"id":5,"name":"Otro","channel_kind":"Client"}],
        "topics":[{"id":99,"title":"No se lista aquí"}]})")));
    ChatTab *tab = openTab(true);
    // Checked right after opening, before the test waits for the answer, while the load is still
    // pending.
    QVERIFY(tab->snapshot().showsSpinner());
    QTRY_VERIFY(tab->snapshot().showsContent());
    ChatEntryListModel *cards = tab->channels();
    QCOMPARE(cards->rowCount(), 5);
    const auto data = [cards](int row, ChatEntryListModel::Role role) { return cards->data(cards->index(row), role); };
    QCOMPARE(data(0, ChatEntryListModel::TitleRole).toString(), QStringLiteral("# equipo"));
    QCOMPARE(data(0, ChatEntryListModel::SubtitleRole).toString(), QStringLiteral("Equipo"));
    // Channel 1 has zero unread, and zero shows no count. Channel 2 below has three and shows "3".
    QVERIFY(!data(0, ChatEntryListModel::ShowsCountRole).toBool()); // a chevron
    // An empty slug: the name as the title and again as the subtitle.
    QCOMPARE(data(1, ChatEntryListModel::TitleRole).toString(), QStringLiteral("# Clientes VIP"));
    QCOMPARE(data(1, ChatEntryListModel::SubtitleRole).toString(), QStringLiteral("Clientes VIP"));
    QVERIFY(data(1, ChatEntryListModel::ShowsCountRole).toBool());
    QCOMPARE(data(1, ChatEntryListModel::CountTextRole).toString(), QStringLiteral("3"));
    const QStringList icons{data(0, ChatEntryListModel::IconRole).toString(),
                            data(1, ChatEntryListModel::IconRole).toString(),
                            data(2, ChatEntryListModel::IconRole).toString(),
                            data(3, ChatEntryListModel::IconRole).toString(),
                            data(4, ChatEntryListModel::IconRole).toString()};
    // The kind is compared with its case: "client" gives "groups", while "Client" gets "tag", the
    // same icon as "team".
    QCOMPARE(icons, (QStringList{"tag", "groups", "auto_awesome", "hub", "tag"}));
    QVERIFY(!tab->empty());
}

void ChatScreensTest::channelsFailAndRetry()
{
    // The answer carries a text, yet failureText is expected to stay empty below: a failed load of
    // the channels does not pass the server's message on to the page.
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json({{"message", "Error interno"}}, 500));
    ChatTab *tab = openTab(true);
    QTRY_VERIFY(!tab->snapshot().waiting);
    QVERIFY(tab->snapshot().showsError());
    QVERIFY(tab->snapshot().failureText.isEmpty()); // "Reintentar" alone

    // Channels under "data" are not the chat's: no channels.
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json(Json::parse(R"({"data":{"channels":[{"id":1}]}})")));
    tab->retry();
    // retry() takes the error away and shows the spinner at once, before any answer has come.
    QVERIFY(tab->snapshot().showsSpinner());
    QTRY_VERIFY(tab->empty());
    QCOMPARE(ChatTab::labels().noChannels, QStringLiteral("No hay canales disponibles para esta cuenta."));

    // A pull shows the spinner over the held list until the answer.
    m_fake.on("GET", "/staff/talvora/bootstrap",
              FakeResponse::json(Json::parse(R"({"channels":[{"id":1}]})")).afterHeaders(60ms));
    // The refresh is under way as soon as the call returns, so waiting can be checked before
    // syncWait runs it to its end. The 60 ms delay keeps the answer from coming before that check.
    auto pull = tab->refresher()->refresh();
    QVERIFY(tab->snapshot().waiting);
    syncWait(std::move(pull));
    // A channel that has nothing but an id is still listed.
    QCOMPARE(tab->channels()->rowCount(), 1);
}

// A topic can be created only where both the shell and the channel allow it. The test tries an
// allowing and a refusing channel under a shell that allows, then the allowing channel again under
// a shell that does not.
void ChatScreensTest::channelOpensItsTopics()
{
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json(Json::parse(R"({"channels":[
        {"id":4,"name":"Obras","slug":"obras","permissions":{"can_create_topic":true}},
        {"id":5,"name":"Cerrado","permissions":{"can_create_topic":false}}]})")));
    m_fake.on("GET", topicsPath, FakeResponse::json(Json::parse(R"({"topics":[]})")));
    m_fake.on("GET", "/staff/talvora/channels/5/topics", FakeResponse::json(Json::parse(R"({"topics":[]})")));
    ChatTab *tab = openTab(true);
    QTRY_VERIFY(tab->snapshot().showsContent());
    tab->openAt(0);
    // The cast gives null when the page on top is of another type, so the check after it also
    // proves which screen was opened.
    auto *topics = qobject_cast<TopicsScreen *>(m_app->navigator->topModel());
    QVERIFY(topics);
    // The page is titled by the channel's name, "# Obras", whereas the channel's card is titled by
    // the slug when there is one.
    QCOMPARE(topics->title(), QStringLiteral("# Obras"));
    QVERIFY(topics->canCreateTopic());
    QTRY_VERIFY(topics->empty());
    QCOMPARE(TopicsScreen::labels().noTopics, QStringLiteral("No hay conversaciones abiertas en este canal."));
    m_app->navigator->back();
    tab->openAt(1);
    // Fetched anew, because back() has taken the earlier topics page off the navigator.
    topics = qobject_cast<TopicsScreen *>(m_app->navigator->topModel());
    QVERIFY(topics && !topics->canCreateTopic());
    m_app->navigator->back();
    // Coming back does not reload the channels.
    QCOMPARE(requestsTo(QStringLiteral("/staff/talvora/bootstrap")), 1);

    // Without the shell's right no channel lets a topic be created.
    ChatTab *readOnly = openTab(false);
    QTRY_VERIFY(readOnly->snapshot().showsContent());
    readOnly->openAt(0);
    topics = qobject_cast<TopicsScreen *>(m_app->navigator->topModel());
    QVERIFY(topics && !topics->canCreateTopic());
    // startTopic() is called although the screen allows no new topic, and it must end without
    // opening a sheet. The model itself refuses; the rule does not rest on a hidden button.
    syncWait(topics->startTopic());
    QCOMPARE(m_app->sheets->depth(), 0);
}

void ChatScreensTest::topicCards()
{
    // Topic 10 has only an id and takes the fallback title "Conversación". The "channels" beside
    // the topics must add no row.
    m_fake.on("GET", topicsPath, FakeResponse::json(Json::parse(R"({"topics":[
        {"id":8,"title":"Obra","status":"resolved","unread_count":0},
        {"id":9,"title":"Entrega","status":"Resolved","unread_count":2},
        {"id":10}],"channels":[{"id":1}]})")));
    // An id is all the screen needs to load, since the path of the list is built from it.
    ChatChannel channel;
    channel.id = 4;
    auto *screen = new TopicsScreen(m_app->context, session(), channel, true);
    m_app->navigator->replaceAll({TopicsScreen::pageSource(), screen});
    QTRY_VERIFY(screen->snapshot().showsContent());
    ChatEntryListModel *cards = screen->topics();
    QCOMPARE(cards->rowCount(), 3);
    const auto data = [cards](int row, ChatEntryListModel::Role role) { return cards->data(cards->index(row), role); };
    QCOMPARE(data(0, ChatEntryListModel::SubtitleRole).toString(), QStringLiteral("Resuelto"));
    // Only the lower-case "resolved" counts as resolved, so "Resolved" reads as open.
    QCOMPARE(data(1, ChatEntryListModel::SubtitleRole).toString(), QStringLiteral("Abierto"));
    QCOMPARE(data(2, ChatEntryListModel::TitleRole).toString(), QStringLiteral("Conversación"));
    QCOMPARE(data(1, ChatEntryListModel::CountTextRole).toString(), QStringLiteral("2"));
    // No answer is registered for topic 9. The title checked below comes from the listed topic, so
    // nothing has to load for it.
    screen->openAt(1);
    auto *topic = qobject_cast<TopicScreen *>(m_app->navigator->topModel());
    QVERIFY(topic);
    QCOMPARE(topic->title(), QStringLiteral("Entrega"));
}

// The composer shows only when shell and loaded are both true, so the four rows cover each
// combination of the two rights.
void ChatScreensTest::permissions_data()
{
    QTest::addColumn<bool>("shell");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("composer");
    // The listed topic always says the opposite of the loaded one: only the loaded one counts.
    QTest::newRow("shell false, loaded true") << false << true << false;
    QTest::newRow("listed true, loaded false") << true << false << false;
    QTest::newRow("listed false, loaded true") << true << true << true;
    QTest::newRow("shell false, loaded false") << false << false << false;
}

void ChatScreensTest::permissions()
{
    QFETCH(bool, shell);
    QFETCH(bool, loaded);
    QFETCH(bool, composer);
    TopicScreen *screen = openTopic(shell, loaded);
    // Until the conversation has loaded there is no composer, whatever the shell or the listed
    // topic says. In the row "listed true, loaded false" this keeps it from appearing first and
    // vanishing later.
    QVERIFY(!screen->showsComposer());
    QTRY_VERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->showsComposer(), composer);
    // The title stays the listed one and is not replaced by the "Obra" of the answer.
    QCOMPARE(screen->title(), QStringLiteral("Obra (listada)"));
    QCOMPARE(TopicScreen::labels().noPermission, QStringLiteral("No tienes permiso para publicar en esta conversación."));
}

// A bubble is own when the actor's id equals the session's user id, with 0 counting as no id on
// either side. Without that exception the last two rows, where both sides come to 0, would turn
// messages of unknown origin into own ones.
void ChatScreensTest::ownBubbles_data()
{
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<Json>("actor");
    QTest::addColumn<bool>("own");
    // The qint64 is spelled out because a plain 2 is an int, and Qt Test wants each value to have
    // exactly the type of its column.
    QTest::newRow("same id") << qint64(2) << Json{{"id", 2}, {"name", "Luis"}} << true;
    // The id "2" sent as text has to match the number 2.
    QTest::newRow("same id as text") << qint64(2) << Json{{"id", "2"}} << true;
    QTest::newRow("other id") << qint64(1) << Json{{"id", 2}} << false;
    QTest::newRow("no actor, session without id") << qint64(0) << Json() << false;
    QTest::newRow("actor 0, session 0") << qint64(0) << Json{{"id", 0}} << false;
}

void ChatScreensTest::ownBubbles()
{
    QFETCH(qint64, userId);
    QFETCH(Json, actor);
    QFETCH(bool, own);
    Json answer = conversationAnswer(true);
    Json message{{"body_text", "Hola"}};
    // For a null actor the key is left out altogether, so the row tests a message without an actor
    // and not one whose actor is null.
    if (!actor.is_null())
        message["actor"] = actor;
    // Replaces the message conversationAnswer() brings, so that row 0 is the one under test.
    answer["messages"] = Json::array({message});
    m_fake.on("GET", topicPath, FakeResponse::json(answer));
    ChatTopic listed;
    listed.id = 8;
    auto *screen = new TopicScreen(m_app->context, session(userId), listed, true);
    m_app->navigator->replaceAll({TopicScreen::pageSource(), screen});
    QTRY_VERIFY(screen->snapshot().showsContent());
    ChatMessageListModel *bubbles = screen->messages();
    QCOMPARE(bubbles->rowCount(), 1);
    QCOMPARE(bubbles->data(bubbles->index(0), ChatMessageListModel::OwnRole).toBool(), own);
}

void ChatScreensTest::referenceOpensItsSummary()
{
    Json answer = conversationAnswer(true);
    // Three mentions, but only two chips: a user gets none. The budget has no label and is named
    // after its type, "Presupuesto".
    answer["messages"] = Json::parse(R"([{"body_text":"Mira esto","mentions":[
        {"entity_type":"user","entity_id":2,"label":"Luis"},
        {"entity_type":"task","entity_id":3,"label":"Llamar a Acme"},
        {"entity_type":"budget","entity_id":7}]}])");
    m_fake.on("GET", topicPath, FakeResponse::json(answer));
    m_fake.on("GET", "/staff/talvora/references/budget/7",
              FakeResponse::json(Json::parse(R"({"data":{"name":"Reforma local","notes":"  Pendiente de firma  "}})")));
    ChatTopic listed;
    listed.id = 8;
    auto *screen = new TopicScreen(m_app->context, session(), listed, true);
    m_app->navigator->replaceAll({TopicScreen::pageSource(), screen});
    QTRY_VERIFY(screen->snapshot().showsContent());
    const QVariantList chips =
        screen->messages()->data(screen->messages()->index(0), ChatMessageListModel::ReferencesRole).toList();
    QCOMPARE(chips, (QVariantList{QStringLiteral("Llamar a Acme"), QStringLiteral("Presupuesto")}));
    // The second argument counts chips, not mentions. Chip 1 is the budget, which is the third
    // mention, so an index into the mentions would open the task instead.
    screen->openReference(0, 1);
    auto *reference = qobject_cast<ChatReferenceScreen *>(m_app->navigator->topModel());
    QVERIFY(reference);
    QCOMPARE(reference->title(), QStringLiteral("Presupuesto"));
    QTRY_VERIFY(reference->snapshot().showsContent());
    QCOMPARE(reference->recordTitle(), QStringLiteral("Reforma local"));
    // The record has no description or content, so the notes serve as the body, with the blanks at
    // both ends removed.
    QCOMPARE(reference->recordBody(), QStringLiteral("Pendiente de firma"));
}

void ChatScreensTest::blanksAndTrimming()
{
    TopicScreen *screen = openTopic();
    QTRY_VERIFY(screen->snapshot().showsContent());
    // Registered before the blank draft is tried, so that the count of zero below is the screen's
    // own refusal to send and does not depend on the answer.
    m_fake.on("POST", messagesPath, sentAnswer("Listo"));
    screen->setDraft(QStringLiteral(" \n\t "));
    syncWait(screen->sendDraft());
    QCOMPARE(requestsTo(messagesPath), 0);
    // A refused blank draft is left as it was typed, neither trimmed nor cleared.
    QCOMPARE(screen->draft(), QStringLiteral(" \n\t "));

    screen->setDraft(QStringLiteral("  Listo\n "));
    syncWait(screen->sendDraft());
    const std::vector<RecordedRequest> posts = m_fake.operationsTo(messagesPath);
    QCOMPARE(posts.size(), std::size_t(1));
    // Only the posted text is trimmed: "  Listo\n " goes out as "Listo". The json is optional, so
    // its presence is checked before it is read.
    QVERIFY(posts[0].json && posts[0].json->at("message") == "Listo");
    QCOMPARE(screen->draft(), QString());
    QVERIFY(!screen->sending());
    // The sent message joins the shown conversation without a reload.
    QCOMPARE(screen->messages()->rowCount(), 2);
    QCOMPARE(screen->messages()->data(screen->messages()->index(1), ChatMessageListModel::BodyTextRole).toString(),
             QStringLiteral("Listo"));
    QVERIFY(screen->messages()->data(screen->messages()->index(1), ChatMessageListModel::OwnRole).toBool());
    // The one request is the load at opening; the sent message was added from the answer to the
    // post.
    QCOMPARE(requestsTo(topicPath), 1);
    QVERIFY(!m_app->messenger->visible());
}

void ChatScreensTest::doubleTapSendsOnce()
{
    TopicScreen *screen = openTopic();
    QTRY_VERIFY(screen->snapshot().showsContent());
    // The 80 ms keep the first send in flight while the second tap comes.
    m_fake.on("POST", messagesPath, sentAnswer("Uno").afterHeaders(80ms));
    screen->setDraft(QStringLiteral("Uno"));
    screen->send();
    QVERIFY(screen->sending());
    // While sending() is true a further send() does nothing: it neither posts again nor queues the
    // text for later.
    screen->send();
    QTRY_VERIFY(!screen->sending());
    QCOMPARE(requestsTo(messagesPath), 1);
    QCOMPARE(screen->messages()->rowCount(), 2);
}

void ChatScreensTest::textTypedDuringTheSendStays()
{
    TopicScreen *screen = openTopic();
    QTRY_VERIFY(screen->snapshot().showsContent());
    m_fake.on("POST", messagesPath, sentAnswer("Primero").afterHeaders(80ms));
    screen->setDraft(QStringLiteral("Primero"));
    // The task is held and not awaited yet, so that the draft can be changed while the answer is
    // still 80 ms away.
    auto sending = screen->sendDraft();
    screen->setDraft(QStringLiteral("Segundo"));
    syncWait(std::move(sending));
    // Finishing a send may take away only the text that was sent. Emptying the composer without
    // looking would lose what was typed in the meantime.
    QCOMPARE(screen->draft(), QStringLiteral("Segundo"));
    QCOMPARE(screen->messages()->rowCount(), 2);
}

// Delays in milliseconds that decide which answer comes first. With 250 and 0 the reload has
// failed before the post is answered; with 0 and 250 the message is confirmed while the reload is
// still out.
void ChatScreensTest::failedWaitAfterASentMessage_data()
{
    QTest::addColumn<int>("postDelay");
    QTest::addColumn<int>("reloadDelay");
    QTest::newRow("the reload fails before the answer") << 250 << 0;
    QTest::newRow("the reload still runs at the answer") << 0 << 250;
}

void ChatScreensTest::failedWaitAfterASentMessage()
{
    QFETCH(int, postDelay);
    QFETCH(int, reloadDelay);
    TopicScreen *screen = openTopic();
    QTRY_VERIFY(screen->snapshot().showsContent());
    m_fake.on("POST", messagesPath, sentAnswer("Enviado").afterHeaders(std::chrono::milliseconds(postDelay)));
    // Replaces the answer only after the first load has succeeded, so the 500 meets the pull-down
    // alone.
    m_fake.on("GET", topicPath,
              FakeResponse::json({{"message", "Caído"}}, 500).afterHeaders(std::chrono::milliseconds(reloadDelay)));
    screen->setDraft(QStringLiteral("Enviado"));
    auto sending = screen->sendDraft();
    // A pull-down during the send, which fails.
    auto pull = screen->refresher()->refresh();
    syncWait(std::move(sending));
    syncWait(std::move(pull));
    QCOMPARE(requestsTo(messagesPath), 1);
    // The message was sent: no failure is shown and the composer is empty, so it is not sent twice.
    QVERIFY(!m_app->messenger->visible());
    QCOMPARE(screen->draft(), QString());
    QVERIFY(!screen->sending());
    // The failed pull shows as the page's own error, apart from the outcome of the send.
    QVERIFY(screen->snapshot().showsError());
}

void ChatScreensTest::failedSendKeepsTheText()
{
    TopicScreen *screen = openTopic();
    QTRY_VERIFY(screen->snapshot().showsContent());
    // The CRM's own text is expected in the messenger here, unlike a failed load of the channels,
    // which shows none.
    m_fake.on("POST", messagesPath, FakeResponse::json({{"message", "El tema está cerrado."}}, 422));
    screen->setDraft(QStringLiteral("Hola"));
    syncWait(screen->sendDraft());
    QVERIFY(m_app->messenger->visible());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("El tema está cerrado."));
    QCOMPARE(screen->draft(), QStringLiteral("Hola"));
    QVERIFY(!screen->sending());
    // Still only the loaded message: a text that was not accepted leaves no bubble behind.
    QCOMPARE(screen->messages()->rowCount(), 1);

    // An answer without the message is a failure too.
    m_app->messenger->clearSnackBars();
    // The request succeeds, but its body has no "message" to add to the conversation, so a fixed
    // text is shown. The draft is still "Hola" from the first failure, which is why it is not set
    // again.
    m_fake.on("POST", messagesPath, FakeResponse::json(Json{{"data", Json::object()}}));
    syncWait(screen->sendDraft());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("El CRM no devolvió el mensaje de Talvora."));
    QCOMPARE(screen->draft(), QStringLiteral("Hola"));
}

// The title is taken from "title", then "name", then the label of the reference. The body is taken
// from "description", then "content", then "notes", and is trimmed. In the first row all but
// "content" are there, so "T" and "D" win over "N" and "X".
void ChatScreensTest::referenceSummary_data()
{
    QTest::addColumn<Json>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("title and description") << Json::parse(R"({"title":"T","name":"N","description":" D ","notes":"X"})")
                                           << "T" << "D";
    QTest::newRow("name and content") << Json::parse(R"({"name":"N","content":"C","notes":"X"})") << "N" << "C";
    // A null title counts as missing and, with no name either, the label "Llamar" steps in.
    QTest::newRow("only notes") << Json::parse(R"({"title":null,"notes":"X"})") << "Llamar" << "X";
    QTest::newRow("nothing: the label, no divider") << Json::object() << "Llamar" << "";
    // A number as title is read as text, and a description of blanks trims down to an empty body.
    QTest::newRow("blank body") << Json::parse(R"({"title":5,"description":"   "})") << "5" << "";
}

void ChatScreensTest::referenceSummary()
{
    QFETCH(Json, record);
    QFETCH(QString, title);
    QFETCH(QString, body);
    m_fake.on("GET", "/staff/talvora/references/task/3", FakeResponse::json(Json{{"data", record}}));
    // The type and the id make up the path answered above, task/3; the label is the fallback
    // title.
    auto *screen = new ChatReferenceScreen(m_app->context, session(),
                                           {QStringLiteral("task"), 3, QStringLiteral("Llamar")});
    m_app->navigator->replaceAll({ChatReferenceScreen::pageSource(), screen});
    QTRY_VERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->recordTitle(), title);
    QCOMPARE(screen->recordBody(), body);
    QCOMPARE(screen->showsBody(), !body.isEmpty());
}

void ChatScreensTest::sheetValidatesAndCreates()
{
    ChatChannel first;
    first.id = 4;
    first.name = QStringLiteral("Obras");
    first.slug = QStringLiteral("obras");
    ChatChannel second;
    second.id = 6;
    second.name = QStringLiteral("Sin slug");
    auto *sheet = new CreateTopicSheet(m_app->context, session(), {first, second});
    // The first channel is chosen from the start, without a call to choose().
    QCOMPARE(sheet->chosenChannelId(), 4);
    QCOMPARE(sheet->channelField()->displayText(), QStringLiteral("# obras"));
    QCOMPARE(sheet->channelField()->options().at(1).label, QStringLiteral("# Sin slug"));
    QCOMPARE(sheet->subjectField()->maxLength(), 180);
    // The result of the sheet is taken up before anything is saved. It completes when the sheet
    // closes, with the created topic if there is one.
    auto shown = m_app->sheets->show<ChatTopic>({CreateTopicSheet::pageSource(), sheet});

    m_fake.on("POST", "/staff/talvora/topics", FakeResponse::json(Json::parse(R"({"topic":{"id":31,"title":"Revisar"}})")));
    sheet->subjectField()->edit(QStringLiteral("   "));
    syncWait(sheet->saveTopic());
    // A blank subject stops at the field: the error is set there and no request is made.
    QCOMPARE(sheet->subjectField()->errorText(), QStringLiteral("Indica un asunto para abrir el chat."));
    QCOMPARE(requestsTo(QStringLiteral("/staff/talvora/topics")), 0);

    // choose() takes a position in the options, not an id. Position 1 is the channel with id 6,
    // which is what the post must carry as channel_id.
    sheet->channelField()->choose(1);
    sheet->subjectField()->edit(QStringLiteral("  #obra Revisar  "));
    // Editing the subject clears the error at once, without waiting for the next save.
    QVERIFY(sheet->subjectField()->errorText().isEmpty());
    sheet->save();
    sheet->save(); // a second save while one runs starts nothing
    const std::optional<ChatTopic> created = syncWait(std::move(shown));
    QVERIFY(created);
    QCOMPARE(created->id, 31);
    const std::vector<RecordedRequest> posts = m_fake.operationsTo(QStringLiteral("/staff/talvora/topics"));
    QCOMPARE(posts.size(), std::size_t(1));
    // Only the blanks at the ends are removed; the leading "#obra" stays part of the title.
    QVERIFY(posts[0].json->at("channel_id") == 6 && posts[0].json->at("title") == "#obra Revisar");
}

void ChatScreensTest::sheetFailureStays()
{
    ChatChannel channel;
    channel.id = 4;
    auto *sheet = new CreateTopicSheet(m_app->context, session(), {channel});
    auto shown = m_app->sheets->show<ChatTopic>({CreateTopicSheet::pageSource(), sheet});
    m_fake.on("POST", "/staff/talvora/topics", FakeResponse::json({{"message", "Canal archivado"}}, 409));
    sheet->subjectField()->edit(QStringLiteral("Tema"));
    syncWait(sheet->saveTopic());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Canal archivado"));
    // A refused save leaves the sheet open with its text and its field enabled again, so the user
    // can correct it and save once more.
    QCOMPARE(m_app->sheets->depth(), 1);
    QCOMPARE(sheet->subjectField()->text(), QStringLiteral("Tema"));
    QVERIFY(!sheet->saving() && sheet->subjectField()->enabled());
    // The sheet has to close before its result is awaited, since after a failed save nothing else
    // would complete it. Dismissing gives an empty result.
    m_app->sheets->dismiss();
    QVERIFY(!syncWait(std::move(shown)));
}

void ChatScreensTest::createdTopicOpensBetweenReloads()
{
    m_fake.on("GET", topicsPath, FakeResponse::json(Json::parse(R"({"topics":[{"id":31,"title":"Nuevo"}]})")));
    // Needed by the page of the new topic, which loads its own conversation once it opens.
    m_fake.on("GET", "/staff/talvora/topics/31", FakeResponse::json(Json::parse(R"({"topic":{"id":31}})")));
    m_fake.on("POST", "/staff/talvora/topics", FakeResponse::json(Json::parse(R"({"topic":{"id":31,"title":"Nuevo"}})")));
    ChatChannel channel;
    channel.id = 4;
    channel.canCreateTopic = true;
    auto *screen = new TopicsScreen(m_app->context, session(), channel, true);
    m_app->navigator->replaceAll({TopicsScreen::pageSource(), screen});
    QTRY_VERIFY(screen->snapshot().showsContent());

    screen->createTopic();
    QCOMPARE(m_app->sheets->depth(), 1);
    auto *sheet = qobject_cast<CreateTopicSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    // Opened from within a channel, the sheet offers that channel alone.
    QCOMPARE(sheet->channelField()->options().size(), 1);
    sheet->subjectField()->edit(QStringLiteral("Nuevo"));
    sheet->save();
    // save() runs in the background: the sheet closes, the list reloads, and only then is the
    // topic's page pushed. Waiting for the page therefore covers the steps before it.
    QTRY_VERIFY(qobject_cast<TopicScreen *>(m_app->navigator->topModel()));
    QCOMPARE(m_app->sheets->depth(), 0);
    QCOMPARE(requestsTo(topicsPath), 2); // reloaded before the page
    QCOMPARE(qobject_cast<TopicScreen *>(m_app->navigator->topModel())->title(), QStringLiteral("Nuevo"));
    m_app->navigator->back();
    QTRY_COMPARE(requestsTo(topicsPath), 3); // and after it
    QTRY_VERIFY(screen->snapshot().showsContent());
    QTRY_COMPARE(screen->tasks()->running(), 0); // the task ends a step after its screen settles
}

// When the reload that precedes the page fails, the created topic is not opened; the list shows
// its error and stays on top.
void ChatScreensTest::failedReloadOpensNothing()
{
    m_fake.on("GET", topicsPath, FakeResponse::json(Json::parse(R"({"topics":[]})")));
    ChatChannel channel;
    channel.id = 4;
    channel.canCreateTopic = true;
    auto *screen = new TopicsScreen(m_app->context, session(), channel, true);
    m_app->navigator->replaceAll({TopicsScreen::pageSource(), screen});
    QTRY_VERIFY(screen->empty());
    // Changed after the first load, so that only the reload inside openCreated() fails.
    m_fake.on("GET", topicsPath, FakeResponse::json({{"message", "Caído"}}, 503));
    ChatTopic created;
    created.id = 31;
    syncWait(screen->openCreated(created));
    QVERIFY(screen->snapshot().showsError());
    QCOMPARE(m_app->navigator->depth(), 1);
    QCOMPARE(m_app->navigator->topModel(), static_cast<QObject *>(screen));
}

void ChatScreensTest::registeredAsSection()
{
    installChatRoutes(m_app->context);
    // The factory is looked up by the same screen name that openTab() puts into its section.
    const SectionScreenFactory *factory = m_app->context.routes.sectionScreen(QStringLiteral("ChatTab"));
    QVERIFY(factory);
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json(Json::parse(R"({"channels":[]})")));
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canPost"), true}}, std::nullopt,
                                           nullptr);
    SectionContext section;
    section.session = session();
    section.link = m_link.get();
    const NavigatorPage page = (*factory)(section);
    QCOMPARE(page.source, ChatTab::pageSource());
    auto *tab = qobject_cast<ChatTab *>(page.model);
    QVERIFY(tab);
    QVERIFY(tab->canPost());
    // The shell updates its rights in place (offline mode, a new profile).
    m_link->setArguments({{QStringLiteral("canPost"), false}});
    // canPost() follows the link's present arguments and is not a copy taken when the tab was
    // made.
    QVERIFY(!tab->canPost());
    // Waits for the load the tab began by itself to end before the tab is deleted.
    QTRY_VERIFY(tab->empty());
    // This page was never handed to a navigator, so the test deletes the tab itself.
    delete tab;
}

// A core application without a GUI is enough, since the models are used without any window. The
// include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ChatScreensTest)
#include "chat_screens_test.moc"

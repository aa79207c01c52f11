/*
 * Checks the client's side of the chat by driving the topic list and the topic screen against a
 * fake CRM. A test registers answers for the topic paths, opens a screen through openTopics() or
 * openTopic(), which starts the load, and waits for loading to end. Sending posts the trimmed
 * draft and then loads the topic again, so the messages shown come from the server. Two tests swap
 * in a broken transport through the static API settings, and these have to be put back before
 * other requests are made.
 */
#include "core/network/crm_api.h"
#include "features/portal/portal_chat_screen.h"
#include "features/portal/portal_routes.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

#include <stdexcept>

using namespace test_support;
using namespace std::chrono_literals;

// Lets Json values travel through the data columns and QFETCH. The macro has to stand outside of
// namespaces.
Q_DECLARE_METATYPE(Json)

namespace {

// Kept in one place because the tests that install a broken transport use it to restore the
// working one.
CrmApiSettings testApi()
{
    return {FakeCrm::transport(), {2000ms, 2000ms}, 2ms};
}

// Writes a row as author, side and text, for example "Marta|R|mío", where R marks the client's own
// messages and L the others. One list comparison then checks order, author, side and text
// together.
QStringList bubbles(const PortalMessageListModel &model)
{
    QStringList shown;
    for (const PortalMessageRow &row : model.rows())
        shown << row.author + (row.own ? QStringLiteral("|R|") : QStringLiteral("|L|")) + row.text;
    return shown;
}

// The parse result is dereferenced unchecked, so the text has to be valid JSON; it is called with
// literals only.
Json parsed(const char *text)
{
    return *json::parse(std::string_view(text));
}

} // namespace

/// The portal chat: the topics shared with the client and one topic's messages and writing bar.
class PortalChatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CrmApi::configure(testApi()); }
    void init();
    void cleanup();

    void topics();
    void topicsFailAndEmpty_data();
    void topicsFailAndEmpty();
    void topic_data();
    void topic();
    void emptyTopicCanBeWritten();
    void sendRules();
    void textTypedWhileSendingStays();
    void sendFailures();
    void routeOpensTopics();

private:
    SessionData session() const;
    PortalChatScreen *openTopics();
    PortalChatTopicScreen *openTopic(const Json &topic);
    [[nodiscard]] std::vector<RecordedRequest> requests(const QByteArray &method) const;

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
};

void PortalChatTest::init()
{
    // Repeated for each run because a failed check returns from a test at once, which could leave
    // the broken transport of that test in place for the next one.
    CrmApi::configure(testApi());
    m_fake.reset();
    // A path of its own for each test function and data row, so that late requests of one are not
    // counted in another.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
}

void PortalChatTest::cleanup()
{
    m_app.reset();
}

SessionData PortalChatTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@cliente.es");
    // routeOpensTopics() looks for this value in the header of the request.
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("portal");
    return s;
}

std::vector<RecordedRequest> PortalChatTest::requests(const QByteArray &method) const
{
    std::vector<RecordedRequest> mine;
    // The closing slash matters: without it the prefix /t1 would also match requests under /t10.
    const QByteArray prefix = QUrl(m_base).path().toUtf8() + '/';
    for (const RecordedRequest &request : m_fake.requests()) {
        if (request.target.startsWith(prefix) && request.method == method)
            mine.push_back(request);
    }
    return mine;
}

// Loading starts with the screen, so the answers, or a replaced transport, have to be in place
// before this is called.
PortalChatScreen *PortalChatTest::openTopics()
{
    auto *screen = new PortalChatScreen(m_app->context, session());
    m_app->navigator->replaceAll({PortalChatScreen::pageSource(), screen});
    return screen;
}

// Takes the topic as the list would hand it over, so odd or missing ids can be tried without a
// list.
PortalChatTopicScreen *PortalChatTest::openTopic(const Json &topic)
{
    auto *screen = new PortalChatTopicScreen(m_app->context, session(), topic);
    m_app->navigator->replaceAll({PortalChatTopicScreen::pageSource(), screen});
    return screen;
}

void PortalChatTest::topics()
{
    // Five entries give four cards. The first has both a preview and a channel name, and the
    // preview wins; the second falls back on the channel name; the third has neither and shows an
    // empty preview. The plain string is dropped, and the entry without a title gets the default
    // one.
    m_fake.on("GET", "/portal/chat/topics", FakeResponse::json(parsed(R"({"data":{"items":[
        {"id":1,"title":"Obra","last_message_preview":"Mañana","channel_name":"obra-canal"},
        {"id":2,"title":"Facturas","channel_name":"facturacion"},
        {"title":"Sin id"},
        "no es un tema",
        {"id":"x"}]}})")));
    PortalChatScreen *screen = openTopics();
    // Read before the event loop runs, so the screen has to count as loading from the start.
    QVERIFY(screen->loading());
    QTRY_VERIFY(!screen->loading());
    QVERIFY(!screen->failed());
    QVERIFY(!screen->empty());
    QStringList cards;
    for (int i = 0; i < screen->topics()->rowCount(); ++i) {
        const QModelIndex index = screen->topics()->index(i);
        cards << screen->topics()->data(index, PortalChatTopicListModel::TitleRole).toString() +
                     QLatin1Char('|') +
                     screen->topics()->data(index, PortalChatTopicListModel::PreviewRole).toString();
    }
    // Topics without an id stay listed.
    QCOMPARE(cards, (QStringList{"Obra|Mañana", "Facturas|facturacion", "Sin id|", "Conversación|"}));

    // A card opens its topic under the listed title; coming back reloads nothing.
    screen->openAt(3);
    auto *topic = qobject_cast<PortalChatTopicScreen *>(m_app->navigator->topModel());
    QVERIFY(topic);
    QCOMPARE(topic->title(), QStringLiteral("Conversación"));
    QTRY_VERIFY(!topic->loading());
    QVERIFY(m_app->navigator->back());
    // Leaves time for a reload to reach the fake CRM, if coming back started one.
    QTest::qWait(30);
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/portal/chat/topics")).size(), std::size_t(1));
}

void PortalChatTest::topicsFailAndEmpty_data()
{
    QTest::addColumn<int>(
        "answer"); // 0: no topics, 1: a refusal with a message, 2: no API failure, 3: no list
    QTest::newRow("no topics") << 0;
    QTest::newRow("the server's message is not shown") << 1;
    QTest::newRow("not an API failure") << 2;
    // A value of the wrong type where the list belongs counts as no topics, not as a failure.
    QTest::newRow("items not a list") << 3;
}

void PortalChatTest::topicsFailAndEmpty()
{
    QFETCH(int, answer);
    const Json refusal{{"message", "Chat desactivado."}};
    if (answer == 0)
        m_fake.on("GET", "/portal/chat/topics", FakeResponse::json({{"data", {{"items", Json::array()}}}}));
    if (answer == 1)
        m_fake.on("GET", "/portal/chat/topics", FakeResponse::json(refusal, 403));
    // Has to happen before the screen opens, as its first request already goes through the
    // transport set here.
    if (answer == 2)
        CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    if (answer == 3)
        m_fake.on("GET", "/portal/chat/topics", FakeResponse::json({{"data", {{"items", "x"}}}}));
    PortalChatScreen *screen = openTopics();
    QTRY_VERIFY(!screen->loading());
    const bool failure = answer == 1 || answer == 2;
    QCOMPARE(screen->failed(), failure);
    // The two states exclude each other: a failed load must not claim that there are no
    // conversations.
    QCOMPARE(screen->empty(), !failure);
    // The refusal said "Chat desactivado."; the screen's text is a fixed one that doesn't depend
    // on the answer.
    QCOMPARE(PortalChatScreen::loadFailureText(),
             QStringLiteral("No se pudieron cargar las conversaciones."));

    // The topic screen too keeps to its own words.
    m_fake.on("GET", "/portal/chat/topics/4",
              answer == 1 ? FakeResponse::json(refusal, 403)
                          : FakeResponse::json({{"data", Json::object()}}));
    // Opened while the broken transport of row 2 is still in place, so the topic's load fails in
    // the same way. For rows 0 and 3 the answer is an empty object, which loads as a topic without
    // messages.
    PortalChatTopicScreen *topic = openTopic(Json{{"id", 4}});
    QTRY_VERIFY(!topic->loading());
    // Restored only after the load has ended, or row 2 would not test the failure.
    CrmApi::configure(testApi());
    QCOMPARE(topic->failed(), failure);
    QCOMPARE(PortalChatTopicScreen::loadFailureText(), QStringLiteral("No se pudo cargar la conversación."));
}

void PortalChatTest::topic_data()
{
    QTest::addColumn<Json>("topic");
    QTest::addColumn<QString>("path"); // of the topic, both for loading and posting
    QTest::addColumn<QString>("title");
    QTest::addColumn<Json>("detail");
    QTest::addColumn<QStringList>("bubbles");
    // A message is the client's own only if its actor is an object whose type is exactly "client";
    // "CLIENT" stays on the left. A missing name becomes "Equipo" even on an own message. The
    // number 12 is shown as text, a missing body as an empty one, and the plain string is dropped,
    // so nine entries give eight bubbles.
    const Json actors = parsed(R"({"messages":[
        {"body_text":"sin actor"},
        {"actor":"client","body_text":"actor de texto"},
        {"actor":["client"],"body_text":"actor lista"},
        {"actor":{"type":"client","name":"Marta"},"body_text":"mío"},
        {"actor":{"type":"client"},"body_text":"mío sin nombre"},
        {"actor":{"type":"staff","name":"Luis"},"body_text":"del equipo"},
        {"actor":{"type":"CLIENT","name":"Eva"},"body_text":12},
        {"actor":{"name":"Ana"}},
        "no es un mensaje"]})");
    QTest::newRow("whole id, who wrote") << Json{{"id", 7}, {"title", "Obra"}} << "/portal/chat/topics/7"
                                         << "Obra" << actors
                                         << QStringList{"Equipo|L|sin actor",
                                                        "Equipo|L|actor de texto",
                                                        "Equipo|L|actor lista",
                                                        "Marta|R|mío",
                                                        "Equipo|R|mío sin nombre",
                                                        "Luis|L|del equipo",
                                                        "Eva|L|12",
                                                        "Ana|L|"};
    // Digits in a string work as the number: "7" leads to the same path as 7.
    QTest::newRow("id as text") << Json{{"id", "7"}} << "/portal/chat/topics/7"
                                << "Conversación" << Json::object() << QStringList{};
    // Without a usable id the path ends in 0. The messages are a string here, which shows as an
    // empty topic.
    QTest::newRow("id missing") << Json{{"title", "T"}} << "/portal/chat/topics/0"
                                << "T" << Json{{"messages", "x"}} << QStringList{};
    // A fraction is not cut down to 7: the id is treated as unusable and becomes 0.
    QTest::newRow("id with a fraction") << Json{{"id", 7.5}} << "/portal/chat/topics/0"
                                        << "Conversación" << Json::object() << QStringList{};
    QTest::newRow("id a word") << Json{{"id", "siete"}} << "/portal/chat/topics/0"
                               << "Conversación" << Json::object() << QStringList{};
}

void PortalChatTest::topic()
{
    QFETCH(Json, topic);
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(Json, detail);
    QFETCH(QStringList, bubbles);
    m_fake.on("GET", path, FakeResponse::json({{"data", detail}}));
    // Registered under the same path as the load, so a topic whose id was read differently for
    // posting would not find its answer.
    m_fake.on("POST", path + QStringLiteral("/messages"), FakeResponse::json({{"ok", true}}));
    PortalChatTopicScreen *screen = openTopic(topic);
    QCOMPARE(screen->title(), title);
    QTRY_VERIFY(!screen->loading());
    QVERIFY(!screen->failed());
    // The local column variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(::bubbles(*screen->messages()), bubbles);
    QCOMPARE(screen->empty(), bubbles.isEmpty());

    screen->setDraft(QStringLiteral("  Hola, equipo \n"));
    syncWait(screen->sendMessage());
    const auto posts = m_fake.operationsTo(path + QStringLiteral("/messages"));
    QCOMPARE(posts.size(), std::size_t(1));
    QCOMPARE(json::textOf(*posts.front().json, "message"), QStringLiteral("Hola, equipo"));
    // One load from opening the screen and one after the post.
    QCOMPARE(m_fake.requestsTo(path).size(), std::size_t(2));
    QCOMPARE(screen->draft(), QString());
}

void PortalChatTest::emptyTopicCanBeWritten()
{
    // The answers are used in turn: the first load finds no messages, the reload after the post
    // finds one.
    m_fake.on("GET", "/portal/chat/topics/3",
              std::vector<FakeResponse>{FakeResponse::json({{"data", {{"messages", Json::array()}}}}),
                                        FakeResponse::json(parsed(R"({"data":{"messages":[
                                            {"actor":{"type":"client","name":"Marta"},"body_text":"Primero"}]}})"))});
    m_fake.on("POST", "/portal/chat/topics/3/messages", FakeResponse::json({{"ok", true}}));
    PortalChatTopicScreen *screen = openTopic(Json{{"id", 3}, {"title", "Nueva"}});
    QTRY_VERIFY(!screen->loading());
    QVERIFY(screen->empty());
    screen->setDraft(QStringLiteral("Primero"));
    syncWait(screen->sendMessage());
    // No waiting is needed, as sendMessage() finishes only after the reload. The bubble carries
    // the author's name, which only the second answer contains.
    QVERIFY(!screen->empty());
    QCOMPARE(::bubbles(*screen->messages()), QStringList{"Marta|R|Primero"});
}

void PortalChatTest::sendRules()
{
    m_fake.on("GET", "/portal/chat/topics/3", FakeResponse::json({{"data", {{"messages", Json::array()}}}}));
    // Delaying the answer keeps the post running long enough for the further attempts below to
    // meet it.
    m_fake.on("POST", "/portal/chat/topics/3/messages",
              FakeResponse::json({{"ok", true}}).afterHeaders(100ms));
    PortalChatTopicScreen *screen = openTopic(Json{{"id", 3}});
    QTRY_VERIFY(!screen->loading());

    screen->setDraft(QStringLiteral("  \n\t"));
    // Blanks alone are not sent, and the call still completes instead of leaving the wait hanging.
    syncWait(screen->sendMessage());
    QVERIFY(requests("POST").empty());

    screen->setDraft(QStringLiteral("Uno"));
    screen->send();
    QVERIFY(screen->sending());
    screen->send(); // a second press while the post runs does nothing
    // The guard covers both ways in: awaiting sendMessage() directly while a post runs adds no
    // second one either.
    syncWait(screen->sendMessage());
    QTRY_VERIFY(!screen->sending());
    // One post in all, counting the blank draft, the double press and the direct call.
    QCOMPARE(requests("POST").size(), std::size_t(1));
}

void PortalChatTest::textTypedWhileSendingStays()
{
    m_fake.on("GET", "/portal/chat/topics/3", FakeResponse::json({{"data", {{"messages", Json::array()}}}}));
    m_fake.on("POST", "/portal/chat/topics/3/messages",
              FakeResponse::json({{"ok", true}}).afterHeaders(100ms));
    PortalChatTopicScreen *screen = openTopic(Json{{"id", 3}});
    QTRY_VERIFY(!screen->loading());

    // Blanks typed after the text still count as the text sent.
    screen->setDraft(QStringLiteral("Uno"));
    // The send is already under way when this returns, so the draft can be changed before its
    // result is awaited.
    auto sending = screen->sendMessage();
    // Compared without the blanks at its ends, "Uno  " equals the "Uno" that was sent, so the
    // field is cleared.
    screen->setDraft(QStringLiteral("Uno  "));
    syncWait(std::move(sending));
    QCOMPARE(screen->draft(), QString());

    // Anything more is kept, and the field was editable all along.
    screen->setDraft(QStringLiteral("Dos"));
    sending = screen->sendMessage();
    QVERIFY(screen->sending());
    screen->setDraft(QStringLiteral("Dos y tres"));
    syncWait(std::move(sending));
    QCOMPARE(screen->draft(), QStringLiteral("Dos y tres"));
    // The text was taken when sending began; what was typed later stays in the field and is not in
    // the post.
    QCOMPARE(json::textOf(*requests("POST").back().json, "message"), QStringLiteral("Dos"));
}

void PortalChatTest::sendFailures()
{
    m_fake.on("GET", "/portal/chat/topics/3", FakeResponse::json({{"data", {{"messages", Json::array()}}}}));
    m_fake.on("POST", "/portal/chat/topics/3/messages",
              FakeResponse::json({{"message", "Tema cerrado."}}, 409));
    PortalChatTopicScreen *screen = openTopic(Json{{"id", 3}});
    QTRY_VERIFY(!screen->loading());
    screen->setDraft(QStringLiteral("Hola"));
    syncWait(screen->sendMessage());
    // Unlike a failed load, a refused post shows the server's own message. The draft stays for
    // another try.
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Tema cerrado."));
    QCOMPARE(screen->draft(), QStringLiteral("Hola"));
    QVERIFY(!screen->sending());

    // Posted, but the reload is refused: its message, and the area's own failure text.
    m_fake.on("POST", "/portal/chat/topics/3/messages", FakeResponse::json({{"ok", true}}));
    m_fake.on("GET", "/portal/chat/topics/3", FakeResponse::json({{"message", "Sin acceso."}}, 403));
    // Removes the earlier message, so that the text checked below can only come from this send.
    m_app->messenger->clearSnackBars();
    syncWait(screen->sendMessage());
    // The post itself worked, so the draft is cleared although the reload failed; keeping it would
    // invite sending the same text twice.
    QCOMPARE(screen->draft(), QString());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Sin acceso."));
    QVERIFY(screen->failed());

    // A failure that is no API failure is shown and frees the button.
    screen->setDraft(QStringLiteral("Otra vez"));
    m_app->messenger->clearSnackBars();
    CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    screen->send();
    // The working transport may come back only after the send has run to its end, so the wait is
    // on the screen's tasks.
    QTRY_VERIFY(!screen->tasks()->busy());
    CrmApi::configure(testApi());
    // The error's own text reaches the user, and the draft is kept just as after a refusal by the
    // server.
    QCOMPARE(m_app->messenger->text(), QStringLiteral("transporte roto"));
    QVERIFY(!screen->sending());
    QCOMPARE(screen->draft(), QStringLiteral("Otra vez"));
}

void PortalChatTest::routeOpensTopics()
{
    installPortalRoutes(m_app->context);
    QVERIFY(m_app->context.routes.portalChat);
    // The route takes only the session and returns the page without showing it; the test puts it
    // on the navigator itself.
    const NavigatorPage page = m_app->context.routes.portalChat(session());
    QCOMPARE(page.source, PortalChatScreen::pageSource());
    QVERIFY(qobject_cast<PortalChatScreen *>(page.model));
    m_app->navigator->replaceAll(page);
    // No answer is registered, because only the request matters here: the screen made by the route
    // has to load by itself, once.
    QTRY_COMPARE(m_fake.requestsTo(QStringLiteral("/portal/chat/topics")).size(), std::size_t(1));
    // The session's access token goes out in the portal's own header.
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/portal/chat/topics")).front().header("X-Portal-Token"),
             QByteArray("tok"));
}

QTEST_MAIN(PortalChatTest)
#include "portal_chat_test.moc"

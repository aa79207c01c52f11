/*
 * Checks how chat JSON becomes channels, topics, messages and references, and what ChatRepository
 * sends to a fake CRM and accepts from it. The reader tests call fromJson() on table rows and need
 * no server answer. The repository tests register an answer on m_fake, wait for the call with
 * syncWait and compare the result, the recorded request or both. Calls that must fail go through
 * failureOf, which hands back the CrmApiException. init() sets a new base address before each
 * test, and session() carries it into the calls.
 */
#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "features/chat/chat_models.h"
#include "features/chat/chat_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Json is a column type here: addColumn<Json>() and QFETCH(Json, ...) pass the value through
// QVariant, which needs a registered metatype. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Json)

/// The chat's tolerant readers and its requests against the fake CRM.
class ChatRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The configuration is static, so the repositories the tests create on the spot need no
    // transport of their own.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();

    void channelReader_data();
    void channelReader();
    void topicReader_data();
    void topicReader();
    void authors_data();
    void authors();
    void mentions_data();
    void mentions();
    void snapshotsReadTheTopLevel();
    void conversationAndChanges();
    void invalidAnswers_data();
    void invalidAnswers();
    void referenceTypeStaysOneSegment_data();
    void referenceTypeStaysOneSegment();
    void failuresPropagate();

private:
    SessionData session() const;

    FakeCrm m_fake;
    QString m_base;
    // Survives init(), so each data row gets an address not used before in the run.
    int m_counter = 0;
};

// The reset comes first, so answers and recorded requests of the previous test are gone before the
// new address is set.
void ChatRepositoryTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

// Each repository call takes the session as an argument, so no login step comes before it.
SessionData ChatRepositoryTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    return s;
}

// A field that is missing or of the wrong shape gives a default instead of an error: id and unread
// 0, name "Canal", empty slug, kind "team" and no right to create.
void ChatRepositoryTest::channelReader_data()
{
    QTest::addColumn<Json>("object");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("unread");
    QTest::addColumn<bool>("canCreate");
    // Whole numbers written as text are accepted: "4" reads as 4.
    QTest::newRow("full, integers as text")
        << Json::parse(R"({"id":"4","name":"Ventas","slug":"ventas","channel_kind":"client","unread_count":"3",
                          "permissions":{"can_create_topic":true}})")
        << qint64(4) << "Ventas" << "ventas" << "client" << qint64(3) << true;
    QTest::newRow("nothing") << Json::object() << qint64(0) << "Canal" << "" << "team" << qint64(0) << false;
    // A JSON null takes the same default as a missing key.
    QTest::newRow("nulls") << Json::parse(R"({"name":null,"channel_kind":null,"slug":null})") << qint64(0)
                           << "Canal" << "" << "team" << qint64(0) << false;
    // A real number is not taken as an integer even when it is whole, so 3.0 gives 0 just as 2.5
    // does. The empty name is a present text and stays empty instead of becoming "Canal".
    QTest::newRow("3.0 reads as 0") << Json::parse(R"({"id":3.0,"unread_count":2.5,"name":""})") << qint64(0) << ""
                                    << "" << "team" << qint64(0) << false;
    // Only the JSON value true grants the right; neither the text "true" nor the number 1 does.
    QTest::newRow("permission as text") << Json::parse(R"({"permissions":{"can_create_topic":"true"}})")
                                        << qint64(0) << "Canal" << "" << "team" << qint64(0) << false;
    QTest::newRow("permission as 1") << Json::parse(R"({"permissions":{"can_create_topic":1}})") << qint64(0)
                                     << "Canal" << "" << "team" << qint64(0) << false;
    // The right is read inside the permissions object, so the same key at the top level has no
    // effect.
    QTest::newRow("permissions not an object")
        << Json::parse(R"({"permissions":true,"can_create_topic":true})") << qint64(0) << "Canal" << "" << "team"
        << qint64(0) << false;
}

// QTEST compares a value with the column of that name in the current row, so the expected values
// need no QFETCH of their own.
void ChatRepositoryTest::channelReader()
{
    QFETCH(Json, object);
    const ChatChannel channel = ChatChannel::fromJson(object);
    QTEST(channel.id, "id");
    QTEST(channel.name, "name");
    QTEST(channel.slug, "slug");
    QTEST(channel.channelKind, "kind");
    QTEST(channel.unreadCount, "unread");
    QTEST(channel.canCreateTopic, "canCreate");
}

// Follows the channel's rules with other defaults: title "Conversación", status "open" and no
// right to post.
void ChatRepositoryTest::topicReader_data()
{
    QTest::addColumn<Json>("object");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("canPost");
    QTest::newRow("full") << Json::parse(
        R"({"id":9,"title":"Entrega","status":"resolved","unread_count":1,"permissions":{"can_post":true}})")
                          << qint64(9) << "Entrega" << "resolved" << true;
    QTest::newRow("nothing") << Json::object() << qint64(0) << "Conversación" << "open" << false;
    QTest::newRow("can_post as text") << Json::parse(R"({"id":"2","permissions":{"can_post":"true"}})") << qint64(2)
                                      << "Conversación" << "open" << false;
    QTest::newRow("no permissions") << Json::parse(R"({"id":2,"can_post":true})") << qint64(2) << "Conversación"
                                    << "open" << false;
    // A number in a text field is turned into text, so status 7 becomes "7", while the null title
    // takes its default.
    QTest::newRow("whole real id") << Json::parse(R"({"id":3.0,"title":null,"status":7})") << qint64(0)
                                   << "Conversación" << "7" << false;
}

void ChatRepositoryTest::topicReader()
{
    QFETCH(Json, object);
    const ChatTopic topic = ChatTopic::fromJson(object);
    QTEST(topic.id, "id");
    QTEST(topic.title, "title");
    QTEST(topic.status, "status");
    QTEST(topic.canPost, "canPost");
}

// The author's id and name fall back separately: an actor with id 5 and a null name keeps the 5
// and is called "Usuario".
void ChatRepositoryTest::authors_data()
{
    QTest::addColumn<Json>("object");
    QTest::addColumn<qint64>("actorId");
    QTest::addColumn<QString>("actorName");
    QTest::newRow("actor") << Json::parse(R"({"actor":{"id":"7","name":"Eva"}})") << qint64(7) << "Eva";
    QTest::newRow("no actor") << Json::parse(R"({"body_text":"hola"})") << qint64(0) << "Usuario";
    // A plain text is not used as the name; without an object both fields take their defaults.
    QTest::newRow("actor not an object") << Json::parse(R"({"actor":"Eva"})") << qint64(0) << "Usuario";
    QTest::newRow("actor without a name") << Json::parse(R"({"actor":{"id":5,"name":null}})") << qint64(5)
                                          << "Usuario";
}

void ChatRepositoryTest::authors()
{
    QFETCH(Json, object);
    const ChatMessage message = ChatMessage::fromJson(object);
    QTEST(message.actorId, "actorId");
    QTEST(message.actorName, "actorName");
}

// Two questions are settled here: which mentions become references, and which label each one
// shows.
void ChatRepositoryTest::mentions_data()
{
    QTest::addColumn<Json>("mentions");
    QTest::addColumn<QStringList>("labels");
    // None of these has a label, so the type supplies it. Types are matched with their case, so
    // "Task" is as unknown as "ticket"; an unknown type is kept and shown as "Referencia".
    QTest::newRow("entities by type") << Json::parse(R"([
        {"entity_type":"task","entity_id":1},{"entity_type":"note","entity_id":"2"},
        {"entity_type":"budget","entity_id":3},{"entity_type":"calendar_event","entity_id":4},
        {"entity_type":"Task","entity_id":5},{"entity_type":"ticket","entity_id":6}])")
                                      << QStringList{"Tarea", "Nota", "Presupuesto", "Agenda", "Referencia",
                                                     "Referencia"};
    // Dropped are people, an empty or missing type, ids of 0 or below, and elements that are no
    // object. The id 1.0 goes too, since a real number reads as 0. Of the nine elements only the
    // last remains.
    QTest::newRow("people and incomplete mentions dropped") << Json::parse(R"([
        {"entity_type":"user","entity_id":2,"label":"Luis"},{"entity_type":"","entity_id":3,"label":"Vacío"},
        {"entity_id":4,"label":"Sin tipo"},{"entity_type":"task","entity_id":0,"label":"Cero"},
        {"entity_type":"task","entity_id":-2,"label":"Negativo"},{"entity_type":"task","entity_id":1.0},
        "task", 7, {"entity_type":"task","entity_id":8,"label":"Queda"}])")
                                                            << QStringList{"Queda"};
    // The label comes first, then entity_label, then the name of the type. A null label passes on
    // to the next choice, and so does the empty one in the last element, which ends as "Nota".
    QTest::newRow("entity_label only") << Json::parse(R"([{"entity_type":"note","entity_id":1,"entity_label":"Acta"},
        {"entity_type":"note","entity_id":2,"label":null,"entity_label":"Acta 2"},
        {"entity_type":"note","entity_id":3,"label":"Propia","entity_label":"Otra"},
        {"entity_type":"note","entity_id":4,"label":""}])")
                                       << QStringList{"Acta", "Acta 2", "Propia", "Nota"};
    // A single mention outside a list is ignored, though it would be valid inside one.
    QTest::newRow("not a list") << Json::parse(R"({"entity_type":"task","entity_id":1})") << QStringList{};
}

void ChatRepositoryTest::mentions()
{
    QFETCH(Json, mentions);
    QFETCH(QStringList, labels);
    // References are read as part of a message, so the row's value is wrapped in an otherwise
    // empty one.
    const ChatMessage message = ChatMessage::fromJson(Json{{"mentions", mentions}});
    QStringList read;
    for (const ChatReference &reference : message.references)
        read << reference.label();
    QCOMPARE(read, labels);
}

// The lists count only at the top level: the channel 99 under data must not show up.
void ChatRepositoryTest::snapshotsReadTheTopLevel()
{
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json(Json::parse(R"({
        "channels":[{"id":1,"name":"General"},"ruido",{"id":0,"name":"Sin id"}],
        "topics":[{"id":5}],
        "data":{"channels":[{"id":99}]}})")));
    // Without a channel id the snapshot comes from the bootstrap path; the call with 12 further
    // down asks for that channel's topics.
    const ChatSnapshot bootstrap = syncWait(ChatRepository().snapshot(session()));
    // Nothing is dropped for its id; only what is no object.
    QCOMPARE(bootstrap.channels.size(), std::size_t(2));
    QCOMPARE(bootstrap.channels[1].name, QStringLiteral("Sin id"));
    QCOMPARE(bootstrap.topics.size(), std::size_t(1));

    m_fake.on("GET", "/staff/talvora/channels/12/topics",
              FakeResponse::json(Json::parse(R"({"channels":{"id":1},"topics":[{"id":7,"title":"A"},{"id":6}]})")));
    const ChatSnapshot channel = syncWait(ChatRepository().snapshot(session(), 12));
    // Channels given as an object read as an empty list, and the topics beside them are still
    // used.
    QVERIFY(channel.channels.empty());
    QCOMPARE(channel.topics.size(), std::size_t(2));
    // The served order is kept, 7 before 6, without sorting by id.
    QCOMPARE(channel.topics[0].id, 7);
    QCOMPARE(channel.topics[1].title, QStringLiteral("Conversación"));
}

// Takes the four calls on a topic or a record through their good case, checking the answer read
// and, for the two that write, the body sent.
void ChatRepositoryTest::conversationAndChanges()
{
    m_fake.on("GET", "/staff/talvora/topics/8", FakeResponse::json(Json::parse(R"({
        "topic":{"id":8,"title":"Obra","permissions":{"can_post":true}},
        "messages":[{"body_text":"uno","actor":{"id":1,"name":"Ana"}},{"body_text":"dos"}]})")));
    const ChatConversation conversation = syncWait(ChatRepository().topic(session(), 8));
    QCOMPARE(conversation.topic.title, QStringLiteral("Obra"));
    QVERIFY(conversation.topic.canPost);
    QCOMPARE(conversation.messages.size(), std::size_t(2));
    // A message without an actor gets the default name here too, so the repository uses the same
    // reader as the table tests.
    QCOMPARE(conversation.messages[1].actorName, QStringLiteral("Usuario"));

    m_fake.on("POST", "/staff/talvora/topics/8/messages",
              FakeResponse::json(Json::parse(R"({"message":{"body_text":" hola ","actor":{"id":1}}})")));
    const ChatMessage sent =
        syncWait(ChatRepository().sendMessage(session(), QStringLiteral(" hola "), 8, QString()));
    // The text keeps its outer blanks both ways: as read from the answer and, below, as sent in
    // the request.
    QCOMPARE(sent.bodyText, QStringLiteral(" hola "));
    const RecordedRequest post = m_fake.requestsTo(QStringLiteral("/staff/talvora/topics/8/messages")).at(0);
    // QVERIFY leaves the test when it fails, so the next line can rely on a JSON body being there.
    QVERIFY(post.json && post.json->at("message") == " hola ");
    // The rest of the id is generated, so only its prefix can be compared.
    QVERIFY(post.json->at("client_operation_id").get<std::string>().starts_with("mob-"));

    m_fake.on("POST", "/staff/talvora/topics",
              FakeResponse::json(Json::parse(R"({"topic":{"id":30,"title":"Nuevo"}})")));
    const ChatTopic created =
        syncWait(ChatRepository().createTopic(session(), 4, QStringLiteral("Nuevo"), QString()));
    QCOMPARE(created.id, 30);
    const RecordedRequest create = m_fake.requestsTo(QStringLiteral("/staff/talvora/topics")).at(0);
    // The channel id has to travel as a JSON integer, not as text, although the readers accept
    // both.
    QVERIFY(create.json && create.json->at("channel_id").is_number_integer());
    QVERIFY(create.json->at("channel_id") == 4 && create.json->at("title") == "Nuevo");

    m_fake.on("GET", "/staff/talvora/references/task/3",
              FakeResponse::json(Json::parse(R"({"data":{"title":"Llamar","id":3},"title":"fuera"})")));
    // A reference is unwrapped from data, unlike the other answers, which are read at the top
    // level. The outer title "fuera" must therefore not appear in the record.
    const Json record = syncWait(ChatRepository().reference(session(), {QStringLiteral("task"), 3, QString()}));
    QVERIFY(record == Json::parse(R"({"title":"Llamar","id":3})"));
}

// The call column selects the request: 0 reads a topic, 1 sends a message, 2 reads a reference and
// 3 creates a topic. Each has its own message for an answer without the expected object.
void ChatRepositoryTest::invalidAnswers_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QString>("message");
    // Neither the messages nor a topic nested under data make up for the missing top-level topic.
    QTest::newRow("topic with messages but no topic")
        << 0 << Json::parse(R"({"messages":[{"body_text":"x"}],"data":{"topic":{"id":1}}})")
        << "El CRM no devolvió la conversación de Talvora.";
    QTest::newRow("topic as a list") << 0 << Json::parse(R"({"topic":[{"id":1}]})")
                                     << "El CRM no devolvió la conversación de Talvora.";
    QTest::newRow("message missing") << 1 << Json::parse(R"({"data":{"message":{}}})")
                                     << "El CRM no devolvió el mensaje de Talvora.";
    // The reverse of the topic rows: a reference must come under data, so a record at the top
    // level is refused.
    QTest::newRow("reference at the top level") << 2 << Json::parse(R"({"title":"x"})")
                                                << "El CRM no devolvió la referencia.";
    QTest::newRow("reference data as text") << 2 << Json::parse(R"({"data":"x"})")
                                            << "El CRM no devolvió la referencia.";
    QTest::newRow("created topic missing") << 3 << Json::parse(R"({"data":{"topic":{"id":1}}})")
                                           << "El CRM no devolvió la conversación creada.";
}

void ChatRepositoryTest::invalidAnswers()
{
    QFETCH(int, call);
    QFETCH(Json, answer);
    QFETCH(QString, message);
    // Serves whatever path the chosen call uses, so the table needs no paths. The answer is
    // captured by value because the handler stays with m_fake after this function has returned.
    m_fake.otherwise([answer](const RecordedRequest &) { return FakeResponse::json(answer); });
    const ChatRepository repository;
    // Stays empty when a call succeeds, which the check after the switch reports as a failure.
    std::optional<CrmApiException> failure;
    switch (call) {
    case 0: failure = failureOf<CrmApiException>(repository.topic(session(), 1)); break;
    case 1:
        failure =
            failureOf<CrmApiException>(repository.sendMessage(session(), QStringLiteral("x"), 1, QString()));
        break;
    case 2:
        failure = failureOf<CrmApiException>(repository.reference(session(), {QStringLiteral("note"), 1, QString()}));
        break;
    default:
        failure =
            failureOf<CrmApiException>(repository.createTopic(session(), 1, QStringLiteral("x"), QString()));
        break;
    }
    QVERIFY(failure);
    // The exchange itself goes through; it is the content that is refused, hence a kind of its own
    // and a message naming what is missing.
    QCOMPARE(failure->kind(), CrmApiErrorKind::invalidResponse);
    QCOMPARE(failure->message(), message);
}

// The type is percent-encoded before it goes into the path. In "task/../../admin" each slash
// becomes %2F, so the dots cannot climb to another path; likewise ? and # can start neither a
// query nor a fragment.
void ChatRepositoryTest::referenceTypeStaysOneSegment_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("path");
    QTest::newRow("slash") << "task/../../admin" << "/staff/talvora/references/task%2F..%2F..%2Fadmin/5";
    QTest::newRow("query") << "note?id=1&x" << "/staff/talvora/references/note%3Fid%3D1%26x/5";
    QTest::newRow("hash and blank") << "a b#c" << "/staff/talvora/references/a%20b%23c/5";
}

// Checks the path twice: as built by the static referencePath(), and as it arrives at the server
// after the network layer has handled it.
void ChatRepositoryTest::referenceTypeStaysOneSegment()
{
    QFETCH(QString, type);
    QFETCH(QString, path);
    QCOMPARE(ChatRepository::referencePath({type, 5, QString()}), path);
    // Both address forms reach the server with the type as one segment.
    std::vector<QString> seen;
    // Records each path and answers 404, so the call fails by design and the paths seen on the way
    // are what counts.
    m_fake.otherwise([&seen](const RecordedRequest &request) {
        seen.push_back(request.apiPath);
        return FakeResponse::json({{"message", "no"}}, 404);
    });
    QVERIFY(failureOf<CrmApiException>(ChatRepository().reference(session(), {type, 5, QString()})));
    // Without this check the loop below would pass on an empty list.
    QVERIFY(!seen.empty());
    for (const QString &apiPath : seen)
        QCOMPARE(apiPath, path);
}

// An HTTP error reaches the caller unchanged: 403 becomes the kind forbidden, and the text comes
// from the server's answer.
void ChatRepositoryTest::failuresPropagate()
{
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json({{"message", "Sin acceso al chat"}}, 403));
    const auto failure = failureOf<CrmApiException>(ChatRepository().snapshot(session()));
    QVERIFY(failure);
    QCOMPARE(failure->kind(), CrmApiErrorKind::forbidden);
    QCOMPARE(failure->message(), QStringLiteral("Sin acceso al chat"));
    // The refusal is final: no second request follows it.
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/talvora/bootstrap")).size(), std::size_t(1));
}

// The tests cover readers and requests without any interface, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(ChatRepositoryTest)
#include "chat_repository_test.moc"

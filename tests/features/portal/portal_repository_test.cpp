/*
 * Runs PortalRepository against a fake CRM and checks both directions: how JSON answers become
 * records, and what the requests look like when they arrive. The table-driven answer tests hand
 * one body to serveEverywhere(), which registers it for list paths and single-record paths alike,
 * so one row shows where the calls agree and where they differ. readPaths() and changeBodies()
 * instead read back the requests the fake recorded. syncWait() finishes each call before the next
 * begins, so the recorded order is the call order. init() moves each run to a new base URL, which
 * session() then picks up.
 */
#include "core/network/crm_api.h"
#include "features/portal/portal_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Takes any range whose records have an id, so tickets and knowledge pages share it. The order is
// kept, and the comparisons therefore check the order as well.
QList<qint64> idsOf(const auto &records)
{
    QList<qint64> ids;
    for (const auto &record : records)
        ids << record.id;
    return ids;
}

// Each row is compared as its dumped JSON, so a changed value, an added key or another key order
// shows up.
QStringList texts(const std::vector<Json> &rows)
{
    QStringList result;
    for (const Json &row : rows)
        result << json::dump(row);
    return result;
}

// Lists the keys in the order the object yields them. The expected lists in changeBodies() are not
// alphabetical, so they also hold the order in which the body was written.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << json::qs(it.key());
    return keys;
}

} // namespace

/// The portal's requests and how their answers are read.
class PortalRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();

    void listIds_data();
    void listIds();
    void listShapes_data();
    void listShapes();
    void recordFields_data();
    void recordFields();
    void objectAnswers_data();
    void objectAnswers();
    void readPaths();
    void changeBodies();
    void failuresReachTheCaller();

private:
    SessionData session() const;
    void serveEverywhere(const QByteArray &answer);

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    // One repository serves the whole class: each call is given a session, and with it the base
    // URL of the current run.
    PortalRepository m_repository;
};

void PortalRepositoryTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

// Built on each call because init() changes m_base; a stored session would point at an earlier
// run.
SessionData PortalRepositoryTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@cliente.es");
    s.accessToken = QStringLiteral("portal-token");
    s.audience = QStringLiteral("portal");
    return s;
}

// The single-record paths are registered for id 5 alone, so a test using this answer must ask for
// 5. The energy contract has its id in the query string, which is part of the registered path.
void PortalRepositoryTest::serveEverywhere(const QByteArray &answer)
{
    for (const char *path : {"/portal/tickets", "/portal/knowledge/pages", "/portal/meetings",
                             "/portal/modules/energia/contracts", "/portal/summary", "/portal/tickets/5",
                             "/portal/knowledge/pages/5", "/portal/modules/energia/contract?id=5"})
        m_fake.on("GET", QString::fromLatin1(path), FakeResponse::raw(200, "application/json", answer));
}

void PortalRepositoryTest::listIds_data()
{
    QTest::addColumn<QByteArray>("id"); // the JSON of "id", or empty for no key
    QTest::addColumn<bool>("kept");
    QTest::newRow("number") << QByteArray("12") << true;
    QTest::newRow("text") << QByteArray("\"12\"") << true;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("zero") << QByteArray("0") << false;
    QTest::newRow("zero text") << QByteArray("\"0\"") << false;
    QTest::newRow("negative") << QByteArray("-4") << false;
    QTest::newRow("word") << QByteArray("\"doce\"") << false;
    QTest::newRow("fraction") << QByteArray("12.5") << false;
    // A whole value is not enough: 7.0 is written as a real number and is refused, while 12 and
    // "12" both pass.
    QTest::newRow("whole real") << QByteArray("7.0") << false;
    QTest::newRow("fraction text") << QByteArray("\"12.5\"") << false;
    // This value exceeds the largest qint64, 9223372036854775807, so the row is dropped instead of
    // getting a wrapped id.
    QTest::newRow("too large") << QByteArray("\"99999999999999999999\"") << false;
}

void PortalRepositoryTest::listIds()
{
    QFETCH(QByteArray, id);
    QFETCH(bool, kept);
    // An empty id leaves the key out, which differs from the row "null", where the key is there
    // with a null value. The row "number" gives {"id":12,"title":"A"}.
    const QByteArray row =
        id.isEmpty() ? QByteArray("{\"title\":\"A\"}") : "{\"id\":" + id + ",\"title\":\"A\"}";
    serveEverywhere("{\"data\":{\"items\":[" + row + "]}}");
    const QList<qint64> expected = kept ? QList<qint64>{12} : QList<qint64>{};
    QCOMPARE(idsOf(syncWait(m_repository.tickets(session()))), expected);
    QCOMPARE(idsOf(syncWait(m_repository.knowledgePages(session()))), expected);
    // Meetings and energy contracts keep every row, with whatever id it has.
    QCOMPARE(syncWait(m_repository.meetings(session())).size(), std::size_t(1));
    QCOMPARE(syncWait(m_repository.energyContracts(session())).size(), std::size_t(1));
}

void PortalRepositoryTest::listShapes_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QList<qint64>>("ids"); // tickets and knowledge pages
    QTest::addColumn<QStringList>("rows");  // meetings and energy contracts
    // 5, "x", null and the nested list are no objects and drop out of each list. {"title":"sin
    // id"} has no id, so tickets and knowledge pages lose it while meetings and contracts keep it.
    // What remains is 3 then 1, in the server's order, and the "1" stays a text in the raw rows.
    QTest::newRow("mixed items in order")
        << QByteArray(R"({"data":{"items":[{"id":3},5,"x",null,[{"id":4}],{"title":"sin id"},{"id":"1"}]}})")
        << QList<qint64>{3, 1} << QStringList{R"({"id":3})", R"({"title":"sin id"})", R"({"id":"1"})"};
    QTest::newRow("items not a list")
        << QByteArray(R"({"data":{"items":{"id":1}}})") << QList<qint64>{} << QStringList{};
    QTest::newRow("data not an object")
        << QByteArray(R"({"data":[{"id":1}]})") << QList<qint64>{} << QStringList{};
    // The list is looked for inside "data" alone; an "items" beside it must not be picked up.
    QTest::newRow("items beside data")
        << QByteArray(R"({"items":[{"id":1}],"data":{}})") << QList<qint64>{} << QStringList{};
    // A 200 with no body counts as an empty list, not as a failure.
    QTest::newRow("empty body") << QByteArray() << QList<qint64>{} << QStringList{};
}

void PortalRepositoryTest::listShapes()
{
    QFETCH(QByteArray, answer);
    QFETCH(QList<qint64>, ids);
    QFETCH(QStringList, rows);
    serveEverywhere(answer);
    QCOMPARE(idsOf(syncWait(m_repository.tickets(session()))), ids);
    QCOMPARE(idsOf(syncWait(m_repository.knowledgePages(session()))), ids);
    QCOMPARE(texts(syncWait(m_repository.meetings(session()))), rows);
    QCOMPARE(texts(syncWait(m_repository.energyContracts(session()))), rows);
}

void PortalRepositoryTest::recordFields_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QStringList>("ticket"); // title, status, priority
    QTest::addColumn<QStringList>("page");   // title, summary, book title, article title
    QTest::newRow("defaults") << QByteArray(R"({"id":1})")
                              << QStringList{"Ticket sin asunto", "open", "normal"}
                              << QStringList{"Página", "", "", ""};
    QTest::newRow("nulls take the defaults")
        << QByteArray(R"({"id":1,"title":null,"status":null,"priority":null,"summary":null})")
        << QStringList{"Ticket sin asunto", "open", "normal"} << QStringList{"Página", "", "", ""};
    // An empty text is a value the server sent, so no default replaces it.
    QTest::newRow("empty texts stay empty")
        << QByteArray(R"({"id":1,"title":"","status":"","priority":"","summary":"","book_title":""})")
        << QStringList{"", "", ""} << QStringList{"", "", "", ""};
    // Other JSON types become text: 5 gives "5", true gives "true", and lists and objects give
    // their JSON. Blanks around a text are kept, as in " Índice ".
    QTest::newRow("text forms of other values")
        << QByteArray(R"({"id":1,"title":5,"status":true,"priority":2.5,"summary":[1],"book_title":{"a":1},)"
                      R"("article_title":" Índice "})")
        << QStringList{"5", "true", "2.5"} << QStringList{"5", "[1]", R"({"a":1})", " Índice "};
}

void PortalRepositoryTest::recordFields()
{
    QFETCH(QByteArray, row);
    QFETCH(QStringList, ticket);
    QFETCH(QStringList, page);
    // The parsed value is used straight away, so each row above has to be valid JSON.
    const Json object = *json::parse(std::string_view(row.constData(), size_t(row.size())));
    const PortalTicket t = PortalTicket::fromJson(object);
    QCOMPARE((QStringList{t.title, t.status, t.priority}), ticket);
    const PortalKnowledgePage p = PortalKnowledgePage::fromJson(object);
    QCOMPARE((QStringList{p.title, p.summary, p.bookTitle, p.articleTitle}), page);
}

void PortalRepositoryTest::objectAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");
    // "x" lies beside "data" and is dropped; z stays before a, so the server's key order is kept.
    QTest::newRow("data object in order")
        << QByteArray(R"({"data":{"z":1,"a":{"b":[2]}},"x":0})") << R"({"z":1,"a":{"b":[2]}})";
    // Without "data" the result is an empty object; the outer object with its "z" is not taken
    // instead.
    QTest::newRow("no data") << QByteArray(R"({"z":1})") << "{}";
    QTest::newRow("data null") << QByteArray(R"({"data":null})") << "{}";
    QTest::newRow("data a list") << QByteArray(R"({"data":[{"z":1}]})") << "{}";
    QTest::newRow("data a text") << QByteArray(R"({"data":"x"})") << "{}";
    QTest::newRow("empty body") << QByteArray() << "{}";
}

void PortalRepositoryTest::objectAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    serveEverywhere(answer);
    QCOMPARE(json::dump(syncWait(m_repository.summary(session()))), expected);
    QCOMPARE(json::dump(syncWait(m_repository.ticket(session(), 5))), expected);
    QCOMPARE(json::dump(syncWait(m_repository.knowledgePage(session(), 5))), expected);
    QCOMPARE(json::dump(syncWait(m_repository.energyContract(session(), 5))), expected);
}

void PortalRepositoryTest::readPaths()
{
    serveEverywhere("{}");
    // serveEverywhere() covers id 5 alone, so the three ids used here are added. They differ from
    // one another, so an id that went to the wrong path would show in the list at the end.
    for (const char *path :
         {"/portal/tickets/42", "/portal/knowledge/pages/7", "/portal/modules/energia/contract?id=9"})
        m_fake.on("GET", QString::fromLatin1(path), FakeResponse::json(Json::object()));
    const SessionData s = session();
    syncWait(m_repository.summary(s));
    syncWait(m_repository.tickets(s));
    syncWait(m_repository.ticket(s, 42));
    syncWait(m_repository.meetings(s));
    syncWait(m_repository.knowledgePages(s));
    syncWait(m_repository.knowledgePage(s, 7));
    syncWait(m_repository.energyContracts(s));
    syncWait(m_repository.energyContract(s, 9));
    QStringList paths;
    // Reads carry the portal token but no body and no idempotency key, which belongs to the
    // requests that change something.
    for (const RecordedRequest &request : m_fake.requests()) {
        paths << request.apiPath;
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.form, 0);
        QCOMPARE(request.header("X-Portal-Token"), QByteArray("portal-token"));
        QVERIFY(!request.hasHeader("Idempotency-Key"));
        QVERIFY(request.body.isEmpty());
    }
    QCOMPARE(paths,
             (QStringList{"/portal/summary", "/portal/tickets", "/portal/tickets/42", "/portal/meetings",
                          "/portal/knowledge/pages", "/portal/knowledge/pages/7",
                          "/portal/modules/energia/contracts", "/portal/modules/energia/contract?id=9"}));
}

void PortalRepositoryTest::changeBodies()
{
    // Two forms of success: 201 with a record, and 204 with no body at all.
    m_fake.on("POST", "/portal/tickets", FakeResponse::json({{"data", {{"id", 1}}}}, 201));
    m_fake.on("POST", "/portal/tickets/42/messages", FakeResponse::raw(204, "application/json", {}));
    // The blanks around the subject and the line break in the message must arrive as given; the
    // repository does not trim.
    syncWait(m_repository.createTicket(session(), QStringLiteral(" Luz sin servicio "),
                                       QStringLiteral("Desde ayer\nno hay luz."), QStringLiteral("urgent"),
                                       QString()));
    syncWait(m_repository.replyTicket(session(), 42, QString(), QString()));

    const std::vector<RecordedRequest> created = m_fake.operationsTo(QStringLiteral("/portal/tickets"));
    QCOMPARE(created.size(), std::size_t(1));
    QCOMPARE(created[0].method, QByteArray("POST"));
    QVERIFY(created[0].json);
    const Json &body = *created[0].json;
    QCOMPARE(keysOf(body), (QStringList{"subject", "message", "priority", "client_operation_id"}));
    QCOMPARE(json::textOf(body, "subject"), QStringLiteral(" Luz sin servicio "));
    QCOMPARE(json::textOf(body, "message"), QStringLiteral("Desde ayer\nno hay luz."));
    QCOMPARE(json::textOf(body, "priority"), QStringLiteral("urgent"));
    QCOMPARE(created[0].header("Idempotency-Key"), json::textOf(body, "client_operation_id").toUtf8());

    const std::vector<RecordedRequest> replied =
        m_fake.requestsTo(QStringLiteral("/portal/tickets/42/messages"));
    QCOMPARE(replied.size(), std::size_t(1));
    QVERIFY(replied[0].json);
    QCOMPARE(keysOf(*replied[0].json), (QStringList{"message", "client_operation_id"}));
    QCOMPARE(json::textOf(*replied[0].json, "message"), QString());
    QCOMPARE(replied[0].header("Idempotency-Key"),
             json::textOf(*replied[0].json, "client_operation_id").toUtf8());
    // Each change carries an id of its own.
    QVERIFY(replied[0].header("Idempotency-Key") != created[0].header("Idempotency-Key"));
}

void PortalRepositoryTest::failuresReachTheCaller()
{
    // GET and POST on one path are registered apart, so listing meets the 403 and creating meets
    // the 422.
    m_fake.on("GET", "/portal/tickets", FakeResponse::json({{"message", "Cliente bloqueado."}}, 403));
    m_fake.on("POST", "/portal/tickets", FakeResponse::json({{"message", "Falta el asunto."}}, 422));
    const auto listing = failureOf<CrmApiException>(m_repository.tickets(session()));
    QVERIFY(listing);
    QCOMPARE(listing->kind(), CrmApiErrorKind::forbidden);
    QCOMPARE(listing->message(), QStringLiteral("Cliente bloqueado."));
    const auto creating = failureOf<CrmApiException>(m_repository.createTicket(
        session(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("low"), QString()));
    QVERIFY(creating);
    // statusCode() is optional; comparing it with a filled optional also fails when it holds
    // nothing.
    QCOMPARE(creating->statusCode(), std::optional<int>(422));
    QCOMPARE(creating->message(), QStringLiteral("Falta el asunto."));
}

QTEST_GUILESS_MAIN(PortalRepositoryTest)
#include "portal_repository_test.moc"

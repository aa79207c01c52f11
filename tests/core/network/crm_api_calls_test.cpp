/*
 * Runs CrmApi's ready-made calls (profile, heartbeat, collections, sign-in by password or Google,
 * download) against a FakeCrm, checking what is sent and what the caller gets back. A test scripts
 * answers with m_fake.on, runs the coroutine to its end with syncWait or failureOf, then reads the
 * recorded requests. A request's form tells which address form carried it: 0 is tried first on a
 * new address, 1 is the other. CrmApi's configuration and its memory of the form that worked
 * outlast a test, so init hands out a new address and changed limits are put back. HandOffCounter
 * shows whether a refused session reached recovery.
 */
#include "core/network/crm_api.h"
#include "core/network/qt_http_transport.h"
#include "core/network/session_recovery_coordinator.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// These declarations let QTest's data tables carry the types as columns, since addColumn and
// QFETCH go by metatype. They stand at global scope because the macro specialises a Qt template.
Q_DECLARE_METATYPE(CrmApiErrorKind)
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Counts hand-offs to session recovery while it lives.
class HandOffCounter
{
public:
    // The callback captures this, so the counter has to stay where it was built. Its QObject
    // member already rules out copying or moving it.
    HandOffCounter()
    {
        // The callback renews no session and waits for nothing, so the call under test goes on to
        // fail with its own error and the count is what remains to check.
        SessionRecoveryCoordinator::registerOwner(&m_owner, [this](SessionData) -> QCoro::Task<> {
            ++count;
            co_return;
        });
    }
    // Releasing here also covers a test that returns early on a failed QCOMPARE. Without it the
    // coordinator would keep a callback that points at a destroyed counter.
    ~HandOffCounter() { SessionRecoveryCoordinator::release(&m_owner); }
    int count = 0;

private:
    // The address of this object is the key for both registering and releasing. The destructor
    // body runs before members are destroyed, so the key is still a live object when it is
    // released.
    QObject m_owner;
};

// Turns the requests into the list of their address forms in recorded order. Comparing the whole
// list checks retries and moves at once: {0, 0, 0} is three attempts on one form, {0, 1} is one
// attempt on each.
QList<int> formsOf(const std::vector<RecordedRequest> &requests)
{
    QList<int> forms;
    for (const RecordedRequest &request : requests)
        forms << request.form;
    return forms;
}

// Prefers the parsed body and falls back to the raw bytes when there is no JSON. The dump keeps
// the order of the keys, so a comparison with literal text also pins that order: "password" comes
// before "otp" in loginBody, which is not alphabetical.
QString bodyText(const RecordedRequest &request)
{
    return request.json ? json::dump(*request.json) : QString::fromUtf8(request.body);
}

} // namespace

class CrmApiCallsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs initTestCase once before everything else, and init before every test function and
    // again before every row of its data table.
    void initTestCase();
    void init();

    // QTest pairs a test with its table by name: meByAudience runs once for each row that
    // meByAudience_data adds. Renaming one of the two without the other breaks the pair.
    void meByAudience_data();
    void meByAudience();
    void sessionCallsHandOffUnauthorized();
    void heartbeat();
    void fetchCollectionShapes_data();
    void fetchCollectionShapes();
    void fetchCollectionRemembersEmptySuccess();

    void loginBody_data();
    void loginBody();
    void loginAnswers_data();
    void loginAnswers();
    void loginWithoutTokenTriesOtherCandidate();
    void secondFactorRequired();
    void signInCallsCarryNoSessionParts_data();
    void signInCallsCarryNoSessionParts();
    void startGoogleLogin();
    void completeGoogleLoginBody();
    void completeGoogleLoginAnswers_data();
    void completeGoogleLoginAnswers();

    void downloadBinaryBody();
    void downloadErrors_data();
    void downloadErrors();
    void downloadTransportFailures();

private:
    // Builds the signed-in session from the current m_base, so it gives the right address only
    // after init has run for the test.
    SessionData session(const QString &audience = QStringLiteral("staff")) const;

    FakeCrm m_fake;
    QString m_base;
    // Grows by one for each init and is not set back, which is what keeps the addresses within one
    // run of the program distinct.
    int m_counter = 0;
};

void CrmApiCallsTest::initTestCase()
{
    // The configuration belongs to CrmApi as a whole and not to a session, so it holds for the
    // calls of all later tests until configure is called again. The pair holds the separate limits
    // for waiting on headers and on the body.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});
}

void CrmApiCallsTest::init()
{
    // The fake is reset before it is scoped to the new address. With init running per data row,
    // rows are kept apart too: the first run works under "/c1", the second under "/c2", and both
    // begin with form 0.
    m_fake.reset();
    // An address per test, so remembered candidates do not leak between tests.
    m_base = m_fake.baseUrl() + QStringLiteral("/c%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

SessionData CrmApiCallsTest::session(const QString &audience) const
{
    // Only the fields that the session calls under test depend on are filled in. The audience
    // decides which token header goes out, and whether a heartbeat is sent at all.
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.accessToken = QStringLiteral("secret-token");
    s.audience = audience;
    return s;
}

void CrmApiCallsTest::meByAudience_data()
{
    QTest::addColumn<QString>("audience");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("tokenHeader");
    // QTest stores a plain literal in a row as a QString. The header name therefore has to be
    // wrapped in QByteArray, or its type would not match the column.
    QTest::newRow("staff") << "staff"
                           << "/staff/auth/me" << QByteArray("X-Staff-Token");
    QTest::newRow("portal") << "portal"
                            << "/portal/auth/me" << QByteArray("X-Portal-Token");
}

void CrmApiCallsTest::meByAudience()
{
    QFETCH(QString, audience);
    QFETCH(QString, path);
    QFETCH(QByteArray, tokenHeader);
    // The id given as text stays as the server sent it; callers read it tolerantly.
    const Json profile = {{"data",
                           {{"id", "42"},
                            {"name", "Ana"},
                            {"capabilities", {{"tasks", {{"read", true}}}}},
                            {"tenant", {{"name", "Acme"}, {"city", "Bilbao"}}}}},
                          {"extra", 1.50}};
    m_fake.on("GET", path, FakeResponse::json(profile));
    // The whole answer comes back, with "extra" beside "data" and nothing unwrapped. Calls such as
    // fetchCollection, in contrast, pick their result out of the answer.
    const Json answer = syncWait(CrmApi::me(session(audience)));
    QVERIFY(answer == profile);
    // Comparing the dumped text as well as the values also covers the order of the keys and the
    // way numbers are written.
    QCOMPARE(json::dump(answer), json::dump(profile));
    const RecordedRequest &request = m_fake.requests().front();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer secret-token"));
    QCOMPARE(request.header(tokenHeader), QByteArray("secret-token"));
    // Reading the profile changes nothing on the server, so it carries no operation id and no
    // body.
    QVERIFY(!request.hasHeader("Idempotency-Key"));
    QVERIFY(request.body.isEmpty());
}

void CrmApiCallsTest::sessionCallsHandOffUnauthorized()
{
    // The counter is declared before the first call because a hand-off counts only while its
    // callback is registered.
    HandOffCounter handOffs;
    m_fake.on("GET", "/staff/auth/me", FakeResponse::json({{"message", "Sesión caducada"}}, 401));
    auto failed = failureOf<CrmApiException>(CrmApi::me(session()));
    QCOMPARE(failed->kind(), CrmApiErrorKind::unauthorized);
    QCOMPARE(failed->message(), QStringLiteral("Sesión caducada"));
    // One refused call gives one hand-off. The second call below raises the same counter from 1 to
    // 2, so the count is per failed call and not per session.
    QCOMPARE(handOffs.count, 1);

    m_fake.on("GET", "/staff/list", FakeResponse::json({{"message", "no"}}, 401));
    QVERIFY(failureOf<CrmApiException>(CrmApi::fetchCollection(session(), QStringLiteral("/staff/list"))));
    QCOMPARE(handOffs.count, 2);
}

void CrmApiCallsTest::heartbeat()
{
    m_fake.on("POST", "/staff/auth/heartbeat", FakeResponse::raw(204, "", ""));
    // Two separate calls are made so that their ids can be compared. Attempts within one call
    // share an id, but two heartbeats are two operations, and a shared id would make the second
    // look like a repeat of the first.
    syncWait(CrmApi::heartbeat(session()));
    syncWait(CrmApi::heartbeat(session()));
    const auto &requests = m_fake.requests();
    QCOMPARE(requests.size(), size_t(2));
    // The operation id travels in the header alone here, as there is no body to put it in.
    QVERIFY(requests[0].body.isEmpty());
    QVERIFY(requests[0].hasHeader("Idempotency-Key"));
    QVERIFY(requests[0].header("Idempotency-Key") != requests[1].header("Idempotency-Key"));

    // Failures reach the caller.
    m_fake.on("POST", "/staff/auth/heartbeat", FakeResponse::json({{"message", "Prohibido"}}, 403));
    QCOMPARE(failureOf<CrmApiException>(CrmApi::heartbeat(session()))->kind(), CrmApiErrorKind::forbidden);

    // A portal session has no presence: nothing is sent.
    m_fake.reset();
    syncWait(CrmApi::heartbeat(session(QStringLiteral("portal"))));
    QVERIFY(m_fake.requests().empty());
}

void CrmApiCallsTest::fetchCollectionShapes_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<Json>("rows");
    // Json::array is spelled out because a braced list whose entries are pairs starting with a
    // string would become an object. The rows mix an object and a number to show that entries are
    // passed on without being filtered by type.
    const Json two = Json::array({Json{{"id", 1}}, 2});
    // A list directly under "data" wins over a top-level "items": the result is the two rows and
    // not the 9. The next row shows the same for a list at data.items.
    QTest::newRow("data list") << Json{{"data", two}, {"items", Json::array({9})}} << two;
    QTest::newRow("data with items") << Json{{"data", {{"items", two}}}, {"items", Json::array({9})}} << two;
    // An empty "data" object offers no list, so the search goes on to the top-level "items".
    QTest::newRow("empty data, top items") << Json{{"data", Json::object()}, {"items", two}} << two;
    QTest::newRow("no data, top items") << Json{{"items", two}} << two;
    // An answer with no list in any of the expected places counts as an empty collection and not
    // as a failure.
    QTest::newRow("data text, no items") << Json{{"data", "hola"}} << Json::array();
    QTest::newRow("data items not a list") << Json{{"data", {{"items", "x"}}}} << Json::array();
    QTest::newRow("empty object") << Json::object() << Json::array();
}

void CrmApiCallsTest::fetchCollectionShapes()
{
    QFETCH(Json, answer);
    QFETCH(Json, rows);
    // The query is part of the path that is scripted and compared, so "?limit=5" has to arrive
    // unchanged for the fake to match it.
    m_fake.on("GET", "/staff/clients?limit=5", FakeResponse::json(answer));
    const std::vector<Json> got =
        syncWait(CrmApi::fetchCollection(session(), QStringLiteral("/staff/clients?limit=5")));
    QVERIFY(Json(got) == rows);
    QCOMPARE(m_fake.requests().front().apiPath, QStringLiteral("/staff/clients?limit=5"));
}

void CrmApiCallsTest::fetchCollectionRemembersEmptySuccess()
{
    // The answer is scripted for form 1 only, so the request on form 0 has to move on. The text
    // under "data" yields no rows, yet the call succeeded, and that success is enough to remember
    // form 1.
    m_fake.on("GET", "/staff/empty", FakeResponse::json({{"data", "nada"}}), 1);
    QVERIFY(syncWait(CrmApi::fetchCollection(session(), QStringLiteral("/staff/empty"))).empty());
    QCOMPARE(formsOf(m_fake.requests()), QList<int>({0, 1}));
    m_fake.reset();
    // This answer is scripted for both forms, so a request on form 1 can only come from what the
    // previous call left behind.
    m_fake.on("GET", "/staff/auth/me", FakeResponse::json(Json::object()));
    syncWait(CrmApi::me(session()));
    QCOMPARE(formsOf(m_fake.requests()), QList<int>({1}));
}

void CrmApiCallsTest::loginBody_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("otp");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("body");
    // The address is trimmed while the password keeps its blanks, since blanks may belong to it: "
    // pw " is sent as " pw ".
    QTest::newRow("no code") << " ana@acme.es "
                             << ""
                             << " pw "
                             << R"({"email":"ana@acme.es","password":" pw "})";
    // A code of blanks only counts as no code. The "otp" key is then left out of the body
    // altogether instead of being sent empty.
    QTest::newRow("blank code") << "ana@acme.es"
                                << " \t "
                                << "pw"
                                << R"({"email":"ana@acme.es","password":"pw"})";
    QTest::newRow("code trimmed") << "ana@acme.es"
                                  << " 123456 "
                                  << "pw"
                                  << R"({"email":"ana@acme.es","password":"pw","otp":"123456"})";
}

void CrmApiCallsTest::loginBody()
{
    QFETCH(QString, email);
    QFETCH(QString, otp);
    QFETCH(QString, password);
    QFETCH(QString, body);
    m_fake.on("POST", "/portal/auth/login", FakeResponse::json({{"data", {{"access_token", "tok"}}}}));
    const SessionData s =
        syncWait(CrmApi::login(CrmAudience::portal, m_base, QStringLiteral("dest-7"), email, otp, password));
    QCOMPARE(bodyText(m_fake.requests().front()), body);
    QCOMPARE(m_fake.requests().front().header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    // The session keeps the address in the trimmed form that was sent, not as it was typed.
    QCOMPARE(s.email, email.trimmed());
    QCOMPARE(s.destinationId, QStringLiteral("dest-7"));
    QCOMPARE(s.crmUrl, m_base);
    QCOMPARE(s.audience, QStringLiteral("portal"));
    // The answer holds nothing but a token, so everything the profile would supply stays at its
    // default: id 0, no capabilities, and optionals without a value instead of empty texts.
    QCOMPARE(s.userId, qint64(0));
    QVERIFY(!s.hasCapabilities());
    QCOMPARE(s.avatarUrl, std::nullopt);
    QCOMPARE(s.tenantName, std::nullopt);
    QCOMPARE(s.tenantLogoUrl, std::nullopt);
}

void CrmApiCallsTest::loginAnswers_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QString>("token");
    QTest::addColumn<std::optional<QString>>("name");
    // The name is looked up in order: user, then client, then data itself. Here both "Ana" and "X"
    // are present and the user's name wins.
    QTest::newRow("user name") << Json{{"data",
                                        {{"access_token", "a"}, {"user", {{"name", "Ana"}}}, {"name", "X"}}}}
                               << "a" << std::optional<QString>("Ana");
    QTest::newRow("client name") << Json{{"data", {{"access_token", "b"}, {"client", {{"name", "Cli"}}}}}}
                                 << "b" << std::optional<QString>("Cli");
    // A user without a name does not end the search: with only an id in it, the name falls through
    // to "Dn" on data.
    QTest::newRow("data name") << Json{{"data",
                                        {{"access_token", "c"}, {"user", {{"id", 3}}}, {"name", "Dn"}}}}
                               << "c" << std::optional<QString>("Dn");
    QTest::newRow("top-level token, no name")
        << Json{{"access_token", "top"}} << "top" << std::optional<QString>();
    // A token given as a number is taken as its text, so 12345 becomes "12345".
    QTest::newRow("numeric token") << Json{{"data", {{"access_token", 12345}}}} << "12345"
                                   << std::optional<QString>();
    // With a token in both places, the one inside "data" is used and the top-level one is only the
    // fallback.
    QTest::newRow("data token wins") << Json{{"data", {{"access_token", "inner"}}}, {"access_token", "outer"}}
                                     << "inner" << std::optional<QString>();
}

void CrmApiCallsTest::loginAnswers()
{
    QFETCH(Json, answer);
    QFETCH(QString, token);
    QFETCH(std::optional<QString>, name);
    m_fake.on("POST", "/staff/auth/login", FakeResponse::json(answer));
    const SessionData s = syncWait(CrmApi::login(CrmAudience::staff, m_base, QStringLiteral("d"),
                                                 QStringLiteral("a@b.es"), QString(), QStringLiteral("pw")));
    QCOMPARE(s.accessToken, token);
    QCOMPARE(s.displayName, name);
    QCOMPARE(s.audience, QStringLiteral("staff"));
    QCOMPARE(s.email, QStringLiteral("a@b.es"));
}

void CrmApiCallsTest::loginWithoutTokenTriesOtherCandidate()
{
    // A 200 answer without a token does not count as a success for login. It makes the call try
    // the other form, in the same way as an address that does not exist.
    m_fake.on("POST", "/staff/auth/login", FakeResponse::json({{"data", {{"user", {{"name", "Ana"}}}}}}), 0);
    m_fake.on("POST", "/staff/auth/login", FakeResponse::json({{"data", {{"access_token", "tok"}}}}), 1);
    const SessionData s = syncWait(CrmApi::login(CrmAudience::staff, m_base, QStringLiteral("d"),
                                                 QStringLiteral("a@b.es"), QString(), QStringLiteral("pw")));
    QCOMPARE(s.accessToken, QStringLiteral("tok"));
    const auto &requests = m_fake.requests();
    QCOMPARE(formsOf(requests), QList<int>({0, 1}));
    // Moving to the other form repeats the same body, so the credentials do not depend on the
    // address form.
    QCOMPARE(bodyText(requests[0]), bodyText(requests[1]));

    // The second candidate is now the one tried first, also by session calls.
    m_fake.reset();
    m_fake.on("GET", "/staff/auth/me", FakeResponse::json(Json::object()));
    syncWait(CrmApi::me(session()));
    QCOMPARE(formsOf(m_fake.requests()), QList<int>({1}));

    // No token on either candidate: the check's own failure.
    m_fake.reset();
    m_fake.on("POST", "/staff/auth/login", FakeResponse::json({{"data", {{"access_token", ""}}}}));
    const auto failed =
        failureOf<CrmApiException>(CrmApi::login(CrmAudience::staff, m_base, QStringLiteral("d"),
                                                 QStringLiteral("a@b.es"), QString(), QStringLiteral("pw")));
    QCOMPARE(failed->kind(), CrmApiErrorKind::invalidResponse);
    QCOMPARE(failed->message(), QStringLiteral("No se recibió token de acceso."));
    QCOMPARE(failed->statusCode(), std::nullopt);
    // The order is {1, 0} because form 1 was remembered from the successful login above. The move
    // goes to whichever form is left, not to a fixed second one.
    QCOMPARE(formsOf(m_fake.requests()), QList<int>({1, 0}));
}

void CrmApiCallsTest::secondFactorRequired()
{
    HandOffCounter handOffs;
    m_fake.on(
        "POST", "/staff/auth/login",
        FakeResponse::json({{"message", "Introduce el código"}, {"error_code", "two_factor_required"}}, 401));
    // The error code decides the kind ahead of the status, so this 401 is reported as a request
    // for the second factor. It also stops the call at once, after a single request.
    const auto failed =
        failureOf<CrmApiException>(CrmApi::login(CrmAudience::staff, m_base, QStringLiteral("d"),
                                                 QStringLiteral("a@b.es"), QString(), QStringLiteral("pw")));
    QCOMPARE(failed->kind(), CrmApiErrorKind::twoFactorRequired);
    QCOMPARE(failed->message(), QStringLiteral("Introduce el código"));
    QCOMPARE(failed->statusCode(), std::optional<int>(401));
    QCOMPARE(m_fake.requests().size(), size_t(1));

    m_fake.on("POST", "/staff/auth/google/complete",
              FakeResponse::json({{"error_code", "two_factor_required"}}, 403));
    const auto google = failureOf<CrmApiException>(
        CrmApi::completeGoogleLogin(CrmAudience::staff, QStringLiteral("verifier"), m_base,
                                    QStringLiteral("d"), QStringLiteral("intent")));
    QCOMPARE(google->kind(), CrmApiErrorKind::twoFactorRequired);
    // Covers both calls above: neither the 401 nor the 403 may start session recovery, since at
    // sign-in there is no session to recover.
    QCOMPARE(handOffs.count, 0);
}

void CrmApiCallsTest::signInCallsCarryNoSessionParts_data()
{
    // The rows name the call as text and the test picks it by comparison, because the three
    // functions take different arguments.
    QTest::addColumn<QString>("call");
    QTest::newRow("login") << "login";
    QTest::newRow("google start") << "start";
    QTest::newRow("google complete") << "complete";
}

void CrmApiCallsTest::signInCallsCarryNoSessionParts()
{
    QFETCH(QString, call);
    HandOffCounter handOffs;
    // The same refusal is scripted for all three paths, so a row differs from the others only in
    // the call it makes.
    const FakeResponse refused = FakeResponse::json({{"message", "Credenciales no válidas"}}, 401);
    m_fake.on("POST", "/staff/auth/login", refused);
    m_fake.on("POST", "/staff/auth/google/start", refused);
    m_fake.on("POST", "/staff/auth/google/complete", refused);
    std::optional<CrmApiException> failed;
    if (call == QLatin1String("login"))
        failed = failureOf<CrmApiException>(CrmApi::login(CrmAudience::staff, m_base, QStringLiteral("d"),
                                                          QStringLiteral("a@b.es"), QString(),
                                                          QStringLiteral("pw")));
    else if (call == QLatin1String("start"))
        failed = failureOf<CrmApiException>(CrmApi::startGoogleLogin(
            CrmAudience::staff, QStringLiteral("challenge"), m_base, QStringLiteral("i")));
    else
        failed = failureOf<CrmApiException>(
            CrmApi::completeGoogleLogin(CrmAudience::staff, QStringLiteral("verifier"), m_base,
                                        QStringLiteral("d"), QStringLiteral("i")));
    QCOMPARE(failed->kind(), CrmApiErrorKind::unauthorized);
    QCOMPARE(failed->message(), QStringLiteral("Credenciales no válidas"));
    // A 401 here means wrong credentials and not an expired session. Unlike in
    // sessionCallsHandOffUnauthorized, the same kind of error must therefore leave the counter at
    // 0.
    QCOMPARE(handOffs.count, 0);
    QCOMPARE(m_fake.requests().size(), size_t(1));
    const RecordedRequest &request = m_fake.requests().front();
    QCOMPARE(request.method, QByteArray("POST"));
    // The header name is passed to QVERIFY2 as its message, so a failure says which of the headers
    // was found.
    for (const QByteArray name : {"Authorization", "X-Staff-Token", "X-Portal-Token", "Idempotency-Key"})
        QVERIFY2(!request.hasHeader(name), name.constData());
    // The operation id must be missing from the body as well as from the header. The first half of
    // the condition guards the dereference when the body is not JSON.
    QVERIFY(request.json && !request.json->contains("client_operation_id"));
}

void CrmApiCallsTest::startGoogleLogin()
{
    // The address comes back as the server gave it; opening only https is the caller's part.
    m_fake.on("POST", "/portal/auth/google/start",
              FakeResponse::json({{"data", {{"authorize_url", "http://accounts.example/o?x=1"}}}}));
    const QString url = syncWait(CrmApi::startGoogleLogin(CrmAudience::portal, QStringLiteral("chal-lenge"),
                                                          m_base, QStringLiteral("intent-1")));
    QCOMPARE(url, QStringLiteral("http://accounts.example/o?x=1"));
    QCOMPARE(bodyText(m_fake.requests().front()),
             QStringLiteral(R"({"intent":"intent-1","code_challenge":"chal-lenge"})"));

    // Three answers without a usable address: an empty text, an address outside "data", and a
    // "data" that is a text itself. For this call the address counts only inside a "data" object.
    for (const Json &answer : {Json{{"data", {{"authorize_url", ""}}}}, Json{{"authorize_url", "https://x"}},
                               Json{{"data", "https://x"}}}) {
        m_fake.reset();
        m_fake.on("POST", "/staff/auth/google/start", FakeResponse::json(answer));
        const auto failed = failureOf<CrmApiException>(
            CrmApi::startGoogleLogin(CrmAudience::staff, QStringLiteral("c"), m_base, QStringLiteral("i")));
        QCOMPARE(failed->kind(), CrmApiErrorKind::invalidResponse);
        QCOMPARE(failed->message(), QStringLiteral("No se recibió la autorización de Google."));
        // Each form is asked once. An unusable 200 is not retried on the same form, so the count
        // is 2 and not 6.
        QCOMPARE(m_fake.requests().size(), size_t(2));
    }
}

void CrmApiCallsTest::completeGoogleLoginBody()
{
    m_fake.on("POST", "/staff/auth/google/complete", FakeResponse::json({{"data", {{"access_token", "t"}}}}));
    // The code is an optional last argument. The first call leaves it out and its body has no
    // "otp" key, while the second adds the key at the end.
    syncWait(CrmApi::completeGoogleLogin(CrmAudience::staff, QStringLiteral("ver"), m_base,
                                         QStringLiteral("d"), QStringLiteral("in")));
    syncWait(CrmApi::completeGoogleLogin(CrmAudience::staff, QStringLiteral("ver"), m_base,
                                         QStringLiteral("d"), QStringLiteral("in"),
                                         QStringLiteral("654321")));
    QCOMPARE(bodyText(m_fake.requests()[0]), QStringLiteral(R"({"intent":"in","code_verifier":"ver"})"));
    QCOMPARE(bodyText(m_fake.requests()[1]),
             QStringLiteral(R"({"intent":"in","code_verifier":"ver","otp":"654321"})"));
}

void CrmApiCallsTest::completeGoogleLoginAnswers_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QString>("email");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<bool>("fails");
    QTest::newRow("user") << Json{{"data",
                                   {{"access_token", "t"}, {"user", {{"email", "u@a.es"}, {"name", "U"}}}}}}
                          << "u@a.es" << std::optional<QString>("U") << false;
    // A client without a name gives an empty text, whereas the row without any user or client
    // gives no value at all. The two are different results, and the comparison in the test tells
    // them apart.
    QTest::newRow("client") << Json{{"data", {{"access_token", "t"}, {"client", {{"email", "c@a.es"}}}}}}
                            << "c@a.es" << std::optional<QString>("") << false;
    QTest::newRow("no user") << Json{{"data", {{"access_token", "t"}}}} << "" << std::optional<QString>()
                             << false;
    QTest::newRow("user not an object")
        << Json{{"data", {{"access_token", "t"}, {"user", "u"}}}} << "" << std::optional<QString>() << false;
    // The top-level token does not help when "data" is present but is a text: the row expects a
    // failure.
    QTest::newRow("data not an object")
        << Json{{"data", "t"}, {"access_token", "t"}} << "" << std::optional<QString>() << true;
    QTest::newRow("empty token") << Json{{"data", {{"access_token", ""}, {"user", {{"name", "U"}}}}}} << ""
                                 << std::optional<QString>() << true;
}

void CrmApiCallsTest::completeGoogleLoginAnswers()
{
    QFETCH(Json, answer);
    QFETCH(QString, email);
    QFETCH(std::optional<QString>, name);
    QFETCH(bool, fails);
    m_fake.on("POST", "/portal/auth/google/complete", FakeResponse::json(answer));
    // The task is made once and moved into one of the two branches, because awaiting it consumes
    // it.
    auto task = CrmApi::completeGoogleLogin(CrmAudience::portal, QStringLiteral("v"), m_base,
                                            QStringLiteral("dest"), QStringLiteral("i"));
    if (fails) {
        const auto failed = failureOf<CrmApiException>(std::move(task));
        QCOMPARE(failed->kind(), CrmApiErrorKind::invalidResponse);
        QCOMPARE(failed->message(), QStringLiteral("No se recibió token de acceso."));
        // A missing token sends this call to the other form too, as with login, so both forms have
        // been asked before it fails.
        QCOMPARE(m_fake.requests().size(), size_t(2));
        return;
    }
    const SessionData s = syncWait(std::move(task));
    QCOMPARE(s.accessToken, QStringLiteral("t"));
    QCOMPARE(s.email, email);
    QCOMPARE(s.displayName, name);
    QCOMPARE(s.destinationId, QStringLiteral("dest"));
    QCOMPARE(s.audience, QStringLiteral("portal"));
    QCOMPARE(s.userId, qint64(0));
}

void CrmApiCallsTest::downloadBinaryBody()
{
    // After the header come all 256 byte values, including zero and bytes that are not valid
    // UTF-8. A conversion to text anywhere on the way would change the result.
    QByteArray pdf("%PDF-1.7\n");
    for (int i = 0; i < 256; ++i)
        pdf.append(char(i));
    m_fake.on("GET", "/staff/budgets/3/pdf", FakeResponse::raw(200, "application/pdf", pdf));
    // A portal session asks for a path under "/staff" here. The token header below follows the
    // session's audience and not the path.
    QCOMPARE(syncWait(CrmApi::downloadBytes(session(QStringLiteral("portal")),
                                            QStringLiteral("/staff/budgets/3/pdf"))),
             pdf);
    const RecordedRequest &request = m_fake.requests().front();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("Accept"), QByteArray("application/pdf"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer secret-token"));
    QCOMPARE(request.header("X-Portal-Token"), QByteArray("secret-token"));
    QVERIFY(!request.hasHeader("Content-Type"));
    QVERIFY(!request.hasHeader("Idempotency-Key"));

    // Whatever the content type, the bytes are not decoded: an HTML page comes back as it is.
    m_fake.on("GET", "/staff/page", FakeResponse::raw(200, "text/html; charset=utf-8", "<html>\xff</html>"));
    QCOMPARE(syncWait(CrmApi::downloadBytes(session(), QStringLiteral("/staff/page"))),
             QByteArray("<html>\xff</html>"));
}

void CrmApiCallsTest::downloadErrors_data()
{
    // The table ties each status to a fixed message, the forms tried and the number of hand-offs.
    // A 500 is repeated three times on form 0, a 404 moves on after one attempt, and 401, 403 and
    // 422 end the call at once.
    QTest::addColumn<int>("status");
    QTest::addColumn<CrmApiErrorKind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("forms");
    QTest::addColumn<int>("handOffs");
    QTest::newRow("401") << 401 << CrmApiErrorKind::unauthorized << "La sesión ya no es válida."
                         << QList<int>{0} << 1;
    QTest::newRow("403") << 403 << CrmApiErrorKind::forbidden
                         << "No tienes permiso para descargar este documento." << QList<int>{0} << 0;
    QTest::newRow("500 three times, no move")
        << 500 << CrmApiErrorKind::server << "No fue posible generar el PDF." << QList<int>{0, 0, 0} << 0;
    QTest::newRow("404 moves") << 404 << CrmApiErrorKind::server << "No fue posible generar el PDF."
                               << QList<int>{0, 1} << 0;
    QTest::newRow("422 stops") << 422 << CrmApiErrorKind::server << "No fue posible generar el PDF."
                               << QList<int>{0} << 0;
}

void CrmApiCallsTest::downloadErrors()
{
    QFETCH(int, status);
    QFETCH(CrmApiErrorKind, kind);
    QFETCH(QString, message);
    QFETCH(QList<int>, forms);
    QFETCH(int, handOffs);
    // Registered for every row, so that the rows other than 401 prove that no hand-off took place.
    HandOffCounter counter;
    // The error body is JSON with a message of its own, which the download does not use.
    m_fake.on("GET", "/staff/doc.pdf", FakeResponse::json({{"message", "Texto del servidor"}}, status));
    const auto failed =
        failureOf<CrmApiException>(CrmApi::downloadBytes(session(), QStringLiteral("/staff/doc.pdf")));
    QCOMPARE(failed->kind(), kind);
    QCOMPARE(failed->message(), message);
    QCOMPARE(failed->statusCode(), std::optional<int>(status));
    QCOMPARE(formsOf(m_fake.requests()), forms);
    QCOMPARE(counter.count, handOffs);
}

void CrmApiCallsTest::downloadTransportFailures()
{
    // Works on a copy of the session that points at an address refusing connections. No answer
    // ever arrives, which is why the failure has no status code.
    SessionData refused = session();
    refused.crmUrl = FakeCrm::refusedBaseUrl();
    auto failed =
        failureOf<CrmApiException>(CrmApi::downloadBytes(refused, QStringLiteral("/staff/doc.pdf")));
    QCOMPARE(failed->kind(), CrmApiErrorKind::network);
    QCOMPARE(failed->message(), QStringLiteral("No hay conexión con el CRM."));
    QCOMPARE(failed->statusCode(), std::nullopt);

    // A certificate the client does not trust is a failure of the HTTP client, not of the socket.
    CrmApi::configure({std::make_shared<QtHttpTransport>(), {1500ms, 1500ms}, 1ms});
    m_fake.on("GET", "/staff/tls.pdf", FakeResponse::raw(200, "application/pdf", "%PDF"));
    failed = failureOf<CrmApiException>(CrmApi::downloadBytes(session(), QStringLiteral("/staff/tls.pdf")));
    QCOMPARE(failed->kind(), CrmApiErrorKind::network);
    QCOMPARE(failed->message(), QStringLiteral("No fue posible conectar con el CRM."));

    CrmApi::configure({FakeCrm::transport(), {150ms, 150ms}, 1ms});
    // The headers arrive in time and the body follows after 400 ms, well past the 150 ms limit.
    // The limit on the body therefore has to cut the download off.
    FakeResponse slow = FakeResponse::raw(200, "application/pdf", "%PDF");
    slow.beforeBody(400ms);
    m_fake.on("GET", "/staff/slow.pdf", slow);
    failed = failureOf<CrmApiException>(CrmApi::downloadBytes(session(), QStringLiteral("/staff/slow.pdf")));
    // The usual limits return before the comparisons, because a failed QCOMPARE leaves the
    // function and would hand the short limits to the next test.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});
    QCOMPARE(failed->kind(), CrmApiErrorKind::timeout);
    QCOMPARE(failed->message(), QStringLiteral("El CRM ha tardado demasiado en responder."));
    // Three attempts on each of the two forms make 6. Only requests to this path are counted, as
    // the earlier parts of the test used the same fake.
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/slow.pdf")).size(), size_t(6));
}

// Sets up an application object without a GUI, which gives the coroutines their event loop. The
// moc file has to be included after it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(CrmApiCallsTest)
#include "crm_api_calls_test.moc"

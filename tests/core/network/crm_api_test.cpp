/*
 * Exercises the layer beneath the ready-made calls: CrmApi::requestJson and the building of
 * addresses, headers, operation ids and errors. One call may send several requests, first
 * repeating an attempt on one address form and then moving to the other, and the tests read that
 * sequence from the fake's records. The helpers call and failure run one request to its end, as an
 * answer or as an exception. CrmApi's configuration and remembered forms are shared by all tests,
 * so init takes a new address each time and tests with other limits restore the usual ones.
 */
#include "core/network/crm_api.h"
#include "core/network/crm_api_detail.h"
#include "core/network/path_encoding.h"
#include "core/network/qt_http_transport.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Needed for the table columns that hold an error kind or a whole series of scripted answers. The
// second type is written with its namespace so that the macro names it in full.
Q_DECLARE_METATYPE(CrmApiErrorKind)
Q_DECLARE_METATYPE(std::vector<test_support::FakeResponse>)

class CrmApiTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls the private slots in the order of declaration and takes the slots ending in
    // _data as tables for the tests of the same name.
    void initTestCase();
    void init();

    void buildsCandidates_data();
    void buildsCandidates();
    void routeFormKeepsEncodedSegments_data();
    void routeFormKeepsEncodedSegments();
    void remembersWorkingCandidatePerAddress();
    void headersInOrder_data();
    void headersInOrder();
    void oneOperationIdAcrossCandidatesAndAttempts();
    void readsHaveNoOperationId();
    void callerIdReplacesBodyId();
    void emptyAnswerIsEmptyObject();
    void attemptsAndCandidates_data();
    void attemptsAndCandidates();
    void outcomeUnknownWhenAnyAttemptWas_data();
    void outcomeUnknownWhenAnyAttemptWas();
    void errorAnswers_data();
    void errorAnswers();
    void charsets_data();
    void charsets();
    void unauthorizedHandsOffOnce();
    void twoFactorMakesNoHandOff();
    void timeLimits_data();
    void timeLimits();
    void transportFailures();
    void untrustedCertificateIsRefused();
    void noRedirectToAnotherOrigin();
    void operationIdsAreWellFormed();

private:
    SessionData session(const QString &audience = QStringLiteral("staff"));
    // Sends one request as a staff session and returns the parsed answer. A failure leaves it as
    // an exception, which unauthorizedHandsOffOnce relies on.
    Json call(const QString &method, const QString &path, std::optional<Json> body = std::nullopt,
              std::optional<QString> key = std::nullopt);
    // Takes no body, so even a POST made through it carries its operation id in the header alone.
    CrmApiException failure(const QString &method, const QString &path);

    FakeCrm m_fake;
    QString m_base;
    // Numbers the addresses. Tests that compare raw request targets also rebuild their expected
    // text from it.
    int m_counter = 0;
};

void CrmApiTest::initTestCase()
{
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});
}

void CrmApiTest::init()
{
    // init runs before each row of a table as well. Without a new address per row, a row that
    // ended on form 1 would make the next one start there, and expectations such as {0, 1} would
    // turn into {1, 0}.
    m_fake.reset();
    // Every test gets an address of its own, so remembered candidates do not leak between tests.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

SessionData CrmApiTest::session(const QString &audience)
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.accessToken = QStringLiteral("secret-token");
    s.audience = audience;
    return s;
}

Json CrmApiTest::call(const QString &method, const QString &path, std::optional<Json> body, std::optional<QString> key)
{
    // The body and the key are moved on because call owns its copies, so a caller's own Json stays
    // untouched.
    return syncWait(CrmApi::requestJson(session(), method, path, std::move(body), std::move(key)));
}

CrmApiException CrmApiTest::failure(const QString &method, const QString &path)
{
    auto failed = failureOf<CrmApiException>(CrmApi::requestJson(session(), method, path));
    // The QTest macros leave a function with a plain return, which does not compile where a value
    // is due. Ending the program also keeps an empty optional from being dereferenced below.
    if (!failed)
        qFatal("the call did not fail");
    return *failed;
}

void CrmApiTest::buildsCandidates_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Most rows expect these same two addresses, which shows that the different spellings of base
    // and path come down to one.
    const QString v1 = QStringLiteral("https://a.es/api/v1/staff/notes");
    const QString route = QStringLiteral("https://a.es/api/index.php?route=/staff/notes");
    QTest::newRow("plain") << "https://a.es" << "/staff/notes" << v1 << route;
    QTest::newRow("no leading slash") << "https://a.es" << "staff/notes" << v1 << route;
    QTest::newRow("two leading slashes") << "https://a.es" << "//staff/notes" << v1 << route;
    QTest::newRow("base with slashes and blanks") << " https://a.es// " << "/staff/notes" << v1 << route;
    // The query stays attached to the path in both forms. In the second form it follows a "?" that
    // is already there, and since only the first "?" starts a query, the later one is part of the
    // route value.
    QTest::newRow("query verbatim") << "https://a.es" << "/staff/members?for=tasks"
                                    << "https://a.es/api/v1/staff/members?for=tasks"
                                    << "https://a.es/api/index.php?route=/staff/members?for=tasks";
    // The address sent keeps its letter case, since paths can be case-sensitive. Lower case is
    // used only for the key that destinationKey makes.
    QTest::newRow("case kept") << "https://A.es/Crm" << "/x" << "https://A.es/Crm/api/v1/x"
                               << "https://A.es/Crm/api/index.php?route=/x";
}

void CrmApiTest::buildsCandidates()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Comparing the whole list fixes the order as well: the "/api/v1" address comes first and is
    // the one a new address starts with.
    QCOMPARE(CrmApi::buildApiCandidates(base, path), QStringList({first, second}));
}

void CrmApiTest::routeFormKeepsEncodedSegments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("routeValue"); // as sent behind "route="
    // The key holds characters that have a meaning in a URL, so each must be encoded to stay
    // inside one path segment.
    const QString key = path_encoding::moduleRequestPath(QStringLiteral("a/b?c&d#e%f+g"), QStringLiteral("list"));
    // Behind "route=" the escapes are escaped once more: the "/" of the key is %2F in the path and
    // %252F here. The server decodes a query value once, which gives back %2F. Encoded only once,
    // the key would fall apart into two segments.
    QTest::newRow("encoded module key") << key << "/staff/modules/a%252Fb%253Fc%2526d%2523e%2525f%252Bg/list";
    // The second escaping ends at the path's own "?". The %C3%A1 after it is sent as it is, while
    // the %2F before it becomes %252F.
    QTest::newRow("encoded key and a query") << key + QStringLiteral("?q=%C3%A1")
                                             << "/staff/modules/a%252Fb%253Fc%2526d%2523e%2525f%252Bg/list?q=%C3%A1";
    QTest::newRow("ordinary path") << "/staff/notes" << "/staff/notes";
    QTest::newRow("own query") << "/staff/members?for=tasks&x=1" << "/staff/members?for=tasks&x=1";
    QTest::newRow("encoded query") << "/staff/search?q=%C3%A1" << "/staff/search?q=%C3%A1";
}

void CrmApiTest::routeFormKeepsEncodedSegments()
{
    QFETCH(QString, path);
    QFETCH(QString, routeValue);
    // The "/api/v1" form is refused, so both forms go out; only the decoded route matches.
    m_fake.on("GET", path, FakeResponse::json({{"ok", true}}), 1);
    QVERIFY(call("GET", path)["ok"] == true);
    QCOMPARE(m_fake.requests().size(), size_t(2));
    const RecordedRequest &v1 = m_fake.requests()[0];
    const RecordedRequest &route = m_fake.requests()[1];
    // Compares the raw target as it went over the wire, because a decoded path would hide the
    // difference between %2F and %252F.
    QCOMPARE(v1.target, (QStringLiteral("/t%1/api/v1").arg(m_counter) + path).toUtf8());
    QCOMPARE(route.target, (QStringLiteral("/t%1/api/index.php?route=").arg(m_counter) + routeValue).toUtf8());
    // The fake reads the API path back out of each target. Both forms have to lead to the same
    // path, whatever their escaping looks like.
    QCOMPARE(v1.apiPath, path);
    QCOMPARE(route.apiPath, path);
}

void CrmApiTest::remembersWorkingCandidatePerAddress()
{
    // Only form 1 has an answer, so the call needs two requests, and the success on the second is
    // what gets remembered.
    m_fake.on("GET", "/staff/x", FakeResponse::json({{"ok", true}}), 1);
    QVERIFY(call("GET", "/staff/x")["ok"] == true);
    QCOMPARE(m_fake.requests().size(), size_t(2));
    QCOMPARE(m_fake.requests()[0].form, 0);
    QCOMPARE(m_fake.requests()[1].form, 1);

    // The same CRM address in other letter case, with blanks and a trailing "/", starts at 1.
    m_fake.reset();
    // Here both forms would answer. A single request on form 1 therefore shows that the call began
    // there from memory.
    m_fake.on("GET", "/staff/y", FakeResponse::json({{"ok", true}}));
    SessionData other = session();
    other.crmUrl = QStringLiteral("  ") + m_base.toUpper().replace(QStringLiteral("HTTPS"), QStringLiteral("https")) +
                   QStringLiteral("/ ");
    other.crmUrl = QStringLiteral(" ") + m_base + QStringLiteral("// ");
    syncWait(CrmApi::requestJson(other, QStringLiteral("GET"), QStringLiteral("/staff/y")));
    QCOMPARE(m_fake.requests().size(), size_t(1));
    QCOMPARE(m_fake.requests()[0].form, 1);
    // The key drops blanks and trailing slashes and lowers the case of the whole address, path
    // included, so "/X" and "/x" share one remembered form.
    QCOMPARE(crm_api_detail::destinationKey(QStringLiteral(" HTTPS://A.es/X// ")), QStringLiteral("https://a.es/x"));

    // A failure does not change what was remembered.
    m_fake.reset();
    // A 500 with a JSON body is repeated on the same form, so the first request shows where the
    // call began.
    m_fake.on("GET", "/staff/z", FakeResponse::json({{"message", "no"}}, 500));
    failure("GET", "/staff/z");
    QCOMPARE(m_fake.requests().front().form, 1);
}

void CrmApiTest::headersInOrder_data()
{
    QTest::addColumn<QString>("audience");
    QTest::addColumn<QByteArray>("tokenHeader");
    QTest::newRow("staff") << "staff" << QByteArray("X-Staff-Token");
    QTest::newRow("portal") << "portal" << QByteArray("X-Portal-Token");
}

void CrmApiTest::headersInOrder()
{
    QFETCH(QString, audience);
    QFETCH(QByteArray, tokenHeader);
    m_fake.on("POST", "/staff/notes", FakeResponse::json({{"data", {{"id", 1}}}}));
    syncWait(CrmApi::requestJson(session(audience), QStringLiteral("POST"), QStringLiteral("/staff/notes"),
                                 Json{{"title", "Hola"}}));
    const RecordedRequest &request = m_fake.requests().front();
    // Collects the headers CrmApi sets, in the order they were sent. Others that the HTTP client
    // adds itself are skipped, so they cannot disturb the comparison.
    QList<QByteArray> ours;
    for (const auto &[name, value] : request.headers) {
        // The names are in lower case and each header is lowered before the lookup, as header
        // names do not depend on letter case.
        static const QList<QByteArray> names{"content-type", "accept", "authorization", "x-staff-token",
                                             "x-portal-token", "idempotency-key"};
        if (names.contains(name.toLower()))
            ours << name.toLower();
    }
    // The list is compared as a whole, so a token header for the other audience would fail the
    // test just as a missing or misplaced one would.
    QCOMPARE(ours, QList<QByteArray>({"content-type", "accept", "authorization", tokenHeader.toLower(),
                                      "idempotency-key"}));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer secret-token"));
    QCOMPARE(request.header(tokenHeader), QByteArray("secret-token"));
    QVERIFY(request.json->at("title") == "Hola");
}

void CrmApiTest::oneOperationIdAcrossCandidatesAndAttempts()
{
    // An HTML 502 is transient and not JSON: three attempts on each candidate.
    m_fake.on("POST", "/staff/notes", FakeResponse::raw(502, "text/html", "<html>Bad gateway</html>"));
    // The body is passed without an operation id, so the one found in every recorded request was
    // added by the call.
    const auto failed = failureOf<CrmApiException>(
        CrmApi::requestJson(session(), QStringLiteral("POST"), QStringLiteral("/staff/notes"), Json{{"t", 1}}));
    QVERIFY(failed);
    QCOMPARE(failed->kind(), CrmApiErrorKind::invalidResponse);
    QCOMPARE(failed->message(), QStringLiteral("El CRM respondio un formato no JSON (502)."));
    const auto &requests = m_fake.requests();
    QCOMPARE(requests.size(), size_t(6));
    // The id of the first request is the measure for all others. If it changed between attempts, a
    // server that goes by the id could not tell that a repeated change is the same one, and might
    // carry it out twice.
    const QByteArray id = requests.front().header("Idempotency-Key");
    QVERIFY(QRegularExpression(QStringLiteral("^mob-[0-9a-f]{32}$")).match(QString::fromLatin1(id)).hasMatch());
    for (const RecordedRequest &request : requests) {
        QCOMPARE(request.header("Idempotency-Key"), id);
        // The header and the body must name the same id, and the body is rebuilt or kept
        // accordingly for each attempt.
        QVERIFY(QByteArray::fromStdString(request.json->at("client_operation_id").get<std::string>()) == id);
    }
    // The third request is still on form 0 and the fourth is on form 1: all attempts on one form
    // are used up before the call moves, instead of alternating.
    QCOMPARE(requests[2].form, 0);
    QCOMPARE(requests[3].form, 1);
}

void CrmApiTest::readsHaveNoOperationId()
{
    m_fake.on("GET", "/staff/notes", FakeResponse::json({{"data", Json::array()}}));
    // The key is given on purpose although the method is GET. It must be dropped, since a read has
    // no change to identify.
    call("GET", "/staff/notes", std::nullopt, QStringLiteral("mob-given"));
    const RecordedRequest &request = m_fake.requests().front();
    QVERIFY(!request.hasHeader("Idempotency-Key"));
    QVERIFY(request.body.isEmpty());
    // Without a body the content type has no charset. headersInOrder shows the form with
    // "charset=utf-8" that goes with a JSON body.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));

    // A change without a body carries the id in the header only.
    m_fake.on("DELETE", "/staff/notes/3", FakeResponse::json(Json::object()));
    // The method is written in lower case to show two things: it is sent as given, and it still
    // counts as a change that needs an operation id.
    call("delete", "/staff/notes/3");
    QVERIFY(m_fake.requests().back().hasHeader("Idempotency-Key"));
    QCOMPARE(m_fake.requests().back().method, QByteArray("delete"));
    QVERIFY(m_fake.requests().back().body.isEmpty());
}

void CrmApiTest::callerIdReplacesBodyId()
{
    m_fake.on("POST", "/staff/notes", FakeResponse::json(Json::object()));
    // The body already has an id of its own. The key passed by the caller takes its place, so that
    // header and body cannot disagree.
    const Json body = {{"client_operation_id", "old"}, {"title", "x"}};
    call("POST", "/staff/notes", body, QStringLiteral("mob-0123"));
    const RecordedRequest &request = m_fake.requests().front();
    QCOMPARE(request.header("Idempotency-Key"), QByteArray("mob-0123"));
    QVERIFY(request.json->at("client_operation_id") == "mob-0123");
    // The id is replaced in the copy that is sent, and the caller's object still holds "old".
    QVERIFY(body.at("client_operation_id") == "old");
}

void CrmApiTest::emptyAnswerIsEmptyObject()
{
    // An answer with nothing in it is a success without content. Callers get an empty object and
    // can look up keys without first testing for null.
    m_fake.on("POST", "/staff/auth/heartbeat", FakeResponse::raw(204, "", ""));
    QVERIFY(call("POST", "/staff/auth/heartbeat") == Json::object());
    // Blanks and line breaks alone count as empty too, although they would not parse as JSON.
    m_fake.on("GET", "/staff/blank", FakeResponse::raw(200, "application/json", "  \n "));
    QVERIFY(call("GET", "/staff/blank") == Json::object());
}

void CrmApiTest::attemptsAndCandidates_data()
{
    // Each row gives one answer that is repeated for every request, and lists the forms that
    // result. The number of entries is the number of requests, and a change from 0 to 1 is the
    // move to the other address.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("forms"); // the address form of each request, in order
    QTest::addColumn<CrmApiErrorKind>("kind");
    const QByteArray error = R"({"message":"Fallo"})";
    QTest::newRow("404 moves once") << 404 << QByteArray("application/json") << error << QList<int>{0, 1}
                                    << CrmApiErrorKind::server;
    QTest::newRow("405 moves once") << 405 << QByteArray("application/json") << error << QList<int>{0, 1}
                                    << CrmApiErrorKind::server;
    // A JSON error shows that the API itself answered, so a 500 is worth repeating but not worth
    // moving for.
    QTest::newRow("500 three times, no move") << 500 << QByteArray("application/json") << error
                                              << QList<int>{0, 0, 0} << CrmApiErrorKind::server;
    QTest::newRow("429 retried, never moves") << 429 << QByteArray("application/json") << error
                                              << QList<int>{0, 0, 0} << CrmApiErrorKind::server;
    // The same status with an HTML body is not an answer of the API. The attempts on form 0 are
    // used up first, then form 1 gets its own three.
    QTest::newRow("500 html on both") << 500 << QByteArray("text/html") << QByteArray("<html>x</html>")
                                      << QList<int>{0, 0, 0, 1, 1, 1} << CrmApiErrorKind::invalidResponse;
    // The answer has to be an object at the top. A list is valid JSON but unusable, and as a
    // repeat would not change that, each form is asked once.
    QTest::newRow("200 list on both") << 200 << QByteArray("application/json") << QByteArray("[1,2]")
                                      << QList<int>{0, 1} << CrmApiErrorKind::invalidResponse;
    // The statuses from here on are decisions of the server. They end the call after one request,
    // without a retry or a move.
    QTest::newRow("403 stops") << 403 << QByteArray("application/json") << error << QList<int>{0}
                               << CrmApiErrorKind::forbidden;
    QTest::newRow("409 stops") << 409 << QByteArray("application/json") << error << QList<int>{0}
                               << CrmApiErrorKind::server;
    QTest::newRow("422 stops") << 422 << QByteArray("application/json") << error << QList<int>{0}
                               << CrmApiErrorKind::server;
    QTest::newRow("400 stops") << 400 << QByteArray("application/json") << error << QList<int>{0}
                               << CrmApiErrorKind::server;
}

void CrmApiTest::attemptsAndCandidates()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, forms);
    QFETCH(CrmApiErrorKind, kind);
    m_fake.on("GET", "/staff/tasks", FakeResponse::raw(status, contentType, body));
    const CrmApiException failed = failure("GET", "/staff/tasks");
    QCOMPARE(failed.kind(), kind);
    // The status is kept even where the kind is invalidResponse, as in the row with a 200 and a
    // list.
    QCOMPARE(failed.statusCode(), std::optional<int>(status));
    QList<int> seen;
    for (const RecordedRequest &request : m_fake.requests())
        seen << request.form;
    QCOMPARE(seen, forms);
}

void CrmApiTest::outcomeUnknownWhenAnyAttemptWas_data()
{
    // The answers are given per form and used in turn, so a row can describe a call whose attempts
    // end differently.
    QTest::addColumn<std::vector<FakeResponse>>("first");  // the "/api/v1" form's answers in turn
    QTest::addColumn<std::vector<FakeResponse>>("second"); // the other form's
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("unknown");
    const Json error = {{"message", "Fallo"}};
    // Far beyond the limit, which a loaded machine's exchange still fits in: every other
    // attempt is answered, so only this one's outcome is unknown.
    const FakeResponse late = FakeResponse::json({{"ok", true}}).afterHeaders(6s);
    // The final answer is a 404, which alone would mean that nothing was changed. The attempt that
    // timed out before it may have reached the server, so the outcome stays unknown.
    QTest::newRow("time-out, then 404 on the other form")
        << std::vector{late, FakeResponse::close()} << std::vector{FakeResponse::json(error, 404)} << 404
        << true;
    QTest::newRow("no answer, then 405 on the other form")
        << std::vector{FakeResponse::close()} << std::vector{FakeResponse::json(error, 405)} << 405 << true;
    // The 502 may hide a change that was carried out, and the 422 of the retry does not take that
    // back. The 404 for the second form is not reached, as a 422 ends the call.
    QTest::newRow("502, then 422 on a retry")
        << std::vector{FakeResponse::json(error, 502), FakeResponse::json(error, 422)}
        << std::vector{FakeResponse::json(error, 404)} << 422 << true;
    // Each request was plainly refused, so the caller can be told that nothing was changed. The
    // rows that follow are of the same sort, with the last refusal on either form.
    QTest::newRow("404 on both forms") << std::vector{FakeResponse::json(error, 404)}
                                       << std::vector{FakeResponse::json(error, 404)} << 404 << false;
    QTest::newRow("404, then 422 on the other form")
        << std::vector{FakeResponse::json(error, 404)} << std::vector{FakeResponse::json(error, 422)} << 422
        << false;
    QTest::newRow("409 at once") << std::vector{FakeResponse::json(error, 409)}
                                 << std::vector{FakeResponse::json(error, 404)} << 409 << false;
}

/// A change is unknown, not refused, when any attempt of its call may have committed it.
void CrmApiTest::outcomeUnknownWhenAnyAttemptWas()
{
    QFETCH(std::vector<FakeResponse>, first);
    QFETCH(std::vector<FakeResponse>, second);
    QFETCH(int, status);
    QFETCH(bool, unknown);
    // Form 0 gets the first series and form 1 the second. The address is new to CrmApi, so the
    // call is sure to start with the first series.
    m_fake.on("POST", "/staff/notes", first, 0);
    m_fake.on("POST", "/staff/notes", second, 1);
    const auto failed = failureOf<CrmApiException>(CrmApi::requestJson(
        session(), QStringLiteral("POST"), QStringLiteral("/staff/notes"), Json{{"t", 1}}));
    QVERIFY(failed);
    // The status is that of the last answer, while outcomeUnknown covers all the attempts. The two
    // are checked apart because a definite status may go with an unknown outcome.
    QCOMPARE(failed->statusCode(), std::optional<int>(status));
    QCOMPARE(failed->outcomeUnknown(), unknown);
}

void CrmApiTest::errorAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<CrmApiErrorKind>("kind");
    QTest::addColumn<QString>("message");
    const QByteArray js = "application/json";
    // Expected where a 401 or 403 comes with an HTML content type. The kind still follows the
    // status, but the text points to the address as the likely cause.
    const QString html =
        QStringLiteral("El CRM respondio HTML en lugar de JSON. La API parece no estar expuesta en ese dominio.");
    QTest::newRow("message") << 400 << js << QByteArray(R"({"message":"Datos no válidos"})")
                             << CrmApiErrorKind::server << "Datos no válidos";
    // The text is taken from "message" first and then from "error", which may be a text or an
    // object with a "message" of its own. When nothing readable is found, the status is shown, as
    // in "HTTP 500".
    QTest::newRow("error object message") << 500 << js << QByteArray(R"({"error":{"message":"Caído"}})")
                                          << CrmApiErrorKind::server << "Caído";
    QTest::newRow("error text") << 400 << js << QByteArray(R"({"error":"malo"})") << CrmApiErrorKind::server
                                << "malo";
    QTest::newRow("numeric message") << 500 << js << QByteArray(R"({"message":5})") << CrmApiErrorKind::server
                                     << "5";
    QTest::newRow("empty object") << 500 << js << QByteArray("{}") << CrmApiErrorKind::server << "HTTP 500";
    // A message or error that is a list or an object shows the texts it holds, never its JSON.
    QTest::newRow("object message") << 401 << js << QByteArray(R"({"message":{"code":401,"detail":"Caducado"}})")
                                    << CrmApiErrorKind::unauthorized << "401, Caducado";
    QTest::newRow("list error") << 403 << js << QByteArray(R"({"error":["no","permitido"]})")
                                << CrmApiErrorKind::forbidden << "no, permitido";
    QTest::newRow("error object without text") << 409 << js << QByteArray(R"({"message":null,"error":{"message":null}})")
                                               << CrmApiErrorKind::server << "HTTP 409";
    // An empty list holds no text, so it does not count as a message and "error" is used instead.
    QTest::newRow("empty message list") << 422 << js << QByteArray(R"({"message":[],"error":"malo"})")
                                        << CrmApiErrorKind::server << "malo";
    QTest::newRow("401") << 401 << js << QByteArray(R"({"message":"Token caducado"})")
                         << CrmApiErrorKind::unauthorized << "Token caducado";
    QTest::newRow("403 empty html") << 403 << QByteArray("text/html") << QByteArray("")
                                    << CrmApiErrorKind::forbidden << html;
    // The content type decides here, not the body: "{}" would parse, but as it is declared as HTML
    // it is treated as a page.
    QTest::newRow("401 html json body") << 401 << QByteArray("text/html; charset=utf-8") << QByteArray("{}")
                                        << CrmApiErrorKind::unauthorized << html;
    QTest::newRow("404 html page") << 404 << QByteArray("text/html") << QByteArray("<h1>404</h1>")
                                   << CrmApiErrorKind::invalidResponse << "El CRM respondio un formato no JSON (404).";
    // The error code outranks the status, which would otherwise give forbidden. Having no message,
    // the answer falls back to "HTTP 403".
    QTest::newRow("two factor on 403") << 403 << js << QByteArray(R"({"error_code":"two_factor_required"})")
                                       << CrmApiErrorKind::twoFactorRequired << "HTTP 403";
    QTest::newRow("200 not json") << 200 << js << QByteArray("OK") << CrmApiErrorKind::invalidResponse
                                  << "El CRM respondió un formato JSON no válido (200).";
    // 200 opening brackets are nested deeper than the parser accepts. The answer has to end as an
    // ordinary failure and not exhaust the stack.
    QTest::newRow("200 too deep") << 200 << js << QByteArray(200, '[') << CrmApiErrorKind::invalidResponse
                                  << "El CRM respondió un formato JSON no válido (200).";
}

void CrmApiTest::errorAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(CrmApiErrorKind, kind);
    QFETCH(QString, message);
    m_fake.on("POST", "/staff/items", FakeResponse::raw(status, contentType, body));
    const CrmApiException failed = failure("POST", "/staff/items");
    QCOMPARE(failed.kind(), kind);
    QCOMPARE(failed.message(), message);
    // what() has to give the same text in UTF-8, so that code catching a plain std::exception
    // shows the accents correctly too.
    QCOMPARE(QString::fromUtf8(failed.what()), message);
    QCOMPARE(failed.statusCode(), std::optional<int>(status));
}

void CrmApiTest::charsets_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // empty: invalid answer
    const QByteArray utf8 = QStringLiteral(R"({"v":"Año"})").toUtf8();
    // The same text in the other encoding: "ñ" is the single byte F1 here and the pair C3 B1 in
    // UTF-8. A wrong choice of charset therefore shows up in the result.
    const QByteArray latin1 = QStringLiteral(R"({"v":"Año"})").toLatin1();
    QTest::newRow("json without charset is utf-8") << QByteArray("application/json") << utf8 << "Año";
    QTest::newRow("declared latin-1") << QByteArray("application/json; charset=ISO-8859-1") << latin1 << "Año";
    QTest::newRow("quoted charset") << QByteArray("application/json; charset=\"utf-8\"") << utf8 << "Año";
    QTest::newRow("text without charset is latin-1") << QByteArray("text/plain") << latin1 << "Año";
    QTest::newRow("unknown charset is latin-1") << QByteArray("application/json; charset=x-klingon") << latin1
                                                << "Año";
    // In UTF-8 the byte F1 announces a longer sequence, and the "o" after it cannot continue one.
    // The answer is refused instead of being read with a replacement character.
    QTest::newRow("invalid utf-8") << QByteArray("application/json; charset=utf-8") << latin1 << "";
    // A UTF-8 answer is parsed from its bytes.
    const QByteArray json("application/json");
    QTest::newRow("utf-8 between blanks") << json << (" \r\n" + utf8 + "\n\t ") << "Año";
    QTest::newRow("utf-8 after a byte order mark") << json << ("\xEF\xBB\xBF" + utf8) << "Año";
    // Drops the closing brace and opens a second text field, which the rows below fill to the
    // length they need and then close.
    const QByteArray head = utf8.chopped(1) + R"(,"p":")";
    // The head is 17 bytes long, so 65518 fillers bring the total to 65535. The "ñ" then has its
    // first byte at the end of the first 64 KiB and its second byte just beyond, where reading in
    // blocks of that size would split it.
    const QByteArray across = head + QByteArray(64 * 1024 - 1 - head.size(), 'x') + "\xC3\xB1\"}";
    QTest::newRow("a long answer") << json << across << "Año";
    // The bad byte comes after 70017 good ones, beyond the first 64 KiB, so checking only the
    // beginning of an answer would miss it.
    QTest::newRow("invalid utf-8 far into a long answer") << json << (head + QByteArray(70000, 'x') + "\xFF\"}") << "";
    // The bytes ED A0 80 follow the pattern of UTF-8 but stand for U+D800, half of a surrogate
    // pair, which UTF-8 does not allow.
    QTest::newRow("a surrogate in utf-8") << json << (head + "\xED\xA0\x80\"}") << "";
}

void CrmApiTest::charsets()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    m_fake.on("GET", "/staff/c", FakeResponse::raw(200, contentType, body));
    // An empty expectation stands for an answer that has to be refused. The status is 200 all the
    // same, so the message names 200.
    if (expected.isEmpty()) {
        const CrmApiException failed = failure("GET", "/staff/c");
        QCOMPARE(failed.kind(), CrmApiErrorKind::invalidResponse);
        QCOMPARE(failed.message(), QStringLiteral("El CRM respondió un formato JSON no válido (200)."));
    } else {
        QCOMPARE(json::textOf(call("GET", "/staff/c"), "v"), expected);
    }
}

void CrmApiTest::unauthorizedHandsOffOnce()
{
    int handOffs = 0;
    QObject owner;
    SessionRecoveryCoordinator::registerOwner(&owner, [&](SessionData s) -> QCoro::Task<> {
        // Counts only if the session handed over carries the token the call was made with, so a
        // hand-off with a different session would fail the test.
        if (s.accessToken == QStringLiteral("secret-token"))
            ++handOffs;
        co_return;
    });
    m_fake.on("GET", "/staff/me", FakeResponse::json({{"message", "Sesión caducada"}}, 401));
    // Set inside the handler, at the moment the caller sees the failure. It shows that the
    // hand-off came first, and it stays false if nothing is thrown.
    bool handedOffBeforeFailure = false;
    try {
        call("GET", "/staff/me");
    } catch (const CrmApiException &e) {
        handedOffBeforeFailure = handOffs == 1;
        QCOMPARE(e.kind(), CrmApiErrorKind::unauthorized);
    }
    QVERIFY(handedOffBeforeFailure);
    QCOMPARE(m_fake.requests().size(), size_t(1));
    // The callback refers to local variables, so it has to be withdrawn before they go out of
    // scope.
    SessionRecoveryCoordinator::release(&owner);
}

void CrmApiTest::twoFactorMakesNoHandOff()
{
    int handOffs = 0;
    QObject owner;
    SessionRecoveryCoordinator::registerOwner(&owner, [&](SessionData) -> QCoro::Task<> {
        ++handOffs;
        co_return;
    });
    // The status is 401 on purpose, the one that otherwise starts recovery. The error code alone
    // has to prevent that.
    m_fake.on("POST", "/staff/auth/login", FakeResponse::json({{"error_code", "two_factor_required"}}, 401));
    const auto failed = failureOf<CrmApiException>(
        CrmApi::requestJson(session(), QStringLiteral("POST"), QStringLiteral("/staff/auth/login"), Json::object()));
    QCOMPARE(failed->kind(), CrmApiErrorKind::twoFactorRequired);
    QCOMPARE(handOffs, 0);
    SessionRecoveryCoordinator::release(&owner);
}

void CrmApiTest::timeLimits_data()
{
    // Both delays are in milliseconds. At 1200 each is twice the 600 ms limit set in the test, and
    // each row delays only one phase, so both limits are tested separately.
    QTest::addColumn<int>("headerDelay");
    QTest::addColumn<int>("bodyDelay");
    QTest::newRow("headers late") << 1200 << 0;
    QTest::newRow("body late") << 0 << 1200;
}

void CrmApiTest::timeLimits()
{
    QFETCH(int, headerDelay);
    QFETCH(int, bodyDelay);
    // Limits a loaded machine's handshake still fits in, so that every attempt reaches the tenant.
    CrmApi::configure({FakeCrm::transport(), {600ms, 600ms}, 1ms});
    FakeResponse slow = FakeResponse::json({{"ok", true}});
    slow.afterHeaders(std::chrono::milliseconds(headerDelay)).beforeBody(std::chrono::milliseconds(bodyDelay));
    m_fake.on("GET", "/staff/slow", slow);
    const CrmApiException failed = failure("GET", "/staff/slow");
    // Restored before the first comparison, because a failed one returns from the function and the
    // next test would inherit the short limits.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});
    QCOMPARE(failed.kind(), CrmApiErrorKind::timeout);
    QCOMPARE(failed.message(), QStringLiteral("El CRM ha tardado demasiado en responder. Intentalo de nuevo."));
    QCOMPARE(failed.statusCode(), std::nullopt);
    // Three attempts on each of the two forms make 6. The check keeps the event loop running until
    // the count is reached, as the fake may record the last request after the call has given up.
    QTRY_COMPARE(m_fake.requests().size(), size_t(6));

    // Each phase has its own limit: headers and body both just inside it succeed.
    m_fake.reset();
    CrmApi::configure({FakeCrm::transport(), {1000ms, 1000ms}, 1ms});
    FakeResponse inside = FakeResponse::json({{"ok", true}});
    // The two waits add up to 1200 ms, which is more than 1000. A single limit over the whole
    // exchange would fail here, while 600 ms against each limit passes.
    inside.afterHeaders(600ms).beforeBody(600ms);
    m_fake.on("GET", "/staff/inside", inside);
    const Json answer = call("GET", "/staff/inside");
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});
    QVERIFY(answer["ok"] == true);
}

void CrmApiTest::transportFailures()
{
    SessionData refused = session();
    refused.crmUrl = FakeCrm::refusedBaseUrl();
    auto failed = failureOf<CrmApiException>(CrmApi::requestJson(refused, QStringLiteral("GET"), QStringLiteral("/x")));
    QCOMPARE(failed->kind(), CrmApiErrorKind::network);
    QCOMPARE(failed->message(), QStringLiteral("No hay conexión con el CRM. Comprueba tu red e inténtalo de nuevo."));
    // A refused connection counts as passing trouble, so callers may offer to try again.
    QVERIFY(failed->isTransient());

    m_fake.on("GET", "/staff/closed", FakeResponse::close());
    failed = failure("GET", "/staff/closed");
    QCOMPARE(failed->kind(), CrmApiErrorKind::network);
    // Qt's HTTP stack sends once more by itself when a connection closes unanswered.
    QVERIFY(m_fake.requests().size() >= 6);

    // An address that cannot be requested fails as a client failure, not a crash.
    SessionData invalid = session();
    invalid.crmUrl = QStringLiteral("https://acme-");
    failed = failureOf<CrmApiException>(CrmApi::requestJson(invalid, QStringLiteral("GET"), QStringLiteral("/x")));
    QCOMPARE(failed->kind(), CrmApiErrorKind::network);
}

void CrmApiTest::untrustedCertificateIsRefused()
{
    // Uses the plain Qt transport in place of the one the fake supplies, so the fake's certificate
    // is judged by the usual rules.
    CrmApi::configure({std::make_shared<QtHttpTransport>(), {1500ms, 1500ms}, 1ms});
    m_fake.on("GET", "/staff/tls", FakeResponse::json({{"ok", true}}));
    const auto failed = failureOf<CrmApiException>(
        CrmApi::requestJson(session(), QStringLiteral("GET"), QStringLiteral("/staff/tls")));
    // Puts the fake's own transport back before anything is checked. The later tests could not
    // reach the fake without it.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});
    QVERIFY(failed);
    QCOMPARE(failed->kind(), CrmApiErrorKind::network);
    QCOMPARE(failed->message(), QStringLiteral("No fue posible conectar con el CRM. Intentalo de nuevo."));
}

void CrmApiTest::noRedirectToAnotherOrigin()
{
    // A second server has a different base address and so counts as another origin. It is ready to
    // answer, so a redirect that was followed would succeed and show up in its records.
    FakeCrm elsewhere;
    elsewhere.on("GET", "/staff/stolen", FakeResponse::json({{"ok", true}}));
    FakeResponse redirect = FakeResponse::raw(302, "text/plain", "");
    redirect.headers.append({"Location", (elsewhere.baseUrl() + QStringLiteral("/api/v1/staff/stolen")).toUtf8()});
    m_fake.on("GET", "/staff/redirect", redirect);
    // Both halves are needed: the call has to fail, and the session's token must not have
    // travelled to the other server.
    QVERIFY(failureOf<CrmApiException>(
        CrmApi::requestJson(session(), QStringLiteral("GET"), QStringLiteral("/staff/redirect"))));
    QVERIFY(elsewhere.requests().empty());
}

void CrmApiTest::operationIdsAreWellFormed()
{
    const QRegularExpression pattern(QStringLiteral("^mob-[0-9a-f]{32}$"));
    QSet<QString> seen;
    // Collecting the ids in a set makes a repeat visible as a smaller size: one duplicate among
    // 2000 would leave 1999.
    for (int i = 0; i < 2000; ++i) {
        const QString id = CrmApi::newClientOperationId();
        QVERIFY2(pattern.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 2000);
}

// Provides an application object and event loop without a GUI. The generated moc file is included
// here because the class with Q_OBJECT lives in this source file and not in a header.
QTEST_GUILESS_MAIN(CrmApiTest)
#include "crm_api_test.moc"

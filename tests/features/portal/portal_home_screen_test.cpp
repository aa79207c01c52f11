/*
 * Exercises the portal home model without any QML, against a fake CRM server, in-memory storage
 * and a real navigator. init() gives each test its own server path, storage and app context.
 * openHome() then puts a home screen alone on the navigator with a login route that records the
 * message it is given. Sign-out and session expiry are judged by what they leave behind: the page
 * on top, the recorded login messages, the stored keys, the snack bar and the requests the server
 * received. Storage delays and failing removals, switched on once the home has loaded, open the
 * time windows in which a second tap, an expiry notice or a page change can interfere.
 */
#include "core/network/crm_api.h"
#include "core/network/session_recovery_coordinator.h"
#include "core/services/platform/private_temp_folder.h"
#include "core/services/session_store.h"
#include "features/portal/portal_home_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// A function rather than a constant because loadFailure() swaps the API configuration and has to
// restore exactly this one.
CrmApiSettings testApi()
{
    return {FakeCrm::transport(), {2000ms, 2000ms}, 2ms};
}

/// Secure storage that counts removals per key.
class CountingSecureStorage : public MemorySecureStorage
{
public:
    // Counts the call before passing it on, so an attempt that is delayed or fails is counted too.
    QCoro::Task<> remove(QString key) override
    {
        ++removals[key];
        return MemorySecureStorage::remove(std::move(key));
    }
    QMap<QString, int> removals;
};

// Stands for a login opened without a message, which keeps that case apart from one opened with an
// empty text.
const QString noMessage = QStringLiteral("<none>");

} // namespace

// Lets Qt Test keep the type in a data column; greeting_data() has one of optional texts.
Q_DECLARE_METATYPE(std::optional<QString>)

/// The portal home: its figures, its load failures and its two exits.
class PortalHomeScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CrmApi::configure(testApi()); }
    void init();
    void cleanup();

    void figures_data();
    void figures();
    void greeting_data();
    void greeting();
    void loadFailure_data();
    void loadFailure();
    void openingFeatures();
    void signOutOnceForDoubleTap();
    void logoutFailureShownNowhere_data();
    void logoutFailureShownNowhere();
    void signOutClearFailureStaysAndRetries();
    void expiryReplacesEveryScreen();
    void expiryClearFailureStaysAndRetries();
    void expiryDuringSignOutDoesNothing();
    void lateRefusalOfOldSessionIsIgnored();
    void removedHomeStopsAfterClearing();

private:
    SessionData session(const QString &token = QStringLiteral("tok-1")) const;
    PortalHomeScreen *openHome(const SessionData &session, AppRoutes routes = {});
    void storeSession(const SessionData &session);
    // Requires depth 1 as well as the login model on top, so a login page pushed over the old
    // screens does not count.
    [[nodiscard]] bool onLogin() const
    {
        return m_navigator->depth() == 1 && m_navigator->topModel() &&
               m_navigator->topModel()->objectName() == QLatin1String("login");
    }
    /// This test's requests to `apiPath`; a late call of an earlier test has another address.
    [[nodiscard]] std::vector<RecordedRequest> requestsTo(const QString &apiPath) const
    {
        std::vector<RecordedRequest> mine;
        // The closing slash matters: "/t1/" does not match a request under "/t12/", while a bare
        // "/t1" would.
        const QByteArray prefix = QUrl(m_base).path().toUtf8() + '/';
        for (const RecordedRequest &request : m_fake.requestsTo(apiPath)) {
            if (request.target.startsWith(prefix))
                mine.push_back(request);
        }
        return mine;
    }
    // Sets what the next load of the summary receives. A later call takes over from an earlier
    // one, which is how tests change the figures between two loads.
    void serveSummary(const Json &answer) { m_fake.on("GET", "/portal/summary", FakeResponse::json(answer)); }

    FakeCrm m_fake;
    QString m_base;
    // Qt Test runs all tests on one object, so the counter keeps rising and no two tests share a
    // server path.
    int m_counter = 0;
    /// A shared PDF in a private folder of the context's, as the budget screens leave one.
    [[nodiscard]] QString leaveSharedFile();

    std::unique_ptr<TestAppContext> m_app;
    QTemporaryDir m_temp;
    // Borrowed from m_app, which owns the navigator and the messenger. Both pointers are set again
    // in init() because each test gets a new context.
    Navigator *m_navigator = nullptr;
    AppMessenger *m_messenger = nullptr;
    // The same object the app context uses, kept under its own type so that tests can read the
    // removal counts and set delay and failRemoves.
    std::shared_ptr<CountingSecureStorage> m_storage;
    std::shared_ptr<MemoryPreferences> m_preferences;
    QStringList m_logins; // the message of each sign-in screen opened
};

void PortalHomeScreenTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_navigator = m_app->navigator.get();
    m_messenger = m_app->messenger.get();
    m_storage = std::make_shared<CountingSecureStorage>();
    // The counting storage has to be in the context before openHome() copies it, or the home would
    // work on a storage the test does not see.
    m_app->storage = m_storage;
    m_app->context.secureStorage = m_storage;
    m_preferences = m_app->preferences;
    m_logins.clear();
    // The default answer. openingFeatures() depends on the 1 for open tickets; tests that need
    // other figures register their own.
    serveSummary({{"data", {{"tickets", {{"open", 1}, {"answered_staff", 2}}}, {"upcoming_meetings", 3}}}});
}

void PortalHomeScreenTest::cleanup()
{
    m_navigator = nullptr;
    // The navigator goes first because it owns the screens. Once they are gone no expiry handler
    // may remain registered, otherwise a notice in a later test could reach a deleted home.
    m_app->navigator.reset();
    QVERIFY(!SessionRecoveryCoordinator::hasHandler());
    m_app.reset();
}

// The destination is the same for every token, so two sessions made here share their storage keys
// and differ only in the token.
SessionData PortalHomeScreenTest::session(const QString &token) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@cliente.es");
    s.accessToken = token;
    s.displayName = QStringLiteral("Ana Ruiz");
    s.audience = QStringLiteral("portal");
    return s;
}

// Also adds an app lock record for the destination, so that tests can check that clearing a
// session removes both entries.
void PortalHomeScreenTest::storeSession(const SessionData &s)
{
    syncWait(SessionStore(m_storage, m_preferences).save(s));
    m_storage->values.insert(SessionStore::appLockKey(s.destinationId), QStringLiteral("pin record"));
}

// Call it before openHome(): the home receives a copy of the context, and a folder set afterwards
// would not be in it.
QString PortalHomeScreenTest::leaveSharedFile()
{
    m_app->context.privateFiles =
        std::make_shared<PrivateTempFolder>(m_temp.path(), QStringLiteral("vantelia-test"));
    return PrivateTempFolder::writeAtomically(m_app->context.privateFiles->path(),
                                              QStringLiteral("presupuesto-7.pdf"), "%PDF-1.4");
}

// Opens a home as the only page and returns a borrowed pointer, valid until the navigator drops
// the page. The login route is always the recording one, even if `routes` brings its own; features
// without a route stay closed.
PortalHomeScreen *PortalHomeScreenTest::openHome(const SessionData &s, AppRoutes routes)
{
    AppContext context = m_app->context;
    context.routes = std::move(routes);
    context.routes.login = [this](std::optional<QString> message) {
        m_logins << message.value_or(noMessage);
        auto *model = new QObject;
        // onLogin() recognises the page by this object name and does not look at the URL.
        model->setObjectName(QStringLiteral("login"));
        return NavigatorPage{QUrl(QStringLiteral("qrc:/login.qml")), model};
    };
    auto *home = new PortalHomeScreen(std::move(context), s);
    m_navigator->replaceAll({PortalHomeScreen::pageSource(), home});
    return home;
}

// Figures are kept as text, so 3 and "3" look alike and 2.5 is not rounded. Whatever is missing,
// null or of the wrong shape counts as "0" rather than as a failed load.
void PortalHomeScreenTest::figures_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("figures"); // open, answered by the staff, upcoming meetings
    QTest::newRow("numbers and texts")
        << QByteArray(R"({"data":{"tickets":{"open":3,"answered_staff":"3"},"upcoming_meetings":2.5}})")
        << QStringList{"3", "3", "2.5"};
    QTest::newRow("keys missing") << QByteArray(R"({"data":{"tickets":{"open":0}}})")
                                  << QStringList{"0", "0", "0"};
    QTest::newRow("nulls") << QByteArray(R"({"data":{"tickets":{"open":null},"upcoming_meetings":null}})")
                           << QStringList{"0", "0", "0"};
    // The parts are read independently: the unusable tickets give two zeros, while the meetings
    // beside them still give "1".
    QTest::newRow("tickets not an object")
        << QByteArray(R"({"data":{"tickets":[4,5],"upcoming_meetings":"1"}})") << QStringList{"0", "0", "1"};
    QTest::newRow("data not an object") << QByteArray(R"({"data":[1]})") << QStringList{"0", "0", "0"};
    // Figures outside "data" are ignored, so the 9 does not appear.
    QTest::newRow("no data") << QByteArray(R"({"tickets":{"open":9}})") << QStringList{"0", "0", "0"};
}

void PortalHomeScreenTest::figures()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, figures);
    m_fake.on("GET", "/portal/summary", FakeResponse::raw(200, "application/json", answer));
    PortalHomeScreen *home = openHome(session());
    // Holds only because nothing has run the event loop since the home was created, so the answer
    // cannot have arrived yet.
    QVERIFY(home->loading());
    QTRY_VERIFY(!home->loading());
    QVERIFY(!home->failed());
    QCOMPARE((QStringList{home->openTickets(), home->answeredTickets(), home->upcomingMeetings()}), figures);
    // front() needs a recorded request, and the successful load above guarantees one. The
    // session's token travels in this header.
    QCOMPARE(requestsTo(QStringLiteral("/portal/summary")).front().header("X-Portal-Token"),
             QByteArray("tok-1"));
}

void PortalHomeScreenTest::greeting_data()
{
    QTest::addColumn<std::optional<QString>>("displayName");
    QTest::addColumn<QString>("greeting");
    QTest::newRow("name") << std::optional<QString>(QStringLiteral("Ana Ruiz")) << "Hola, Ana Ruiz";
    // Without a display name the greeting falls back to the session's email address.
    QTest::newRow("no name") << std::optional<QString>() << "Hola, ana@cliente.es";
}

void PortalHomeScreenTest::greeting()
{
    QFETCH(std::optional<QString>, displayName);
    QFETCH(QString, greeting);
    SessionData s = session();
    s.displayName = displayName;
    PortalHomeScreen *home = openHome(s);
    // Checked without waiting for the summary, because the greeting depends on the session alone.
    QCOMPARE(home->greeting(), greeting);
    QCOMPARE(home->subtitle(), QStringLiteral("Consulta tus solicitudes de soporte desde el portal."));
}

// A refusal by the server shows the server's own text; a failure that is not an API answer shows a
// fixed one.
void PortalHomeScreenTest::loadFailure_data()
{
    QTest::addColumn<bool>("apiFailure");
    QTest::addColumn<QString>("message");
    QTest::newRow("the server's message") << true << "Portal desactivado para este cliente.";
    QTest::newRow("not an API failure") << false << "No se pudo cargar el portal.";
}

void PortalHomeScreenTest::loadFailure()
{
    QFETCH(bool, apiFailure);
    QFETCH(QString, message);
    if (apiFailure)
        m_fake.on("GET", "/portal/summary",
                  FakeResponse::json({{"message", "Portal desactivado para este cliente."}}, 422));
    else
        CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    PortalHomeScreen *home = openHome(session());
    QTRY_VERIFY(!home->loading());
    // The configuration is shared by the whole process. The working transport has to be back
    // before the retry below, which must reach the fake server.
    CrmApi::configure(testApi());
    QVERIFY(home->failed());
    QCOMPARE(home->errorMessage(), message);

    // "Reintentar": the spinner returns, then the figures.
    serveSummary({{"data", {{"tickets", {{"open", 4}}}}}});
    // The task is kept instead of awaited at once, so that the loading state can be seen while the
    // request is under way. The 4 differs from the default 1 and so proves that a new answer was
    // read.
    auto reloading = home->reload();
    QVERIFY(home->loading());
    syncWait(std::move(reloading));
    QVERIFY(!home->failed());
    QCOMPARE(home->openTickets(), QStringLiteral("4"));
}

// Only the meetings route is supplied, so meetings must be the one feature offered. Its route has
// to receive the home's own session.
void PortalHomeScreenTest::openingFeatures()
{
    QList<SessionData> opened;
    AppRoutes routes;
    routes.portalMeetings = [&](SessionData s) {
        opened << s;
        return NavigatorPage{QUrl(QStringLiteral("qrc:/meetings.qml")), new QObject};
    };
    PortalHomeScreen *home = openHome(session(), routes);
    QTRY_VERIFY(!home->loading());
    // Exactly the features whose screens exist can be opened.
    QVERIFY(!home->canOpenTickets());
    QVERIFY(!home->canOpenEnergy());
    QVERIFY(!home->canOpenBudgets());
    QVERIFY(!home->canOpenKnowledge());
    home->openTicketsScreen(); // no screen yet: nothing happens
    QCOMPARE(m_navigator->depth(), 1);
    QVERIFY(home->canOpenMeetings());
    QVERIFY(!home->canOpenChat());
    home->openMeetingsScreen();
    QCOMPARE(m_navigator->depth(), 2);
    QVERIFY(opened == QList<SessionData>{session()});

    // Coming back reloads nothing: the figures stay as they were.
    serveSummary({{"data", {{"tickets", {{"open", 99}}}}}});
    QVERIFY(m_navigator->back());
    // Gives an unwanted reload time to happen. One would raise the request count to 2 and turn the
    // 1 into 99.
    QTest::qWait(50);
    QCOMPARE(requestsTo(QStringLiteral("/portal/summary")).size(), std::size_t(1));
    QCOMPARE(home->openTickets(), QStringLiteral("1"));
}

void PortalHomeScreenTest::signOutOnceForDoubleTap()
{
    const SessionData s = session();
    storeSession(s);
    // Records which page was on top when the logout request arrived. It must already be the login
    // page, since leaving locally does not wait for the server.
    QObject *loginAtLogout = nullptr;
    m_fake.onHandler("POST", "/portal/auth/logout", [&](const RecordedRequest &) {
        loginAtLogout = m_navigator->topModel();
        return FakeResponse::json({{"ok", true}});
    });
    const QString pdf = leaveSharedFile();
    QVERIFY(QFileInfo::exists(pdf));
    PortalHomeScreen *home = openHome(s);
    QTRY_VERIFY(!home->loading());
    // Keeps the first clearing busy while the second tap arrives. Without the delay the two calls
    // might not overlap and the test would prove little.
    m_storage->delay = 30ms;
    home->signOut();
    home->signOut();
    QTRY_VERIFY(onLogin());
    // What the session shared is not left for the next person at the device.
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(m_logins, QStringList{noMessage});
    // Two taps, one removal: the second call must not start a clearing of its own.
    QCOMPARE(m_storage->removals.value(SessionStore::secureKey(s.destinationId)), 1);
    QVERIFY(!m_storage->values.contains(SessionStore::secureKey(s.destinationId)));
    QVERIFY(!m_storage->values.contains(SessionStore::appLockKey(s.destinationId)));

    // The server's session is revoked afterwards, with the old token and an operation id only.
    QTRY_COMPARE(requestsTo(QStringLiteral("/portal/auth/logout")).size(), std::size_t(1));
    const RecordedRequest logout = requestsTo(QStringLiteral("/portal/auth/logout")).front();
    QVERIFY(loginAtLogout && loginAtLogout->objectName() == QLatin1String("login"));
    QCOMPARE(logout.header("X-Portal-Token"), QByteArray("tok-1"));
    QVERIFY(logout.header("Idempotency-Key").startsWith("mob-"));
    QVERIFY(logout.body.isEmpty());
    // Time for a second login page to appear, had the second tap been queued rather than dropped.
    QTest::qWait(50);
    QCOMPARE(m_logins.size(), 1);
}

void PortalHomeScreenTest::logoutFailureShownNowhere_data()
{
    QTest::addColumn<int>("status"); // 0: the server cannot be reached
    QTest::newRow("server failure") << 500;
    QTest::newRow("unauthorized") << 401;
    QTest::newRow("unreachable") << 0;
}

// Once the user is on the login page, the outcome of the logout request must not matter. The
// session is not stored beforehand, so signing out also has to work when there is nothing to
// delete.
void PortalHomeScreenTest::logoutFailureShownNowhere()
{
    QFETCH(int, status);
    SessionData s = session();
    if (status == 0)
        s.crmUrl = FakeCrm::refusedBaseUrl();
    else
        m_fake.on("POST", "/portal/auth/logout", FakeResponse::json({{"message", "No"}}, status));
    PortalHomeScreen *home = openHome(s);
    QTRY_VERIFY(!home->loading());
    syncWait(home->logout());
    QVERIFY(onLogin());
    // Waits until the refusal has really been requested; the unreachable server records nothing to
    // wait for.
    if (status != 0)
        QTRY_VERIFY(!requestsTo(QStringLiteral("/portal/auth/logout")).empty());
    QTest::qWait(200);
    QVERIFY(onLogin());
    // A single login without a message also shows that the 401 row was not taken for an expired
    // session.
    QCOMPARE(m_logins, QStringList{noMessage});
    QVERIFY(!m_messenger->visible());
    QCOMPARE(m_messenger->waitingCount(), 0);
}

// Clearing the device comes before everything else in a sign-out. If it fails, the home stays on
// top, no login opens and the server's session is not revoked, so the user can simply try again.
void PortalHomeScreenTest::signOutClearFailureStaysAndRetries()
{
    const SessionData s = session();
    storeSession(s);
    PortalHomeScreen *home = openHome(s);
    QTRY_VERIFY(!home->loading());
    m_storage->failRemoves = true;
    syncWait(home->logout());
    QCOMPARE(m_messenger->text(), QStringLiteral("No se pudo borrar la sesión local. Inténtalo de nuevo."));
    QVERIFY(m_messenger->current()->duration == std::optional<std::chrono::milliseconds>(4s));
    QCOMPARE(m_navigator->topModel(), static_cast<QObject *>(home));
    QVERIFY(m_logins.isEmpty());
    QVERIFY(requestsTo(QStringLiteral("/portal/auth/logout")).empty());

    m_storage->failRemoves = false;
    // The failed attempt must have released whatever blocks a second tap, otherwise this call
    // would do nothing.
    home->signOut();
    QTRY_VERIFY(onLogin());
    QCOMPARE(m_logins, QStringList{noMessage});
    QVERIFY(!m_storage->values.contains(SessionStore::secureKey(s.destinationId)));
}

void PortalHomeScreenTest::expiryReplacesEveryScreen()
{
    const SessionData s = session();
    storeSession(s);
    AppRoutes routes;
    routes.portalTickets = [](SessionData) {
        return NavigatorPage{QUrl(QStringLiteral("qrc:/tickets.qml")), new QObject};
    };
    const QString pdf = leaveSharedFile();
    PortalHomeScreen *home = openHome(s, routes);
    QTRY_VERIFY(!home->loading());
    home->openTicketsScreen();
    // Builds the stack home, tickets, ticket, so that expiry has three pages to replace and not
    // just the home.
    m_navigator->open({QUrl(QStringLiteral("qrc:/ticket.qml")), new QObject});
    QCOMPARE(m_navigator->depth(), 3);

    // A request deep inside the portal is refused.
    m_fake.on("GET", "/portal/tickets/8", FakeResponse::json({{"message", "Token caducado"}}, 401));
    // The request comes from a separate repository that knows nothing of the home. Its 401 can
    // reach the home only through the shared expiry handler.
    QVERIFY(failureOf<CrmApiException>(PortalRepository().ticket(s, 8)));
    QTRY_VERIFY(onLogin());
    QCOMPARE(m_logins, QStringList{PortalHomeScreen::expiredMessage()});
    QVERIFY(!m_storage->values.contains(SessionStore::secureKey(s.destinationId)));
    QVERIFY(!m_storage->values.contains(SessionStore::appLockKey(s.destinationId)));
    QVERIFY(!QFileInfo::exists(pdf));
    // Expiry never revokes the server's session.
    QTest::qWait(50);
    QVERIFY(requestsTo(QStringLiteral("/portal/auth/logout")).empty());
}

// If the expired session cannot be deleted from the device, the home stays with its own message
// and no login opens. The handler must remain registered so that a later notice can finish the
// job.
void PortalHomeScreenTest::expiryClearFailureStaysAndRetries()
{
    const SessionData s = session();
    storeSession(s);
    const QString pdf = leaveSharedFile();
    PortalHomeScreen *home = openHome(s);
    QTRY_VERIFY(!home->loading());
    m_storage->failRemoves = true;
    // Called directly so that the test can wait for it to end; the retry below goes through the
    // coordinator, as a real refusal would.
    syncWait(home->handleSessionExpired(s));
    // The session stays, and so do its files.
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(m_messenger->text(),
             QStringLiteral("La sesión ha caducado, pero no se pudo borrar del dispositivo."));
    QVERIFY(m_messenger->current()->duration == std::optional<std::chrono::milliseconds>(4s));
    QCOMPARE(m_navigator->topModel(), static_cast<QObject *>(home));
    QVERIFY(m_logins.isEmpty());

    // The next notice tries again.
    m_storage->failRemoves = false;
    SessionRecoveryCoordinator::notify(s);
    QTRY_VERIFY(onLogin());
    QCOMPARE(m_logins, QStringList{PortalHomeScreen::expiredMessage()});
}

void PortalHomeScreenTest::expiryDuringSignOutDoesNothing()
{
    const SessionData s = session();
    storeSession(s);
    PortalHomeScreen *home = openHome(s);
    QTRY_VERIFY(!home->loading());
    // Holds the sign-out open for long enough that the notice arrives in the middle of it.
    m_storage->delay = 40ms;
    home->signOut();
    SessionRecoveryCoordinator::notify(s);
    QTRY_VERIFY(onLogin());
    // Well beyond the 40 ms delay, so a second clearing or a second login would have shown by now.
    // The single login must carry no expiry message, since the user chose to leave.
    QTest::qWait(150);
    QCOMPARE(m_logins, QStringList{noMessage});
    QCOMPARE(m_storage->removals.value(SessionStore::secureKey(s.destinationId)), 1);
}

void PortalHomeScreenTest::lateRefusalOfOldSessionIsIgnored()
{
    // The old session's logout is refused only after the user has signed in again.
    m_fake.on("POST", "/portal/auth/logout",
              FakeResponse::json({{"message", "Token caducado"}}, 401).afterHeaders(300ms));
    const SessionData old = session(QStringLiteral("tok-1"));
    storeSession(old);
    PortalHomeScreen *first = openHome(old);
    QTRY_VERIFY(!first->loading());
    syncWait(first->logout());
    QVERIFY(onLogin());

    // Same destination, other token. A notice matched by destination alone would throw the user
    // out of the session just opened.
    const SessionData renewed = session(QStringLiteral("tok-2"));
    storeSession(renewed);
    PortalHomeScreen *second = openHome(renewed);
    QTRY_VERIFY(!second->loading());
    QTRY_COMPARE(requestsTo(QStringLiteral("/portal/auth/logout")).size(), std::size_t(1));
    // Twice the 300 ms for which the refusal is held back, so it has arrived before the second
    // home is checked.
    QTest::qWait(600);
    QCOMPARE(m_navigator->topModel(), static_cast<QObject *>(second));
    QCOMPARE(m_logins, QStringList{noMessage});
    // Both sessions use this same key, so the entry also proves that the late refusal did not
    // delete the new session.
    QVERIFY(m_storage->values.contains(SessionStore::secureKey(renewed.destinationId)));

    // The current session's own refusal still ends it.
    SessionRecoveryCoordinator::notify(renewed);
    QTRY_VERIFY(onLogin());
    QCOMPARE(m_logins, (QStringList{noMessage, PortalHomeScreen::expiredMessage()}));
}

// The home is removed while its sign-out is still clearing. The clearing must run to its end, but
// nothing may follow it: no login over the page now on top, no message and no logout request.
void PortalHomeScreenTest::removedHomeStopsAfterClearing()
{
    const SessionData s = session();
    storeSession(s);
    // A guarded pointer turns null when the navigator deletes the model, which is how the test
    // sees that the home is really gone.
    QPointer<PortalHomeScreen> home = openHome(s);
    QTRY_VERIFY(!home->loading());
    m_storage->delay = 40ms;
    home->signOut();
    m_navigator->replaceAll({QUrl(QStringLiteral("qrc:/other.qml")), new QObject});
    QTRY_VERIFY(!home);
    QTRY_VERIFY(!m_storage->values.contains(SessionStore::appLockKey(s.destinationId)));
    QTest::qWait(100);
    QVERIFY(m_logins.isEmpty());
    QVERIFY(!m_messenger->visible());
    QVERIFY(requestsTo(QStringLiteral("/portal/auth/logout")).empty());
}

// Only models are tested and no window is opened, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(PortalHomeScreenTest)
#include "portal_home_screen_test.moc"

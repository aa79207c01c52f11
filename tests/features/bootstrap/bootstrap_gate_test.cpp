/*
 * Drives the start-up gate through its choices against in-memory storage and a fake server: sign
 * in, enter or create a PIN, show a failure, or open a home. A typical test stores a destination,
 * a session and a PIN, opens the gate, enters the PIN, and then checks both the page shown and
 * what is left on the device. Storage faults are switched on between those steps, so the order
 * decides which read or write fails. init rebuilds the app for each test, and cleanup puts the
 * network limits back.
 */
#include "core/models/session_profile.h"
#include "core/network/crm_api.h"
#include "core/services/app_lock_store.h"
#include "core/services/destination_store.h"
#include "core/services/mutation_outbox.h"
#include "core/services/session_store.h"
#include "features/auth/app_lock_screen.h"
#include "features/auth/app_lock_setup_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/auth_routes.h"
#include "features/bootstrap/bootstrap_gate.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <utility>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Links the three stored records: the active destination, its session and its PIN are all found
// under this id.
const QString destinationId = QStringLiteral("d-1");
const QString pin = QStringLiteral("135790");

/// Stands in for a home screen on the stack: remembers what it was opened with.
class OpenedHome : public QObject
{
    Q_OBJECT
public:
    OpenedHome(QString kind, SessionData session, bool offline)
        : kind(std::move(kind)), session(std::move(session)), startedOffline(offline)
    {}
    QString kind;
    SessionData session;
    // Stays false for portal homes, because their route receives no offline flag; the portal test
    // tells the cases apart by user id.
    bool startedOffline;
};

// The envelope around a profile. The data may be any JSON value, which lets the merge tests send
// an array where an object is expected.
Json profileAnswer(const Json &data)
{
    return Json{{"ok", true}, {"data", data}};
}

// Differs from storedSession on purpose: id 42 against 7, and "Ana Ruiz" against "Ana". A home
// therefore reveals whether it was opened with the refreshed session or the stored one.
Json fullProfile()
{
    return Json{{"id", 42},
                {"name", "Ana Ruiz"},
                {"avatar_url", " https://cdn.example/ana.png "},
                {"tenant", {{"name", "Acme"}, {"logo_url", "https://cdn.example/acme.png"}}},
                {"capabilities", {{"tasks", {{"read", true}, {"create", true}}}}}};
}

} // namespace

class BootstrapGateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nothingUsableShowsTheSignInScreen_data();
    void nothingUsableShowsTheSignInScreen();
    void unreadableActiveDestinationShowsTheFailureViewWithoutClear();
    void unreadablePinRecordClearsTheSessionAndAsksToSignIn();
    void addressDifferingInCaseAndBlanksStillMatches();

    void afterThePin_data();
    void afterThePin();
    void missingPinIsCreatedAndNotAskedAgain();
    void retryAfterAnAcceptedPinSkipsThePin();
    void clearLocalSession_data();
    void clearLocalSession();
    void profileMerge_data();
    void profileMerge();
    void twoConfirmationsStartOneRun();
    void pinLookUpFailureStillShowsThePinEntry();
    void portalSessionOpensThePortalHome_data();
    void portalSessionOpensThePortalHome();

    void signInThenColdStartRoad();

private:
    SessionData storedSession(const QString &audience = QStringLiteral("staff")) const;
    void store(const SessionData &session, CrmAudience audience = CrmAudience::staff, bool withPin = true,
               const QString &destinationUrl = QString());
    BootstrapGate *openGate();
    static CrmApiSettings roomyLimits();
    /// Enters the PIN on the unlock screen the gate shows and waits for the run it starts.
    /// With `failSaving`, the staff profile is answered in full, and storage writes fail from
    /// the moment its first request comes in, while the answer travels.
    void enterPin(BootstrapGate *gate, const QString &typed = pin, bool failSaving = false);
    // Null while anything other than a home is on top, such as the gate, so tests verify the
    // pointer before they use it.
    OpenedHome *openedHome() const { return qobject_cast<OpenedHome *>(m_navigator->topModel()); }
    // Reads through a new SessionStore, so the answer is what was written to the device and not
    // something the gate still holds in memory.
    [[nodiscard]] std::optional<SessionData> sessionOnDevice() const
    {
        return syncWait(SessionStore(m_storage, m_preferences).load(destinationId));
    }
    // Looks at the raw map instead of asking AppLockStore, so a PIN record that cannot be parsed
    // counts as present too.
    [[nodiscard]] bool pinOnDevice() const { return m_storage->values.contains(SessionStore::appLockKey(destinationId)); }

    FakeCrm m_fake;
    QString m_base;
    // Goes on counting across tests and data rows; init turns it into a separate address for each.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<MemoryPreferences> m_preferences;
    std::shared_ptr<FixedClock> m_clock;
    // Borrowed from m_app. It has to be set again whenever the navigator there is replaced, as the
    // cold start test does.
    Navigator *m_navigator = nullptr;
    // A copy of the app's context with test routes. Later changes to the context in m_app do not
    // reach it.
    AppContext m_context;
    std::vector<std::optional<QString>> m_loginMessages;
};

/// Limits a loaded machine's exchange stays far inside: only the time-out's own case sets short ones.
CrmApiSettings BootstrapGateTest::roomyLimits()
{
    return {FakeCrm::transport(), {10000ms, 10000ms}, 2ms};
}

void BootstrapGateTest::initTestCase()
{
    CrmApi::configure(roomyLimits());
}

// Runs before each test and each data row, so no stored record or queued page carries over.
void BootstrapGateTest::init()
{
    m_fake.reset();
    // The first test works under "/g1" and the second under "/g2", so a request that an earlier
    // test left behind carries a different path.
    m_base = m_fake.baseUrl() + QStringLiteral("/g%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>(
        QDateTime::fromString(QStringLiteral("2026-12-16T09:00:00Z"), Qt::ISODate));
    m_storage = m_app->storage;
    m_preferences = m_app->preferences;
    m_clock = m_app->clock;
    m_navigator = m_app->navigator.get();
    m_loginMessages.clear();

    m_context = m_app->context;
    installAuthRoutes(m_context);
    m_context.routes.staffHome = [](SessionData session, bool offline) {
        return NavigatorPage{QUrl(QStringLiteral("qrc:/staff-home")),
                             new OpenedHome(QStringLiteral("staff"), std::move(session), offline)};
    };
    m_context.routes.portalHome = [](SessionData session) {
        return NavigatorPage{QUrl(QStringLiteral("qrc:/portal-home")),
                             new OpenedHome(QStringLiteral("portal"), std::move(session), false)};
    };
    // The gate's own sign-in view does not come from here: tests find a LoginScreen in its content
    // model, whereas this route gives a plain object.
    m_context.routes.login = [this](std::optional<QString> message) {
        m_loginMessages.push_back(message);
        return NavigatorPage{QUrl(QStringLiteral("qrc:/login")), new QObject};
    };
}

// CrmApi settings are static and outlive a test, so the short time-outs of one data row would
// otherwise apply to the next. The borrowed navigator pointer is dropped before its owner goes.
void BootstrapGateTest::cleanup()
{
    CrmApi::configure(roomyLimits());
    m_navigator = nullptr;
    m_app.reset();
}

// Its address equals that of the destination written by store, so the two match unless a test
// changes one. User id 7, the name "Ana" and the notes capability are the values that an offline
// start or a partial profile has to keep.
SessionData BootstrapGateTest::storedSession(const QString &audience) const
{
    SessionData session;
    session.destinationId = destinationId;
    session.crmUrl = m_base;
    session.email = QStringLiteral("ana@acme.test");
    session.accessToken = QStringLiteral("token-1");
    session.userId = 7;
    session.displayName = QStringLiteral("Ana");
    session.capabilities = Json{{"notes", {{"read", true}}}};
    session.audience = audience;
    return session;
}

// The audience is given apart from the session so that the two can disagree, for example a staff
// session under a portal destination. Without a PIN the gate has to ask for a new one.
void BootstrapGateTest::store(const SessionData &session, CrmAudience audience, bool withPin,
                              const QString &destinationUrl)
{
    CrmDestination destination{destinationId, destinationUrl.isEmpty() ? m_base : destinationUrl,
                               QStringLiteral("Acme"), audience};
    syncWait(DestinationStore(m_preferences).saveAll({destination}, destinationId));
    syncWait(SessionStore(m_storage, m_preferences).save(session));
    if (withPin)
        syncWait(AppLockStore(m_storage, m_clock, m_context.appLock).configure(destinationId, pin));
}

// Waits for the whole first run, so the returned gate already shows its settled content. With a
// stored session that is the PIN view, and no home is open yet.
BootstrapGate *BootstrapGateTest::openGate()
{
    auto *gate = new BootstrapGate(m_context);
    m_navigator->replaceAll({BootstrapGate::pageSource(), gate});
    syncWait(gate->bootstrap());
    return gate;
}

// A failed check in here leaves only this helper and not the calling test, which is why callers
// check the gate or the home again afterwards.
void BootstrapGateTest::enterPin(BootstrapGate *gate, const QString &typed, bool failSaving)
{
    QCOMPARE(gate->content(), BootstrapGate::Content::Unlock);
    auto *screen = qobject_cast<AppLockScreen *>(gate->contentModel());
    QVERIFY(screen);
    // A right PIN ends in a new run of the gate, which removes the screen; a wrong one ends on it.
    QSignalSpy ran(gate, &BootstrapGate::runFinished);
    // Both spies exist before the PIN is submitted, so neither ending can slip past them.
    QSignalSpy checked(screen->tasks(), &ScreenTasks::settled);
    if (failSaving) {
        // Switched off by the request itself, not by a delay that a loaded machine overruns;
        // once only, so that a later run saves again.
        auto first = std::make_shared<bool>(true);
        m_fake.onHandler("GET", QStringLiteral("/staff/auth/me"), [this, first](const RecordedRequest &) {
            if (std::exchange(*first, false))
                m_storage->failWrites = true;
            return FakeResponse::json(profileAnswer(fullProfile()));
        });
    }
    screen->submit(typed);
    // Either ending will do. A right PIN is seen through runFinished and a wrong one through the
    // settled check, so one helper serves both.
    QTRY_VERIFY_WITH_TIMEOUT(!ran.isEmpty() || !checked.isEmpty(), 5000);
    // Only the run just finished meets the write fault; a retry or a clear made by the test
    // afterwards finds storage working.
    m_storage->failWrites = false;
}

void BootstrapGateTest::nothingUsableShowsTheSignInScreen_data()
{
    QTest::addColumn<int>("stored"); // 0 nothing, 1 destination only, 2 session of the other audience
    QTest::addColumn<bool>("pinLeft");
    QTest::newRow("first start, no destination") << 0 << false;
    QTest::newRow("destination without a session") << 1 << false;
    QTest::newRow("session of another audience: deleted with its PIN") << 2 << false;
}

// In each of these cases the gate decides from local data alone, so the server must not have seen
// a request.
void BootstrapGateTest::nothingUsableShowsTheSignInScreen()
{
    QFETCH(int, stored);
    if (stored == 1)
        syncWait(DestinationStore(m_preferences)
                     .saveAll({CrmDestination{destinationId, m_base, QStringLiteral("Acme"), CrmAudience::staff}},
                              destinationId));
    // A staff session and a PIN are stored under a portal destination. Both have to be gone
    // afterwards, although neither is damaged.
    if (stored == 2)
        store(storedSession(QStringLiteral("staff")), CrmAudience::portal);

    BootstrapGate *gate = openGate();
    QCOMPARE(gate->content(), BootstrapGate::Content::Login);
    QVERIFY(qobject_cast<LoginScreen *>(gate->contentModel()));
    // No explanation is shown, unlike the sign-in views that follow an expired session or an
    // unreadable PIN.
    QCOMPARE(gate->message(), std::nullopt);
    QVERIFY(!sessionOnDevice());
    QVERIFY(!pinOnDevice());
    QVERIFY(m_fake.requests().empty());
}

void BootstrapGateTest::unreadableActiveDestinationShowsTheFailureViewWithoutClear()
{
    store(storedSession());
    // Set after storing, since the records have to be written first. The active destination can
    // then not be read.
    m_preferences->failReads = true;
    BootstrapGate *gate = openGate();
    QCOMPARE(gate->content(), BootstrapGate::Content::Failure);
    QCOMPARE(gate->failureMessage(),
             QStringLiteral("No fue posible leer o validar la sesión guardada. Puedes reintentar o borrar la "
                            "sesión local."));
    // Without a readable destination the gate offers no clearing, whereas failures after the PIN
    // do offer it.
    QVERIFY(!gate->canClearLocalSession());
}

// Here the PIN record can be fetched but makes no sense, so session and PIN are dropped. A record
// that cannot be fetched at all is treated differently: the PIN entry is still shown and nothing
// is cleared.
void BootstrapGateTest::unreadablePinRecordClearsTheSessionAndAsksToSignIn()
{
    store(storedSession(), CrmAudience::staff, false);
    m_storage->values.insert(SessionStore::appLockKey(destinationId), QStringLiteral("{\"salt\":\"%%%\"}"));
    BootstrapGate *gate = openGate();
    QCOMPARE(gate->content(), BootstrapGate::Content::Login);
    QCOMPARE(gate->message(),
             QStringLiteral("No se pudo verificar el PIN de este dispositivo. Inicia sesión de nuevo."));
    QVERIFY(!sessionOnDevice());
    QVERIFY(!pinOnDevice());
}

void BootstrapGateTest::addressDifferingInCaseAndBlanksStillMatches()
{
    SessionData session = storedSession();
    // The path is upper-cased along with the host, so "/g5" is stored as "/G5" with blanks around
    // the address. The gate must not take this for a session of another server and delete it.
    session.crmUrl = QStringLiteral("  ") + m_base.toUpper() + QStringLiteral(" ");
    store(session);
    BootstrapGate *gate = openGate();
    QCOMPARE(gate->content(), BootstrapGate::Content::Unlock);
    QVERIFY(sessionOnDevice());
}

// Rows that open a home carry -1 as content, because the gate is no longer there to be compared.
// For the others, content also decides whether text is expected as the sign-in message or as the
// failure message.
void BootstrapGateTest::afterThePin_data()
{
    QTest::addColumn<int>("status"); // 0: time-out
    QTest::addColumn<bool>("failSave");
    QTest::addColumn<bool>("failClear");
    QTest::addColumn<QString>("opened"); // "staff", "staff-offline", "portal" or "" (stays)
    QTest::addColumn<int>("content");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sessionKept");

    const QString expired = QStringLiteral("La sesion guardada ya no es valida. Inicia sesion de nuevo.");
    QTest::newRow("profile answered") << 200 << false << false << "staff" << -1 << "" << true;
    QTest::newRow("401: cleared, sign in again without accents")
        << 401 << false << false << "" << int(BootstrapGate::Content::Login) << expired << false;
    // The session is still on the device only because its removal failed; the gate must not open a
    // home with it.
    QTest::newRow("401 and the clear fails")
        << 401 << false << true << "" << int(BootstrapGate::Content::Failure)
        << "La sesión ha caducado, pero no se pudo limpiar el almacenamiento local." << true;
    QTest::newRow("time-out: offline home with the stored session")
        << 0 << false << false << "staff-offline" << -1 << "" << true;
    QTest::newRow("503: offline home") << 503 << false << false << "staff-offline" << -1 << "" << true;
    // Unlike a 401, a 403 does not discard the session: the user is sent to sign in, but session
    // and PIN stay stored.
    QTest::newRow("403: the server's text, session kept")
        << 403 << false << false << "" << int(BootstrapGate::Content::Login) << "Sin permiso para la app." << true;
    // The profile is answered correctly, yet no home opens, since the refreshed session could not
    // be stored.
    QTest::newRow("the session cannot be saved")
        << 200 << true << false << "" << int(BootstrapGate::Content::Failure)
        << "No fue posible leer o validar la sesión guardada. Puedes reintentar o borrar la sesión local." << true;
}

// Runs one complete start per row and then splits: either a home has replaced the gate, or the
// gate is still there with a message.
void BootstrapGateTest::afterThePin()
{
    QFETCH(int, status);
    QFETCH(bool, failSave);
    QFETCH(bool, failClear);
    QFETCH(QString, opened);
    QFETCH(int, content);
    QFETCH(QString, text);
    QFETCH(bool, sessionKept);

    const SessionData stored = storedSession();
    store(stored);
    if (status == 0) {
        // The answer is held back for 20 s against limits of 300 ms, so the time-out comes first
        // even on a slow machine.
        CrmApi::configure({FakeCrm::transport(), {300ms, 300ms}, 2ms});
        m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json(profileAnswer(fullProfile())).afterHeaders(20s));
    } else if (status == 200)
        m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json(profileAnswer(fullProfile())));
    else
        m_fake.on("GET", QStringLiteral("/staff/auth/me"),
                  FakeResponse::json(Json{{"ok", false}, {"error", "Sin permiso para la app."}}, status));

    BootstrapGate *gate = openGate();
    // Becomes null when the gate is deleted, so the raw pointer is not touched below unless the
    // gate is still there.
    QPointer<BootstrapGate> alive(gate);
    // Switched on only after the gate has opened, so it affects just the clearing that follows the
    // server's answer.
    m_storage->failRemoves = failClear;
    enterPin(gate, pin, failSave);
    m_storage->failRemoves = false;

    if (!opened.isEmpty()) {
        OpenedHome *home = openedHome();
        QVERIFY(home);
        QCOMPARE(home->kind, QStringLiteral("staff"));
        QCOMPARE(home->startedOffline, opened == QStringLiteral("staff-offline"));
        if (home->startedOffline) {
            // The whole session is compared, since an offline start must not alter any stored
            // value.
            QVERIFY(home->session == stored);
            QVERIFY(*sessionOnDevice() == stored); // nothing saved
        } else {
            // 42 can come only from the server, as the stored id is 7. The next check requires
            // that the same refreshed session was saved as well as opened.
            QCOMPARE(home->session.userId, 42);
            QVERIFY(*sessionOnDevice() == home->session);
        }
        // The home takes the place of the gate instead of lying on top of it, so there is no way
        // back to the PIN.
        QCOMPARE(m_navigator->depth(), 1);
        return;
    }
    QVERIFY(alive);
    QCOMPARE(int(gate->content()), content);
    if (content == int(BootstrapGate::Content::Login))
        QCOMPARE(gate->message(), std::optional<QString>(text));
    else {
        QCOMPARE(gate->failureMessage(), text);
        QVERIFY(gate->canClearLocalSession());
    }
    QCOMPARE(bool(sessionOnDevice()), sessionKept);
    // The PIN shares the fate of the session: both are kept or both are removed.
    QCOMPARE(pinOnDevice(), sessionKept);
}

// Creating the PIN also counts as unlocking: one submit leads straight to the home, with a single
// profile request and no PIN entry in between.
void BootstrapGateTest::missingPinIsCreatedAndNotAskedAgain()
{
    store(storedSession(), CrmAudience::staff, false);
    m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json(profileAnswer(fullProfile())));
    BootstrapGate *gate = openGate();
    QCOMPARE(gate->content(), BootstrapGate::Content::Setup);
    auto *setup = qobject_cast<AppLockSetupScreen *>(gate->contentModel());
    QVERIFY(setup);
    QSignalSpy ran(gate, &BootstrapGate::runFinished);
    setup->submit(pin, pin);
    // The submit only starts the work; the home is open once the run it leads to has finished.
    QVERIFY(ran.wait(5000));

    QVERIFY(openedHome());
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/auth/me")).size(), std::size_t(1));
    // A new store over the same storage accepts the PIN, which shows that it was written to the
    // device and not just remembered by the screen.
    const AppLockResult result = syncWait(AppLockStore(m_storage, m_clock, m_context.appLock).verify(destinationId, pin));
    QVERIFY(result.unlocked);
}

// The first run is unlocked but fails to save; the second begins with bootstrap on the same gate
// and must not return to the PIN entry. It does ask the server again, hence two requests.
void BootstrapGateTest::retryAfterAnAcceptedPinSkipsThePin()
{
    store(storedSession());
    BootstrapGate *gate = openGate();
    enterPin(gate, pin, true);
    QCOMPARE(gate->content(), BootstrapGate::Content::Failure);
    QVERIFY(gate->unlocked());

    syncWait(gate->bootstrap());
    QVERIFY(openedHome());
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/auth/me")).size(), std::size_t(2));
}

void BootstrapGateTest::clearLocalSession_data()
{
    QTest::addColumn<bool>("clearFails");
    QTest::addColumn<int>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("cleared") << false << int(BootstrapGate::Content::Login)
                             << "La sesión local se ha borrado. Inicia sesión de nuevo.";
    QTest::newRow("the clear fails")
        << true << int(BootstrapGate::Content::Failure)
        << "No fue posible borrar la sesión local. Revisa el almacenamiento seguro del dispositivo.";
}

// A failed save after the right PIN is used to reach the failure view, from which clearing is
// offered.
void BootstrapGateTest::clearLocalSession()
{
    QFETCH(bool, clearFails);
    QFETCH(int, content);
    QFETCH(QString, text);
    store(storedSession());
    BootstrapGate *gate = openGate();
    enterPin(gate, pin, true);
    QCOMPARE(gate->content(), BootstrapGate::Content::Failure);

    // Set after that first failure, so that it hits the clearing alone.
    m_storage->failRemoves = clearFails;
    syncWait(gate->clearLocalSession());
    QCOMPARE(int(gate->content()), content);
    if (clearFails)
        QCOMPARE(gate->failureMessage(), text);
    else
        QCOMPARE(gate->message(), std::optional<QString>(text));
    // The session remains exactly when the clearing failed, so the failure text never hides a
    // half-done removal of it.
    QCOMPARE(bool(sessionOnDevice()), clearFails);
}

// Each row sends an incomplete or odd profile over a stored session with id 7, the name "Ana" and
// one capability. A missing name or capabilities keep the stored ones, but a missing id in an
// object becomes 0 instead of 7.
void BootstrapGateTest::profileMerge_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("capabilitiesKept");

    QTest::newRow("data is not an object: everything stays") << QByteArray("[1,2]") << qint64(7) << "Ana" << true;
    QTest::newRow("data without id: user id 0") << QByteArray(R"({"name":"Ana R."})") << qint64(0) << "Ana R."
                                               << true;
    // The text "12" is read as the number 12, and an avatar of blanks counts as missing. The
    // capabilities sent replace the stored ones entirely.
    QTest::newRow("id as text, blank avatar keeps the stored one")
        << QByteArray(R"({"id":"12","avatar_url":"  ","capabilities":{"tasks":{"read":true}}})") << qint64(12)
        << "Ana" << false;
    // Only a JSON integer or a text is taken as an id here, so 3.0 gives 0 even though its value
    // is whole.
    QTest::newRow("id 3.0 is no integer") << QByteArray(R"({"id":3.0})") << qint64(0) << "Ana" << true;
}

void BootstrapGateTest::profileMerge()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, userId);
    QFETCH(QString, name);
    QFETCH(bool, capabilitiesKept);
    SessionData stored = storedSession();
    // Gives the merge an avatar to lose. None of the rows sends a usable one, so the stored
    // address is expected in each.
    stored.avatarUrl = QStringLiteral("https://cdn.example/old.png");
    store(stored);
    // The parse result is dereferenced unchecked, so the data of each row has to be valid JSON.
    m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json(profileAnswer(*json::parse(data.toStdString()))));
    BootstrapGate *gate = openGate();
    enterPin(gate);
    OpenedHome *home = openedHome();
    QVERIFY(home);
    QCOMPARE(home->session.userId, userId);
    QCOMPARE(home->session.displayName, std::optional<QString>(name));
    QCOMPARE(home->session.avatarUrl, stored.avatarUrl);
    QCOMPARE(home->session.capabilities == stored.capabilities, capabilitiesKept);
    QCOMPARE(home->session.accessToken, stored.accessToken);

    // The sign-in screen's merge starts from nothing where the resumed one keeps what it had.
    const SessionData signedIn = mergeProfile(stored, Json::array(), ProfileMerge::signIn);
    // The same stored session has id 7 and the notes capability, yet signing in with a profile
    // that is no object gives 0 and an empty object.
    QCOMPARE(signedIn.userId, 0);
    QVERIFY(signedIn.capabilities == Json::object());
}

// Calls unlockAndResume directly, as two quick confirmations would, without typing a PIN. The
// answer takes 100 ms, so the first run is still waiting for it when the second call comes.
void BootstrapGateTest::twoConfirmationsStartOneRun()
{
    store(storedSession());
    m_fake.on("GET", QStringLiteral("/staff/auth/me"),
              FakeResponse::json(profileAnswer(fullProfile())).afterHeaders(100ms));
    BootstrapGate *gate = openGate();
    auto first = gate->unlockAndResume();
    auto second = gate->unlockAndResume();
    // The later call is awaited first: it has to complete as well, even though it sends no request
    // of its own.
    syncWait(std::move(second));
    syncWait(std::move(first));
    QVERIFY(openedHome());
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/auth/me")).size(), std::size_t(1));
}

void BootstrapGateTest::pinLookUpFailureStillShowsThePinEntry()
{
    store(storedSession());
    // Only reads of the PIN record fail; the session itself can still be loaded.
    m_storage->failingKeys.insert(SessionStore::appLockKey(destinationId));
    BootstrapGate *gate = openGate();
    // The error must not pass for a missing PIN, or the gate would offer to create a new one and
    // bypass the existing PIN.
    QCOMPARE(gate->content(), BootstrapGate::Content::Unlock);
}

void BootstrapGateTest::portalSessionOpensThePortalHome_data()
{
    QTest::addColumn<bool>("offline");
    QTest::newRow("online") << false;
    QTest::newRow("server unreachable: the stored session") << true;
}

// Closing the connection stands for an unreachable server. The home then opens with the stored id
// 7, while an answered profile gives 42.
void BootstrapGateTest::portalSessionOpensThePortalHome()
{
    QFETCH(bool, offline);
    const SessionData stored = storedSession(QStringLiteral("portal"));
    store(stored, CrmAudience::portal);
    m_fake.on("GET", QStringLiteral("/portal/auth/me"),
              offline ? FakeResponse::close() : FakeResponse::json(profileAnswer(fullProfile())));
    BootstrapGate *gate = openGate();
    enterPin(gate);
    OpenedHome *home = openedHome();
    QVERIFY(home);
    QCOMPARE(home->kind, QStringLiteral("portal"));
    QCOMPARE(home->session.userId, offline ? 7 : 42);
    // The audience selects the endpoint, so a portal session must not ask for the staff profile.
    QVERIFY(m_fake.requestsTo(QStringLiteral("/staff/auth/me")).empty());
}

// Strings the pieces together over one device: sign in and create a PIN, queue work offline, then
// start again with the stored data. Each part relies on what the one before it left in storage.
void BootstrapGateTest::signInThenColdStartRoad()
{
    // First start: nothing stored, the sign-in screen signs in, creates the PIN and opens the home.
    syncWait(DestinationStore(m_preferences)
                 .saveAll({CrmDestination{destinationId, m_base, QStringLiteral("Acme"), CrmAudience::staff}},
                          destinationId));
    m_fake.on("POST", QStringLiteral("/staff/auth/login"),
              FakeResponse::json(Json{{"ok", true}, {"data", {{"access_token", "token-9"}, {"user", {{"id", 42}}}}}}));
    m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json(profileAnswer(fullProfile())));
    m_fake.on("POST", QStringLiteral("/staff/tasks"), FakeResponse::json(Json{{"ok", true}}, 201));

    BootstrapGate *gate = openGate();
    auto *login = qobject_cast<LoginScreen *>(gate->contentModel());
    QVERIFY(login);
    login->setEmail(QStringLiteral("ana@acme.test"));
    // The task is kept and awaited only further down, because signing in cannot finish until the
    // PIN page has been answered; waiting here would block the test.
    auto signingIn = login->submitAsync(QStringLiteral("secret"));
    QTRY_VERIFY(qobject_cast<AppLockSetupScreen *>(m_navigator->topModel()));
    auto *setup = qobject_cast<AppLockSetupScreen *>(m_navigator->topModel());
    setup->submit(pin, pin);
    syncWait(std::move(signingIn));
    QVERIFY(openedHome());
    // Copied out, because the navigator holding this home is replaced before the session's values
    // are needed again.
    const SessionData signedIn = openedHome()->session;
    QCOMPARE(signedIn.accessToken, QStringLiteral("token-9"));

    // A creation queued offline meanwhile is replayed by the next start.
    syncWait(MutationOutbox(m_storage, m_clock)
                 .enqueue(signedIn, Json{{"title", "Llamar"}}, QStringLiteral("/staff/tasks"), QString()));

    // Cold start: the PIN, then the home with the refreshed session.
    m_app->navigator = std::make_unique<Navigator>();
    // The pointer is held in three places besides its owner, and each has to be moved to the new
    // navigator. Storage and preferences stay as they are, which is what makes this a restart and
    // not a first start.
    m_navigator = m_app->navigator.get();
    m_app->context.navigator = m_navigator;
    m_context.navigator = m_navigator;
    BootstrapGate *second = openGate();
    // Ends through the settled check and not through a new run, so the gate and its unlock screen
    // are still there for the right PIN.
    enterPin(second, QStringLiteral("000000"));
    QCOMPARE(second->content(), BootstrapGate::Content::Unlock); // a wrong PIN opens nothing
    enterPin(second);
    QVERIFY(openedHome());
    QCOMPARE(openedHome()->session.accessToken, QStringLiteral("token-9"));
    // The queued creation has gone out once by the time the home is open, and the empty outbox
    // below shows that a further start would not send it again.
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/tasks")).size(), std::size_t(1));
    QVERIFY(syncWait(MutationOutbox(m_storage, m_clock).list(openedHome()->session)).empty());
}

QTEST_MAIN(BootstrapGateTest)
#include "bootstrap_gate_test.moc"

/*
 * Runs the connection check, the presence heartbeat and two staff repositories against a scripted
 * fake server. A typical test sets answers on m_fake, passes a session to the service, drives the
 * coroutine to its end with syncWait and compares the result with the requests that the fake
 * recorded. The heartbeat tests instead wait on the event loop, because beats are sent from a
 * timer. CrmApi is configured once for the whole class, and init() must run before session(),
 * since the session takes its address from m_base.
 */
#include "core/network/crm_api.h"
#include "core/network/session_recovery_coordinator.h"
#include "core/services/mobile_connection_service.h"
#include "core/services/mobile_presence_service.h"
#include "core/services/platform/storage_exception.h"
#include "core/services/staff_modules_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Lets QTest store the enum in a data column and fetch it again by type, which the status column
// of recover_data() relies on.
Q_DECLARE_METATYPE(MobileConnectionStatus)

class ConnectionServicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void recover_data();
    void recover();
    void unauthorizedProfileFailsAfterHandOff();
    void portalSessionNeverTouchesTheOutbox();

    void heartbeatCadenceAndSingleFlight();
    void backgroundPausesAndResumeBeatsAtOnce();
    void portalStartLeavesStaffTimerAlone();

    void modulesListKeepsUsableEntries();
    void membersFallBackToTheirOwnCopyOnlyWhenTransient();

private:
    SessionData session(const QString &audience = QStringLiteral("staff"));
    // Counts staff beats recorded since the last reset; portal beats go to another path and are
    // not included. The cast lets QCOMPARE compare the count with plain int literals.
    int beats() const { return int(m_fake.requestsTo(QStringLiteral("/staff/auth/heartbeat")).size()); }

    FakeCrm m_fake;
    QString m_base;
    // Raised before each test and each data row, so the first one uses "/c1", the next "/c2", and
    // no two share a base address.
    int m_counter = 0;
};

void ConnectionServicesTest::initTestCase()
{
    // No test in this class configures CrmApi again, so this transport and these limits hold for
    // all of them.
    CrmApi::configure({FakeCrm::transport(), {5000ms, 5000ms}, 2ms});
}

void ConnectionServicesTest::init()
{
    m_fake.reset();
    // The new address has to be in m_base before scopeTo() receives it, and before a test body
    // calls session().
    m_base = m_fake.baseUrl() + QStringLiteral("/c%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

// Fills the same fields on each call and takes only the audience from the caller, so a staff and a
// portal session within one test differ in nothing else.
SessionData ConnectionServicesTest::session(const QString &audience)
{
    SessionData s;
    s.destinationId = QStringLiteral("d");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("t");
    s.audience = audience;
    return s;
}

void ConnectionServicesTest::recover_data()
{
    QTest::addColumn<int>("profileStatus");
    QTest::addColumn<bool>("replayFails");
    QTest::addColumn<MobileConnectionStatus>("status");
    // The replay's result and the number of replay calls are separate columns because a replay
    // that throws has still been called: the last row expects 0 synced and 1 call.
    QTest::addColumn<int>("synced");
    QTest::addColumn<int>("replays");
    QTest::newRow("online replays") << 200 << false << MobileConnectionStatus::online << 3 << 1;
    // A server that answers 503 or 429 was reached, yet it counts as offline, and then the replay
    // callback must not run at all.
    QTest::newRow("503 is offline, no replay") << 503 << false << MobileConnectionStatus::offline << 0 << 0;
    QTest::newRow("429 is offline") << 429 << false << MobileConnectionStatus::offline << 0 << 0;
    QTest::newRow("failing replay counts 0") << 200 << true << MobileConnectionStatus::online << 0 << 1;
}

void ConnectionServicesTest::recover()
{
    QFETCH(int, profileStatus);
    QFETCH(bool, replayFails);
    QFETCH(MobileConnectionStatus, status);
    QFETCH(int, synced);
    QFETCH(int, replays);
    m_fake.on("GET", "/staff/auth/me", FakeResponse::json({{"data", {{"id", 1}}}}, profileStatus));
    int replayed = 0;
    // Plays the part of the outbox replay. The captured locals live until the end of the test, so
    // they are still valid while recover() runs inside syncWait.
    MobileConnectionService service(CrmApi::me, [&](SessionData) -> QCoro::Task<int> {
        // Counted before the throw, so that a failing replay is still seen as one call.
        ++replayed;
        // The co_return below makes this lambda a coroutine, so the exception is kept in the task
        // and rises when the task is awaited, not when the lambda is called.
        if (replayFails)
            throw StorageException(QStringLiteral("no se puede leer"));
        co_return 3;
    });
    const MobileConnectionResult result = syncWait(service.recover(session()));
    QCOMPARE(result.status, status);
    QCOMPARE(result.syncedCount, synced);
    QCOMPARE(replayed, replays);
}

void ConnectionServicesTest::unauthorizedProfileFailsAfterHandOff()
{
    m_fake.on("GET", "/staff/auth/me", FakeResponse::json({{"message", "caducada"}}, 401));
    // Serves only as the owner's identity: the same address registers the handler here and
    // releases it below.
    QObject home;
    bool handedOff = false;
    SessionRecoveryCoordinator::registerOwner(&home, [&](SessionData) -> QCoro::Task<> {
        handedOff = true;
        co_return;
    });
    MobileConnectionService service(CrmApi::me, [](SessionData) -> QCoro::Task<int> { co_return 0; });
    // Stays false when recover() returns normally, so a missing exception also fails the test.
    bool sawHandOffFirst = false;
    try {
        syncWait(service.recover(session()));
    } catch (const CrmApiException &e) {
        // Reads handedOff while the exception is being handled, which proves the order: the owner
        // was told before the caller saw the 401.
        sawHandOffFirst = handedOff && e.kind() == CrmApiErrorKind::unauthorized;
    }
    // Released before the QVERIFY, because a failing QVERIFY returns at once and would leave a
    // registered handler that refers to dead locals.
    SessionRecoveryCoordinator::release(&home);
    QVERIFY(sawHandOffFirst);
}

void ConnectionServicesTest::portalSessionNeverTouchesTheOutbox()
{
    m_fake.on("GET", "/portal/auth/me", FakeResponse::json({{"data", Json::object()}}));
    int replayed = 0;
    // Returns 5 rather than 0, so a replay called by mistake would show in the synced count as
    // well as in the call count.
    MobileConnectionService service(CrmApi::me, [&](SessionData) -> QCoro::Task<int> {
        ++replayed;
        co_return 5;
    });
    const auto result = syncWait(service.recover(session(QStringLiteral("portal"))));
    QCOMPARE(result.status, MobileConnectionStatus::online);
    QCOMPARE(result.syncedCount, 0);
    QCOMPARE(replayed, 0);
}

void ConnectionServicesTest::heartbeatCadenceAndSingleFlight()
{
    FakeResponse slow = FakeResponse::json(Json::object());
    // Holds the answer back for 150 ms, so the first beat is surely still in flight when start()
    // is called a second time.
    slow.afterHeaders(150ms);
    m_fake.on("POST", "/staff/auth/heartbeat", slow);
    {
        // No tick comes before the first beat ends, however loaded the machine.
        MobilePresenceService presence(1h);
        presence.start(session());
        QCOMPARE(presence.isSending(), true);
        presence.start(session()); // while the first beat is in flight: its beat is skipped
        QTRY_VERIFY(!presence.isSending());
        QCOMPARE(beats(), 1);
        presence.dispose();
    }
    // Ticks go on every interval, one beat at a time.
    MobilePresenceService presence(100ms);
    presence.start(session());
    // A tick every 100 ms falls inside a beat that lasts 150 ms. If such ticks are skipped, beats
    // start at about 0, 200, 400 and 600 ms, well within the 5 s allowed for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(beats() >= 4, 5000);
    presence.dispose();
    // A beat may still be in flight when dispose() is called, so the count is taken only after it
    // has ended. The 300 ms wait then covers three intervals in which no beat may be added.
    QTRY_VERIFY(!presence.isSending());
    const int after = beats();
    QTest::qWait(300);
    QCOMPARE(beats(), after);
    QVERIFY(!presence.isRunning());
}

void ConnectionServicesTest::backgroundPausesAndResumeBeatsAtOnce()
{
    m_fake.on("POST", "/staff/auth/heartbeat", FakeResponse::json(Json::object()));
    MobilePresenceService presence(200ms);
    presence.handleLifecycle(Qt::ApplicationActive); // no session yet: nothing happens
    QVERIFY(!presence.isActive());
    presence.start(session());
    // Waits for the first beat to arrive and then to end, so that the pause starts with nothing in
    // flight and the later counts are exact.
    QTRY_COMPARE(beats(), 1);
    QTRY_VERIFY(!presence.isSending());
    presence.handleLifecycle(Qt::ApplicationInactive);
    // A start in the background (a connection check that ended there) waits for the resume.
    presence.start(session());
    QVERIFY(!presence.isSending());
    // Spans two ticks of 200 ms; a timer that still sent beats in the background would raise the
    // count above 1.
    QTest::qWait(500);
    QCOMPARE(beats(), 1);
    // Paused is not stopped: the service keeps its session and reports itself as running while it
    // holds the beats back.
    QVERIFY(presence.isRunning());
    presence.handleLifecycle(Qt::ApplicationActive);
    // At once, not at the next tick.
    QVERIFY(presence.isSending());
    QTRY_VERIFY(beats() >= 2);
    presence.dispose();
}

void ConnectionServicesTest::portalStartLeavesStaffTimerAlone()
{
    m_fake.on("POST", "/staff/auth/heartbeat", FakeResponse::json(Json::object()));
    // The interval is far longer than the test, so a beat seen here comes from a start() and not
    // from a tick.
    MobilePresenceService presence(10s);
    presence.start(session(QStringLiteral("portal")));
    QVERIFY(!presence.isRunning());
    presence.start(session());
    QTRY_COMPARE(beats(), 1);
    // With the staff timer running, a portal start must neither stop it nor send a beat, so the
    // count stays at 1.
    presence.start(session(QStringLiteral("portal")));
    QVERIFY(presence.isRunning());
    QTest::qWait(100);
    QCOMPARE(beats(), 1);
    QVERIFY(m_fake.requestsTo(QStringLiteral("/portal/auth/heartbeat")).empty());
    presence.dispose();
}

void ConnectionServicesTest::modulesListKeepsUsableEntries()
{
    // Of the five entries only the first and the last have both a slug and a screen_type; the
    // other three, one of them a bare number, are dropped without failing the whole list.
    m_fake.on("GET", "/staff/modules",
              FakeResponse::json({{"items",
                                   {{{"slug", "fichador"}, {"screen_type", "fichador_v1"}},
                                    {{"slug", "sin_tipo"}},
                                    {{"screen_type", "list_v1"}},
                                    7,
                                    {{"slug", "taller"}, {"screen_type", "workshop_v1"}, {"version", "2"}}}}}));
    const auto modules = syncWait(StaffModulesRepository().list(session()));
    QCOMPARE(modules.size(), size_t(2));
    QCOMPARE(modules[1].slug, QStringLiteral("taller"));
    // The server sent the version as the text "2", and it is read as a number.
    QCOMPARE(modules[1].version, qint64(2));

    // An "items" value that is not a list reads as no modules, whereas the 500 answer below must
    // reach the caller as an exception.
    m_fake.on("GET", "/staff/modules", FakeResponse::json({{"items", "none"}}));
    QVERIFY(syncWait(StaffModulesRepository().list(session())).empty());
    m_fake.on("GET", "/staff/modules", FakeResponse::json({{"message", "caído"}}, 500));
    QVERIFY(failureOf<CrmApiException>(StaffModulesRepository().list(session())));
}

void ConnectionServicesTest::membersFallBackToTheirOwnCopyOnlyWhenTransient()
{
    auto storage = std::make_shared<MemorySecureStorage>();
    auto cache = std::make_shared<CachedCollectionStore>(storage, std::make_shared<FixedClock>(),
                                                         std::make_shared<CollectionMemoryCache>());
    StaffMembersRepository repository(cache);
    // Only the first member is usable: an id of 0 is refused just as a missing id is, so the list
    // has size 1.
    m_fake.on("GET", "/staff/members?for=tasks",
              FakeResponse::json({{"items", {{{"id", 1}, {"name", "Ana"}}, {{"id", 0}, {"name", "Nadie"}}, {{"name", "Sin id"}}}}}));
    // This answer carries its list under "data" instead of "items", and both forms have to be
    // read.
    m_fake.on("GET", "/staff/members?for=notes", FakeResponse::json({{"data", {{{"id", 2}, {"name", "Luis"}}}}}));
    QCOMPARE(syncWait(repository.list(session(), QStringLiteral("tasks"))).size(), size_t(1));
    QCOMPARE(syncWait(repository.list(session(), QStringLiteral("notes"))).front().name, QStringLiteral("Luis"));

    // No connection: each feature reads its own copy; a feature never loaded reads as empty.
    m_fake.reset();
    // Registered without a query, so that it answers the tasks request and the calendar request
    // alike. The saved copies are in the repository's cache, which the reset of the fake does not
    // touch.
    m_fake.on("GET", "/staff/members", FakeResponse::close());
    const auto tasks = syncWait(repository.list(session(), QStringLiteral("tasks")));
    QCOMPARE(tasks.size(), size_t(1));
    QCOMPARE(tasks.front().name, QStringLiteral("Ana"));
    QVERIFY(syncWait(repository.list(session(), QStringLiteral("calendar"))).empty());

    // Any other failure reaches the caller.
    m_fake.on("GET", "/staff/members", FakeResponse::json({{"message", "prohibido"}}, 403));
    const auto failed = failureOf<CrmApiException>(repository.list(session(), QStringLiteral("tasks")));
    QVERIFY(failed);
    QCOMPARE(failed->kind(), CrmApiErrorKind::forbidden);
}

// Timers and network need an event loop but no window, so the main without a GUI is enough. The
// .moc include is needed because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(ConnectionServicesTest)
#include "connection_services_test.moc"

/*
 * Exercises the hand-off from an unauthorized CRM answer to the one registered recovery handler.
 * The coordinator's state is reached through static calls and outlives each test, so a test that
 * registers an owner has to release it or let it be destroyed before the next one starts. Some
 * tests call notify directly, while the concurrent one reaches the handler through real requests
 * to a fake CRM.
 */
#include "core/network/crm_api.h"
#include "core/network/session_recovery_coordinator.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace test_support;
using namespace std::chrono_literals;

class SessionRecoveryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests, so the requests made later go through the fake transport.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 5ms}); }
    void concurrentUnauthorizedAnswersHandOffOnce();
    void noHomeDropsNotices();
    void oldHomeCannotReleaseNewOne();
    void failingHandlerClearsRunningFlag();
    void destroyedHomeIsNotCalled();
};

void SessionRecoveryTest::destroyedHomeIsNotCalled()
{
    int calls = 0;
    {
        // The inner scope destroys the owner before notify is called. No release is made, so the
        // destruction alone has to remove the handler.
        QObject home;
        SessionRecoveryCoordinator::registerOwner(&home, [&](SessionData) -> QCoro::Task<> {
            ++calls;
            co_return;
        });
    }
    SessionRecoveryCoordinator::notify(SessionData());
    QCOMPARE(calls, 0);
    QVERIFY(!SessionRecoveryCoordinator::hasHandler());
}

void SessionRecoveryTest::concurrentUnauthorizedAnswersHandOffOnce()
{
    FakeCrm fake;
    // Each request to this path gets a 401, the answer that leads to a hand-off.
    fake.on("GET", "/staff/a", FakeResponse::json({{"message", "caducada"}}, 401));
    int handOffs = 0;
    QObject home;
    SessionRecoveryCoordinator::registerOwner(&home, [&](SessionData) -> QCoro::Task<> {
        ++handOffs;
        // Keeps the first hand-off running while the other 401 answers arrive. A handler that
        // finished at once could be started again by a later answer, and the count would no longer
        // show that overlapping notices are merged.
        co_await QCoro::sleepFor(300ms);
    });
    SessionData session;
    session.crmUrl = fake.baseUrl();
    session.accessToken = QStringLiteral("t");
    auto all = [&]() -> QCoro::Task<> {
        // QCoro tasks start when they are created, so all three requests are under way before the
        // first one is awaited.
        auto a = CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/a"));
        auto b = CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/a"));
        auto c = CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/a"));
        // Tasks can only be moved, hence the loop over pointers. Catching inside the loop lets the
        // remaining requests be awaited after one fails.
        for (auto *task : {&a, &b, &c}) {
            try {
                co_await std::move(*task);
            } catch (const CrmApiException &) {
            }
        }
    };
    syncWait(all());
    QCOMPARE(handOffs, 1);
    // The requests can end while the handler is still sleeping, so the running flag is polled
    // rather than checked once.
    QTRY_VERIFY(!SessionRecoveryCoordinator::isRunning());
    SessionRecoveryCoordinator::release(&home);
}

void SessionRecoveryTest::noHomeDropsNotices()
{
    // Depends on the earlier tests leaving no handler registered.
    SessionRecoveryCoordinator::notify(SessionData());
    QVERIFY(!SessionRecoveryCoordinator::isRunning());
    QVERIFY(!SessionRecoveryCoordinator::hasHandler());
}

void SessionRecoveryTest::oldHomeCannotReleaseNewOne()
{
    QObject oldHome, newHome;
    int calls = 0;
    SessionRecoveryCoordinator::registerOwner(&oldHome, [&](SessionData) -> QCoro::Task<> { co_return; });
    SessionRecoveryCoordinator::registerOwner(&newHome, [&](SessionData) -> QCoro::Task<> {
        ++calls;
        co_return;
    });
    // The second registration has already replaced the first owner, so this release must leave the
    // new handler in place. The notify that follows proves it by raising calls to 1.
    SessionRecoveryCoordinator::release(&oldHome);
    SessionRecoveryCoordinator::notify(SessionData());
    QCOMPARE(calls, 1);
    SessionRecoveryCoordinator::release(&newHome);
    QVERIFY(!SessionRecoveryCoordinator::hasHandler());
}

void SessionRecoveryTest::failingHandlerClearsRunningFlag()
{
    QObject home;
    int calls = 0;
    SessionRecoveryCoordinator::registerOwner(&home, [&](SessionData) -> QCoro::Task<> {
        ++calls;
        // Suspending first makes the exception surface after notify has returned, so the flag must
        // be cleared on the asynchronous failure path.
        co_await QCoro::sleepFor(10ms);
        throw std::runtime_error("handler failed");
    });
    SessionRecoveryCoordinator::notify(SessionData());
    QVERIFY(SessionRecoveryCoordinator::isRunning());
    QTRY_VERIFY(!SessionRecoveryCoordinator::isRunning());
    // A second notice gets through only if the failed run cleared the flag. The handler counts
    // before it suspends, so calls is already 2 when notify returns.
    SessionRecoveryCoordinator::notify(SessionData());
    QCOMPARE(calls, 2);
    SessionRecoveryCoordinator::release(&home);
}

QTEST_GUILESS_MAIN(SessionRecoveryTest)
#include "session_recovery_test.moc"

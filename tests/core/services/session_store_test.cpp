/*
 * Tests how sessions and destinations are stored, loaded, migrated and removed, on in-memory
 * stores that the tests fill, inspect and make fail. SessionStore works on a secure store and the
 * preferences together, DestinationStore on the preferences alone. Most tests put raw text under a
 * literal key, run one operation to its end with syncWait and then look at the raw values again.
 * That pins the key names and the JSON form as well as the results: after a change to either, data
 * already stored might no longer be found.
 */
#include "core/services/destination_store.h"
#include "core/services/keyed_locks.h"
#include "core/services/platform/storage_exception.h"
#include "core/services/session_store.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace test_support;

namespace {
// Built with toJson, so the text follows the real format. The audience is free text so that a row
// can hold one that does not decode.
QString sessionText(const QString &destinationId, const QString &audience = QStringLiteral("staff"))
{
    SessionData s;
    s.destinationId = destinationId;
    s.crmUrl = QStringLiteral("https://acme.vantelia.cloud");
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = audience;
    return json::dump(s.toJson());
}
} // namespace

class SessionStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void savesAndLoadsPerDestination();
    void unusableStoredSessionsLoadAsNone_data();
    void unusableStoredSessionsLoadAsNone();
    void legacyMigration_data();
    void legacyMigration();
    void clearRemovesSessionPinAndLegacyPreference();
    void storageFailuresReachTheCaller();
    void clearWaitsForAPinChangeInFlight();

    void destinationsNormalisedAndWrittenBack();
    void droppedEntriesAreNotARewrite();
    void unreadableListIsEmptyAndKept();
    void activeDestinationFollowsTheList();
    void failedWriteBackGivesEmpty();

private:
    // Shared with the store under test, which lets a test see its writes and switch on failures
    // midway.
    std::shared_ptr<MemorySecureStorage> m_secure;
    std::shared_ptr<MemoryPreferences> m_prefs;
};

// Qt Test calls this before each test and each data row, so no row sees what another one stored.
void SessionStoreTest::init()
{
    m_secure = std::make_shared<MemorySecureStorage>();
    m_prefs = std::make_shared<MemoryPreferences>();
}

void SessionStoreTest::savesAndLoadsPerDestination()
{
    SessionStore store(m_secure, m_prefs);
    SessionData session = *SessionStore::decode(sessionText(QStringLiteral("a")));
    syncWait(store.save(session));
    // The key is a fixed prefix followed by the destination's id, which keeps the sessions of
    // different destinations apart.
    QVERIFY(m_secure->values.contains(QStringLiteral("brivanta_mobile_session_v3_a")));
    QCOMPARE(syncWait(store.load(QStringLiteral("a"))), std::optional<SessionData>(session));
    // A destination without a session gives an empty optional, not an error.
    QCOMPARE(syncWait(store.load(QStringLiteral("b"))), std::nullopt);
}

void SessionStoreTest::unusableStoredSessionsLoadAsNone_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("blank") << "   ";
    QTest::newRow("not json") << "{broken";
    QTest::newRow("list") << "[]";
    // Sound JSON with its other fields filled in: the unknown audience alone makes it unusable.
    QTest::newRow("bad audience") << sessionText(QStringLiteral("a"), QStringLiteral("admin"));
    QTest::newRow("no audience") << R"({"destinationId":"a","accessToken":"t"})";
}

void SessionStoreTest::unusableStoredSessionsLoadAsNone()
{
    QFETCH(QString, stored);
    m_secure->values.insert(QStringLiteral("brivanta_mobile_session_v3_a"), stored);
    QCOMPARE(syncWait(SessionStore(m_secure, m_prefs).load(QStringLiteral("a"))), std::nullopt);
    // Loading leaves the unusable text as it was, neither removed nor rewritten.
    QCOMPARE(m_secure->values.value(QStringLiteral("brivanta_mobile_session_v3_a")), stored);
}

void SessionStoreTest::legacyMigration_data()
{
    QTest::addColumn<QString>("preference"); // "-" for absent
    QTest::addColumn<QString>("secureLegacy");
    QTest::addColumn<QString>("movedFrom"); // "pref", "secure" or "" for nothing moved
    QTest::newRow("both: preference wins") << sessionText(QStringLiteral("old1")) << sessionText(QStringLiteral("old2"))
                                           << "pref";
    QTest::newRow("only secure legacy") << "-" << sessionText(QStringLiteral("old2")) << "secure";
    // The secure entry would decode, but a preference that is present and unreadable ends the
    // search before it, so nothing is moved.
    QTest::newRow("bad preference stops the search") << "{bad" << sessionText(QStringLiteral("old2")) << "";
    QTest::newRow("nothing") << "-" << "-" << "";
}

void SessionStoreTest::legacyMigration()
{
    QFETCH(QString, preference);
    QFETCH(QString, secureLegacy);
    QFETCH(QString, movedFrom);
    // "-" leaves the key out altogether, which is not the same as a key holding unreadable text
    // such as "{bad".
    if (preference != QLatin1String("-"))
        m_prefs->values.insert(QStringLiteral("brivanta_mobile_session"), preference);
    if (secureLegacy != QLatin1String("-"))
        m_secure->values.insert(QStringLiteral("brivanta_mobile_session_v2"), secureLegacy);

    // No session is stored for "new", which is what sends the load on to the older places.
    const auto loaded = syncWait(SessionStore(m_secure, m_prefs).load(QStringLiteral("new")));
    QCOMPARE(bool(loaded), !movedFrom.isEmpty());
    if (movedFrom.isEmpty()) {
        // Nothing is written or removed when nothing decodes.
        QCOMPARE(m_prefs->values.contains(QStringLiteral("brivanta_mobile_session")), preference != QLatin1String("-"));
        QCOMPARE(m_secure->values.contains(QStringLiteral("brivanta_mobile_session_v2")),
                 secureLegacy != QLatin1String("-"));
        QVERIFY(!m_secure->values.contains(QStringLiteral("brivanta_mobile_session_v3_new")));
        return;
    }
    // The old text carried the id "old1" or "old2"; the migrated session takes the id that was
    // asked for.
    QCOMPARE(loaded->destinationId, QStringLiteral("new"));
    // Both old entries go. In the first row each place holds one, and neither may remain.
    QVERIFY(!m_prefs->values.contains(QStringLiteral("brivanta_mobile_session")));
    QVERIFY(!m_secure->values.contains(QStringLiteral("brivanta_mobile_session_v2")));
    const auto stored = SessionStore::decode(m_secure->values.value(QStringLiteral("brivanta_mobile_session_v3_new")));
    // The session given to the caller and the one written under the new key must be the same.
    QCOMPARE(stored, loaded);
}

// Fills each place with something, so the test shows what clear must leave alone as well as what
// it removes.
void SessionStoreTest::clearRemovesSessionPinAndLegacyPreference()
{
    m_secure->values.insert(QStringLiteral("brivanta_mobile_session_v3_a"), sessionText(QStringLiteral("a")));
    m_secure->values.insert(QStringLiteral("brivanta_mobile_app_lock_v1_a"), QStringLiteral("{}"));
    m_secure->values.insert(QStringLiteral("brivanta_mobile_session_v2"), QStringLiteral("x"));
    m_secure->values.insert(QStringLiteral("brivanta_mobile_session_v3_b"), sessionText(QStringLiteral("b")));
    m_prefs->values.insert(QStringLiteral("brivanta_mobile_session"), QStringLiteral("x"));
    syncWait(SessionStore(m_secure, m_prefs).clear(QStringLiteral("a")));
    // The session and PIN entry of "a" are gone, while the session of "b" and the old secure entry
    // stay.
    QCOMPARE(m_secure->values.keys(), QStringList({"brivanta_mobile_session_v2", "brivanta_mobile_session_v3_b"}));
    QVERIFY(m_prefs->values.isEmpty());
}

// Unlike unusable text, which loads as no session, a failing storage throws, so a caller can tell
// the two apart.
void SessionStoreTest::storageFailuresReachTheCaller()
{
    SessionStore store(m_secure, m_prefs);
    m_secure->failReads = true;
    QVERIFY(failureOf<StorageException>(store.load(QStringLiteral("a"))));
    // Reads work again, so the next failure comes from removing.
    m_secure->failReads = false;
    m_secure->failRemoves = true;
    QVERIFY(failureOf<StorageException>(store.clear(QStringLiteral("a"))));
}

// The lock's name is the storage key of the PIN entry. Whoever changes that entry holds the lock,
// and clear has to take the same one before removing it.
void SessionStoreTest::clearWaitsForAPinChangeInFlight()
{
    m_secure->values.insert(QStringLiteral("brivanta_mobile_app_lock_v1_a"), QStringLiteral("{}"));
    auto holder = [](QString key, bool *release) -> QCoro::Task<> {
        const KeyedLocks::Guard guard = co_await KeyedLocks::shared().lock(key);
        // Each sleep returns to the event loop, which gives clear the chance to run while the lock
        // is held.
        while (!*release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    };
    bool release = false;
    // The task starts at once, so the lock is already taken when clear is called.
    auto held = holder(QStringLiteral("brivanta_mobile_app_lock_v1_a"), &release);
    const SessionStore store(m_secure, m_prefs);
    auto clearing = store.clear(QStringLiteral("a"));
    // Time enough for a clear that ignored the lock to remove the entry.
    QTest::qWait(50);
    QVERIFY(m_secure->values.contains(QStringLiteral("brivanta_mobile_app_lock_v1_a")));
    // Has to come before the waits: the holder loops until this is set, and clear cannot end
    // before the holder does.
    release = true;
    syncWait(std::move(clearing));
    // The holder reads a local variable through a pointer, so it must end before this function
    // returns.
    syncWait(std::move(held));
    QVERIFY(!m_secure->values.contains(QStringLiteral("brivanta_mobile_app_lock_v1_a")));
}

void SessionStoreTest::destinationsNormalisedAndWrittenBack()
{
    const QString stored = QString::fromUtf8(
        R"([{"id":"1","crmUrl":"HTTPS://Acme.vantelia.cloud/","label":"Acme","audience":"PORTAL"},{"id":"2","crmUrl":"https://b.es","label":"B","audience":"portal"}])");
    m_prefs->values.insert(QStringLiteral("brivanta_mobile_destinations_v1"), stored);
    const auto all = syncWait(DestinationStore(m_prefs).loadAll());
    QCOMPARE(all.size(), size_t(2));
    QCOMPARE(all[0].crmUrl, QStringLiteral("https://acme.vantelia.cloud"));
    // The audience is matched by exact case: "PORTAL" is not "portal" and becomes staff.
    QCOMPARE(all[0].audience, CrmAudience::staff);
    QCOMPARE(all[1].audience, CrmAudience::portal);
    const QString expected = QString::fromUtf8(
        R"([{"id":"1","crmUrl":"https://acme.vantelia.cloud","label":"Acme","audience":"staff"},{"id":"2","crmUrl":"https://b.es","label":"B","audience":"portal"}])");
    // Compared as text, so the order of the fields and the absence of spaces count too.
    QCOMPARE(m_prefs->values.value(QStringLiteral("brivanta_mobile_destinations_v1")).toString(), expected);
}

// Three entries are dropped: one without an id, one with an http address and one that is a number.
// The survivor needs no change, so nothing is written and the dropped entries stay in the stored
// text.
void SessionStoreTest::droppedEntriesAreNotARewrite()
{
    const QString stored = QString::fromUtf8(
        R"([{"crmUrl":"https://a.es"},{"id":"x","crmUrl":"http://plain.es"},7,{"id":"ok","crmUrl":"https://ok.es","audience":"staff"}])");
    m_prefs->values.insert(QStringLiteral("brivanta_mobile_destinations_v1"), stored);
    const auto all = syncWait(DestinationStore(m_prefs).loadAll());
    QCOMPARE(all.size(), size_t(1));
    QCOMPARE(all[0].id, QStringLiteral("ok"));
    QCOMPARE(m_prefs->writeCount, 0);
}

// The text is sound JSON, but an object where a list is expected.
void SessionStoreTest::unreadableListIsEmptyAndKept()
{
    m_prefs->values.insert(QStringLiteral("brivanta_mobile_destinations_v1"), QString::fromUtf8(R"({"id":"1"})"));
    QVERIFY(syncWait(DestinationStore(m_prefs).loadAll()).empty());
    QCOMPARE(m_prefs->writeCount, 0);
}

void SessionStoreTest::activeDestinationFollowsTheList()
{
    DestinationStore store(m_prefs);
    const CrmDestination a{QStringLiteral("a"), QStringLiteral("https://a.es"), QStringLiteral("A"), CrmAudience::staff};
    const CrmDestination b{QStringLiteral("b"), QStringLiteral("https://b.es"), QStringLiteral("B"), CrmAudience::portal};
    syncWait(store.saveAll({a, b}, QStringLiteral("b")));
    QCOMPARE(syncWait(store.loadActive()), std::optional<CrmDestination>(b));
    // Without an active id the earlier choice stays, as long as the list still holds it.
    syncWait(store.saveAll({a, b}));
    QCOMPARE(syncWait(store.loadActive()), std::optional<CrmDestination>(b));
    // An id that is not in the list removes the stored choice and does not fall back to the
    // previous one.
    syncWait(store.saveAll({a, b}, QStringLiteral("missing")));
    QVERIFY(!m_prefs->values.contains(QStringLiteral("brivanta_mobile_active_destination_v1")));
    // Makes "b" active again, so that the next save shows the choice going because its destination
    // left the list.
    syncWait(store.saveAll({a, b}, QStringLiteral("b")));
    syncWait(store.saveAll({a}));
    QVERIFY(!m_prefs->values.contains(QStringLiteral("brivanta_mobile_active_destination_v1")));
    QCOMPARE(syncWait(store.loadActive()), std::nullopt);
}

// The capital letter and the final slash call for a rewrite. When that write fails the load gives
// an empty list, although the read went well; a failed read throws instead.
void SessionStoreTest::failedWriteBackGivesEmpty()
{
    m_prefs->values.insert(QStringLiteral("brivanta_mobile_destinations_v1"),
                           QString::fromUtf8(R"([{"id":"1","crmUrl":"https://A.es/","audience":"staff"}])"));
    m_prefs->failWrites = true;
    QVERIFY(syncWait(DestinationStore(m_prefs).loadAll()).empty());
    m_prefs->failWrites = false;
    m_prefs->failReads = true;
    QVERIFY(failureOf<StorageException>(DestinationStore(m_prefs).loadAll()));
}

// Needs no display: a QCoreApplication is enough for the timers used here.
QTEST_GUILESS_MAIN(SessionStoreTest)
#include "session_store_test.moc"

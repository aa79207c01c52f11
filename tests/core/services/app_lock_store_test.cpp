/*
 * Checks the store that keeps a salted PIN hash, a failure count and a lock-out end for each
 * destination. Tests seed a JSON record straight into an in-memory storage, run a store on it and
 * compare both the answer and the record left behind. Stores are built afresh but share one
 * storage and one hand-moved clock, so lock-outs can be tested to the millisecond without waiting.
 * syncWait turns a task into a plain result, and failureOf yields the expected exception.
 */
#include "core/models/json.h"
#include "core/services/app_lock_store.h"
#include "core/services/platform/storage_exception.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QTest>
#include <QTimer>

#include <limits>

using namespace test_support;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Json)

namespace {

// Lock-out ends are stored as milliseconds since the epoch, so start + minute is an end one minute
// after the test begins.
constexpr qint64 start = 1714557600000; // 2024-05-01 10:00 UTC
constexpr qint64 minute = 60000;
// The storage key is a fixed prefix followed by the destination id that is passed to the store,
// here dest-1.
const QString key = QStringLiteral("brivanta_mobile_app_lock_v1_dest-1");

// "123456" with the salt bytes 0..23, hashed by an independent implementation.
const Json knownRecord = {{"salt", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX"},
                          {"hash", "r_hg3cfbMVDCVCvDPhrpheMhMa91CNywStA9CGE_22U="},
                          {"failures", 0},
                          {"locked_until", 0}};

// The same salt with 3 passes, so that tests of the counting stay fast.
Json quickRecord(Json failures = 0, Json lockedUntil = 0)
{
    // Also a hash of "123456". The hash depends on the number of passes, so this record verifies
    // with 3 passes, while knownRecord needs the default number.
    return {{"salt", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX"},
            {"hash", "gjIqrMkxJfoduphDBqDRrZSLyBktP8Congr_HgNfyBw="},
            {"failures", failures},
            {"locked_until", lockedUntil}};
}

} // namespace

class AppLockStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void knownRecordVerifies();
    void configureWritesSaltedRecord();
    void configureRejectsMalformedPins_data();
    void configureRejectsMalformedPins();
    void verifyWithoutRecord();
    void lockoutLadder();
    void wrongPinCounting_data();
    void wrongPinCounting();
    void futureLockoutIsClamped();
    void unreadableRecords_data();
    void unreadableRecords();
    void clearRemovesRecord();
    void concurrentChangesOfOneRecordDoNotInterleave();
    void storageFailuresReachCaller();
    void hashingLeavesEventLoopRunning();

private:
    // Builds a new store on each call. Whatever must last between two attempts therefore has to be
    // in the record, not in the store object.
    AppLockStore store(int passes = 3) const;
    // Writes into the map directly, which leaves writeCount untouched: the counter shows what the
    // store itself wrote.
    void put(const Json &record) { m_storage->values.insert(key, json::dump(record)); }
    // Dereferences the parsed record, so it may be called just when a readable record is present.
    [[nodiscard]] Json stored() const { return *json::parse(m_storage->values.value(key)); }
    // The answer holds, in order, whether the PIN was right, whether a record exists, and the end
    // of the lock-out in milliseconds, or 0 for none.
    AppLockResult verify(const QString &pin, int passes = 3) const
    {
        return syncWait(store(passes).verify(QStringLiteral("dest-1"), pin));
    }

    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<FixedClock> m_clock;
};

// Qt Test calls this before each test function and each data row, so records and clock changes do
// not leak from one case into the next.
void AppLockStoreTest::init()
{
    m_storage = std::make_shared<MemorySecureStorage>();
    m_clock = std::make_shared<FixedClock>(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC));
}

AppLockStore AppLockStoreTest::store(int passes) const
{
    AppLockSettings settings;
    settings.hashPasses = passes;
    return AppLockStore(m_storage, m_clock, settings);
}

void AppLockStoreTest::knownRecordVerifies()
{
    Json record = knownRecord;
    record["failures"] = 3;
    put(record);
    QCOMPARE(verify(QStringLiteral("123456"), AppLockSettings().hashPasses), (AppLockResult{true, true, 0}));
    // The right PIN sets the count of 3 back to 0 and leaves the salt and hash as they were.
    QVERIFY(stored() == knownRecord);
    QCOMPARE(verify(QStringLiteral("123457"), AppLockSettings().hashPasses), (AppLockResult{false, true, 0}));
    // Counting starts again at 1, not at 4, because the success in between cleared the count.
    QVERIFY(stored()["failures"] == 1);
}

void AppLockStoreTest::configureWritesSaltedRecord()
{
    // Starts from a record with seven failures and a running lock-out, to show that configuring a
    // PIN replaces both.
    put(quickRecord(7, start + minute));
    const AppLockStore s = store();
    syncWait(s.configure(QStringLiteral("dest-1"), QStringLiteral("000000")));
    const Json first = stored();
    // Pins the order in which the keys are written: sorted keys would put "failures" first.
    QVERIFY(json::dump(first).startsWith(QStringLiteral("{\"salt\":\"")));
    const QString salt = json::textOf(first, "salt");
    const QString hash = json::textOf(first, "hash");
    // 24 salt bytes fill 32 base64 characters without padding. The 44 characters ending in one "="
    // checked below correspond to a 32-byte hash.
    QCOMPARE(salt.size(), 32);
    QCOMPARE(QByteArray::fromBase64(salt.toLatin1(), QByteArray::Base64UrlEncoding).size(), 24);
    QCOMPARE(hash.size(), 44);
    QVERIFY(hash.endsWith(QLatin1Char('=')));
    QVERIFY(first["failures"] == 0 && first["locked_until"] == 0);
    QCOMPARE(m_storage->values.keys(), QStringList({key}));

    // The same PIN again: another salt and hash, and either record verifies it.
    syncWait(s.configure(QStringLiteral("dest-1"), QStringLiteral("000000")));
    const Json second = stored();
    QVERIFY(json::textOf(second, "salt") != salt);
    QVERIFY(json::textOf(second, "hash") != hash);
    QVERIFY(verify(QStringLiteral("000000")).unlocked);
    put(first);
    QVERIFY(verify(QStringLiteral("000000")).unlocked);
    QVERIFY(!verify(QStringLiteral("000001")).unlocked);
}

void AppLockStoreTest::configureRejectsMalformedPins_data()
{
    QTest::addColumn<QString>("pin");
    QTest::newRow("five digits") << "12345";
    QTest::newRow("seven digits") << "1234567";
    QTest::newRow("letter") << "12a456";
    // These count as digits in Unicode, but a PIN takes the ASCII digits 0 to 9.
    QTest::newRow("non-ASCII digits") << QStringLiteral("١٢٣٤٥٦");
    // A pattern ending in $ would also match before a final newline, so the whole text has to be
    // compared.
    QTest::newRow("trailing newline") << "123456\n";
    // Six characters long, so a check of the length alone would let it through.
    QTest::newRow("blank around") << " 12345";
    QTest::newRow("empty") << "";
}

void AppLockStoreTest::configureRejectsMalformedPins()
{
    QFETCH(QString, pin);
    const auto failed = failureOf<InvalidPinException>(store().configure(QStringLiteral("dest-1"), pin));
    QVERIFY(failed);
    QCOMPARE(InvalidPinException::name(), QStringLiteral("pin"));
    // The message must not reveal the PIN. The empty row is exempt because every text contains the
    // empty string.
    QVERIFY(pin.isEmpty() || !QString::fromUtf8(failed->what()).contains(pin));
    QVERIFY(m_storage->values.isEmpty());
}

void AppLockStoreTest::verifyWithoutRecord()
{
    QCOMPARE(verify(QStringLiteral("123456")), (AppLockResult{false, false, 0}));
    // With no record there is nothing to count against, so a failed attempt must not create one.
    QCOMPARE(m_storage->writeCount, 0);
    QCOMPARE(syncWait(store().recordState(QStringLiteral("dest-1"))), PinRecordState::missing);
    QVERIFY(!syncWait(store().isConfigured(QStringLiteral("dest-1"))));
}

void AppLockStoreTest::lockoutLadder()
{
    put(quickRecord());
    QCOMPARE(syncWait(store().recordState(QStringLiteral("dest-1"))), PinRecordState::configured);
    QVERIFY(syncWait(store().isConfigured(QStringLiteral("dest-1"))));
    for (int i = 1; i <= 4; ++i) {
        QCOMPARE(verify(QStringLiteral("000000")), (AppLockResult{false, true, 0}));
        QVERIFY(stored()["failures"] == i);
        QVERIFY(stored()["locked_until"] == 0);
    }

    // Fifth wrong PIN: one minute. During it even the right PIN is neither checked nor counted.
    AppLockResult fifth = verify(QStringLiteral("000000"));
    QCOMPARE(fifth, (AppLockResult{false, true, start + minute}));
    QVERIFY(fifth.isLocked(*m_clock));
    // Remembered to show that attempts during a lock-out are not written, and so neither raise the
    // count nor extend the time.
    const int writes = m_storage->writeCount;
    m_clock->advance(minute - 1);
    QCOMPARE(verify(QStringLiteral("123456")), fifth);
    QCOMPARE(m_storage->writeCount, writes);
    QVERIFY(stored()["failures"] == 5);

    // At its end the lock-out is over; each further wrong PIN doubles it, up to 30 minutes.
    m_clock->advance(1);
    // The end itself is already outside the lock-out: at start + minute the lock is open, one
    // millisecond earlier it was not.
    QVERIFY(!fifth.isLocked(*m_clock));
    // Failures six to eleven: 2, 4, 8 and 16 minutes, then 32 cut to 30, and 30 again. The clock
    // moves past each lock-out, otherwise the next attempt would not be counted.
    for (const qint64 minutes : {2, 4, 8, 16, 30, 30}) {
        const qint64 now = m_clock->now().toMSecsSinceEpoch();
        const AppLockResult result = verify(QStringLiteral("999999"));
        QCOMPARE(result, (AppLockResult{false, true, now + minutes * minute}));
        m_clock->advance(minutes * minute);
    }
    QVERIFY(stored()["failures"] == 11);

    // A correct PIN once the lock-out has passed resets everything.
    QCOMPARE(verify(QStringLiteral("123456")), (AppLockResult{true, true, 0}));
    QVERIFY(stored() == quickRecord());
}

void AppLockStoreTest::wrongPinCounting_data()
{
    QTest::addColumn<Json>("failures"); // as stored; null: key missing
    QTest::addColumn<qint64>("counted");
    QTest::addColumn<qint64>("lockoutMinutes");
    QTest::newRow("missing") << Json() << qint64(1) << qint64(0);
    QTest::newRow("fourth") << Json(3) << qint64(4) << qint64(0);
    QTest::newRow("fifth") << Json(4) << qint64(5) << qint64(1);
    // The lock-out is one minute doubled for each failure after the fifth: nine failures give four
    // doublings, so 16 minutes.
    QTest::newRow("ninth") << Json(8) << qint64(9) << qint64(16);
    QTest::newRow("tenth") << Json(9) << qint64(10) << qint64(30);
    QTest::newRow("thirtieth") << Json(29) << qint64(30) << qint64(30);
    // Ninety-five doublings do not fit in 64 bits, so the limit has to apply before such a value
    // is computed.
    QTest::newRow("hundredth") << Json(99) << qint64(100) << qint64(30);
    // A count stored as text is read as a number: 6 becomes 7, which means 4 minutes.
    QTest::newRow("number as text") << Json("6") << qint64(7) << qint64(4);
    QTest::newRow("not a number") << Json("seis") << qint64(1) << qint64(0);
    // A real is not accepted as a count, even a whole one, so counting starts over and gives 1.
    QTest::newRow("real") << Json(6.0) << qint64(1) << qint64(0);
    // The count stays at the largest value, because adding one would overflow a signed integer.
    QTest::newRow("largest") << Json(std::numeric_limits<qint64>::max()) << std::numeric_limits<qint64>::max()
                             << qint64(30);
}

void AppLockStoreTest::wrongPinCounting()
{
    QFETCH(Json, failures);
    QFETCH(qint64, counted);
    QFETCH(qint64, lockoutMinutes);
    Json record = quickRecord(failures);
    // A null in the row stands for a missing key, which differs from a key stored with the value
    // null.
    if (failures.is_null())
        record.erase("failures");
    // A key the store does not know must survive when the record is rewritten.
    record["extra"] = "kept";
    put(record);
    const qint64 until = lockoutMinutes ? start + lockoutMinutes * minute : 0;
    QCOMPARE(verify(QStringLiteral("654321")), (AppLockResult{false, true, until}));
    QVERIFY(stored()["failures"] == counted);
    QVERIFY(stored()["locked_until"] == until);
    QVERIFY(stored()["extra"] == "kept");
}

void AppLockStoreTest::futureLockoutIsClamped()
{
    // A lock-out end at most 30 minutes ahead stands as stored.
    put(quickRecord(5, start + 30 * minute));
    // This is the right PIN, refused because of the lock-out. Exactly 30 minutes ahead is still
    // within the limit, so nothing is rewritten.
    QCOMPARE(verify(QStringLiteral("123456")), (AppLockResult{false, true, start + 30 * minute}));
    QCOMPARE(m_storage->writeCount, 0);

    // Further ahead (the clock was set back): 30 minutes from now, kept so that it ends then.
    put(quickRecord(5, start + 365 * 24 * 60 * minute));
    QCOMPARE(verify(QStringLiteral("123456")), (AppLockResult{false, true, start + 30 * minute}));
    QVERIFY(stored() == quickRecord(5, start + 30 * minute));
    m_clock->advance(10 * minute);
    // Ten minutes later the end has not moved. Had the shortened end not been stored, each attempt
    // would push it to 30 minutes from now and the lock-out would not finish.
    QCOMPARE(verify(QStringLiteral("123456")), (AppLockResult{false, true, start + 30 * minute}));
    m_clock->advance(20 * minute);
    QCOMPARE(verify(QStringLiteral("123456")), (AppLockResult{true, true, 0}));
}

void AppLockStoreTest::unreadableRecords_data()
{
    QTest::addColumn<QString>("text");
    // Starts from a valid record and changes or, for null, removes one field, so that each row
    // fails for one reason.
    const auto with = [](const char *name, Json value) {
        Json record = quickRecord();
        if (value.is_null())
            record.erase(name);
        else
            record[name] = std::move(value);
        return json::dump(record);
    };
    QTest::newRow("not JSON") << "{salt:";
    QTest::newRow("empty text") << "";
    QTest::newRow("list") << "[1,2]";
    QTest::newRow("text") << R"("AAECAw")";
    QTest::newRow("empty object") << "{}";
    QTest::newRow("salt with a stray character") << with("salt", "AAECAwQFBgcICQoLDA0ODxAREhMUFRY!");
    // The + and / belong to standard base64; the record uses the URL alphabet, which has - and _
    // in their place.
    QTest::newRow("salt in the other alphabet") << with("salt", "AAECAwQFBgcICQoLDA0ODxAREhMUFR+/");
    // Nine characters leave one over after two groups of four. It carries six bits, too few for a
    // byte.
    QTest::newRow("salt with a lone last character") << with("salt", "AAECAwQFB");
    QTest::newRow("salt with inner blank") << with("salt", "AAECAwQF BgcICQoLDA0ODxAREhMUFRYX");
    QTest::newRow("hash missing") << with("hash", Json());
    QTest::newRow("hash in the other alphabet")
        << with("hash", "gjIqrMkxJfoduphDBqDRrZSLyBktP8Congr/HgNfyBw=");
    // Valid base64 and still 44 characters, but the second "=" makes it 31 bytes instead of 32.
    // The decoded length has to be checked.
    QTest::newRow("hash too short") << with("hash", "gjIqrMkxJfoduphDBqDRrZSLyBktP8Congr_HgNfyA==");
    QTest::newRow("hash a number") << with("hash", 12345678);
}

void AppLockStoreTest::unreadableRecords()
{
    QFETCH(QString, text);
    m_storage->values.insert(key, text);
    const AppLockStore s = store();
    // Damaged is kept apart from missing: verify throws instead of answering that no PIN exists,
    // so a broken record is not mistaken for an unprotected one.
    QCOMPARE(syncWait(s.recordState(QStringLiteral("dest-1"))), PinRecordState::unreadable);
    QVERIFY(!syncWait(s.isConfigured(QStringLiteral("dest-1"))));
    const auto failed =
        failureOf<AppLockRecordException>(s.verify(QStringLiteral("dest-1"), QStringLiteral("123456")));
    QVERIFY(failed);
    // The salts in these rows begin with AAEC, so this checks that the message does not quote the
    // record.
    QVERIFY(!QString::fromUtf8(failed->what()).contains(QStringLiteral("AAEC")));
    QCOMPARE(m_storage->values.value(key), text); // kept as it was
    QCOMPARE(m_storage->writeCount, 0);
}

void AppLockStoreTest::clearRemovesRecord()
{
    const AppLockStore s = store();
    syncWait(s.configure(QStringLiteral("dest-1"), QStringLiteral("123456")));
    syncWait(s.configure(QStringLiteral("dest-2"), QStringLiteral("123456")));
    syncWait(s.clear(QStringLiteral("dest-1")));
    // Clearing one destination leaves the record of the other in place.
    QCOMPARE(m_storage->values.keys(), QStringList({QStringLiteral("brivanta_mobile_app_lock_v1_dest-2")}));
    QCOMPARE(syncWait(s.recordState(QStringLiteral("dest-1"))), PinRecordState::missing);
    QCOMPARE(verify(QStringLiteral("123456")), (AppLockResult{false, false, 0}));
}

void AppLockStoreTest::concurrentChangesOfOneRecordDoNotInterleave()
{
    put(quickRecord());
    // Makes storage calls suspend, so that overlapping attempts could interleave. Without a lock,
    // each of the three could read 0 failures and store 1.
    m_storage->delay = 15ms;
    // Each screen builds its own store: the lock must hold across instances.
    const AppLockStore a = store();
    const AppLockStore b = store();
    // Kept in a named variable because a coroutine lambda reads its captures through the closure
    // object, which has to outlive the task.
    auto attempts = [&]() -> QCoro::Task<> {
        // QCoro tasks start when they are called, so the four attempts are already under way
        // before the first co_await.
        auto first = a.verify(QStringLiteral("dest-1"), QStringLiteral("111111"));
        auto second = b.verify(QStringLiteral("dest-1"), QStringLiteral("222222"));
        auto third = a.verify(QStringLiteral("dest-1"), QStringLiteral("333333"));
        auto other = b.verify(QStringLiteral("dest-2"), QStringLiteral("444444"));
        co_await std::move(first);
        co_await std::move(second);
        co_await std::move(third);
        co_await std::move(other);
    };
    syncWait(attempts());
    // Three wrong PINs on dest-1 count as three. The attempt on dest-2 belongs to another record
    // and adds nothing here.
    QVERIFY(stored()["failures"] == 3);

    // A new PIN set while a check of the old one runs is not overwritten by that check.
    auto change = [&]() -> QCoro::Task<> {
        // The check starts first with a wrong PIN, so it has a count to write back into the old
        // record while configure waits its turn.
        auto check = a.verify(QStringLiteral("dest-1"), QStringLiteral("000000"));
        auto configure = b.configure(QStringLiteral("dest-1"), QStringLiteral("765432"));
        co_await std::move(check);
        co_await std::move(configure);
    };
    syncWait(change());
    m_storage->delay = 0ms;
    // Succeeds just when the new salt and hash are the ones left in storage.
    QCOMPARE(verify(QStringLiteral("765432")), (AppLockResult{true, true, 0}));
}

void AppLockStoreTest::storageFailuresReachCaller()
{
    put(quickRecord());
    m_storage->failWrites = true;
    // A wrong PIN must be stored as a failure. When that write fails the caller gets the
    // exception, not an answer for an attempt that went uncounted.
    QVERIFY(failureOf<StorageException>(store().verify(QStringLiteral("dest-1"), QStringLiteral("000000"))));
    QVERIFY(
        failureOf<StorageException>(store().configure(QStringLiteral("dest-1"), QStringLiteral("000000"))));
    m_storage->failWrites = false;
    m_storage->failReads = true;
    QVERIFY(failureOf<StorageException>(store().recordState(QStringLiteral("dest-1"))));
    m_storage->failReads = false;
    m_storage->failRemoves = true;
    QVERIFY(failureOf<StorageException>(store().clear(QStringLiteral("dest-1"))));
    m_storage->failRemoves = false;

    // A failed change leaves the record's lock free for the next one.
    QCOMPARE(verify(QStringLiteral("000000"), 3), (AppLockResult{false, true, 0}));
    // The count is 1 and not 2, since the earlier attempt failed before its write reached the
    // storage.
    QVERIFY(stored()["failures"] == 1);
}

void AppLockStoreTest::hashingLeavesEventLoopRunning()
{
    put(knownRecord);
    bool ticked = false;
    bool tickedBeforeAnswer = false;
    // Uses the full number of passes, so that hashing takes long enough to matter.
    const AppLockStore s = store(AppLockSettings().hashPasses);
    // A zero timer fires when control returns to the event loop. If hashing blocked this thread
    // throughout, the answer could arrive before the tick.
    QTimer::singleShot(0, this, [&] { ticked = true; });
    auto check = [&]() -> QCoro::Task<> {
        auto result = s.verify(QStringLiteral("dest-1"), QStringLiteral("123456"));
        const AppLockResult answer = co_await std::move(result);
        // Requires the right answer as well, so that a quick refusal cannot pass the test.
        tickedBeforeAnswer = ticked && answer.unlocked;
    };
    syncWait(check());
    QVERIFY(tickedBeforeAnswer);
}

// Creates a QCoreApplication without a GUI, which the timers and the awaited tasks need for their
// event loop.
QTEST_GUILESS_MAIN(AppLockStoreTest)
#include "app_lock_store_test.moc"

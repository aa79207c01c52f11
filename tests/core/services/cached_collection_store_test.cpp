/*
 * Tests how a store saves lists of JSON objects per session and collection name, and what it
 * returns from memory, from storage and after failures. The store objects are short-lived: the
 * state sits in the fake storage, the clock and a memory cache that init() renews for each row.
 * store() shares that cache, so its reads can be answered from memory, while restarted() brings an
 * empty one and must decode the stored text. Writing once and reading through both compares the
 * two paths, and texts placed directly in storage test the decoder.
 */
#include "core/services/cached_collection_store.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

const QString tasks = QStringLiteral("tasks");

std::vector<Json> parseItems(const char *text)
{
    return json::objects(Json::parse(text));
}

// Comparing the text makes key order and the form of numbers count: 3.0 turned into 3, or z moved
// behind a, would fail.
QString dumpItems(const std::vector<Json> &items)
{
    return json::dump(Json(items));
}

} // namespace

class CachedCollectionStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void roundTripKeepsShapeOrderAndReals();
    void identities_data();
    void identities();
    void failedWriteKeepsMemoryCopyForThisRun();
    void storedValues_data();
    void storedValues();
    void readOfUnwrittenNameIsEmpty();
    void memoryHitNeverWaitsForStorage();
    void storageEndsWithTheLastWrite();

private:
    /// A store as after a restart: nothing in memory yet.
    [[nodiscard]] CachedCollectionStore restarted() const
    {
        return CachedCollectionStore(m_storage, m_clock, std::make_shared<CollectionMemoryCache>());
    }
    // Gives a new object on each call but the same m_memory, so a write through one call is seen
    // by a read through the next.
    [[nodiscard]] CachedCollectionStore store() const
    {
        return CachedCollectionStore(m_storage, m_clock, m_memory);
    }
    [[nodiscard]] static SessionData session();

    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<FixedClock> m_clock;
    std::shared_ptr<CollectionMemoryCache> m_memory;
};

void CachedCollectionStoreTest::init()
{
    m_storage = std::make_shared<MemorySecureStorage>();
    // The round trip expects this 09:05:30.250 to be stored as 08:05:30.250Z, so the tests need a
    // local time one hour ahead of UTC in March. The rows of storedValues_data() rely on the same
    // offset.
    m_clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 30, 250), Qt::LocalTime));
    m_memory = std::make_shared<CollectionMemoryCache>();
}

// The identity whose fields identities() changes one at a time; audience keeps its default.
SessionData CachedCollectionStoreTest::session()
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = QStringLiteral("https://a.es");
    s.email = QStringLiteral("ana@x.es");
    s.userId = 7;
    return s;
}

void CachedCollectionStoreTest::roundTripKeepsShapeOrderAndReals()
{
    // z stands before a, and 3.0 is a whole real, to show that neither order nor number type is
    // lost. 2.50 comes back as 2.5, since the value is kept and not its spelling.
    const std::vector<Json> items = parseItems(R"([{"z":1,"a":3.0,"t":"Añón"},{"x":[1,2.50],"n":null}])");
    syncWait(store().write(session(), tasks, items));

    // Pins the whole key, which names data that outlives the process: under another key, entries
    // saved earlier would not be found.
    const QString key = QStringLiteral("collection_v2_tasks_ZDF8c3RhZmZ8N3xodHRwczovL2EuZXN8YW5hQHguZXM");
    QCOMPARE(m_storage->values.keys(), QStringList{key});
    QCOMPARE(m_storage->values.value(key),
             QStringLiteral(R"({"saved_at":"2024-03-05T08:05:30.250Z","items":[{"z":1,"a":3.0,"t":"Añón"},)"
                            R"({"x":[1,2.5],"n":null}]})"));

    // The first reader answers from memory, the second from the stored text; both must give the
    // same items and a time in local form.
    for (const CachedCollectionStore &reader : {store(), restarted()}) {
        const std::optional<CachedCollectionSnapshot> snapshot =
            syncWait(reader.readSnapshot(session(), tasks));
        QVERIFY(snapshot);
        QCOMPARE(dumpItems(snapshot->items),
                 QStringLiteral(R"([{"z":1,"a":3.0,"t":"Añón"},{"x":[1,2.5],"n":null}])"));
        QCOMPARE(snapshot->savedAt, std::optional<QDateTime>(m_clock->current));
        QCOMPARE(snapshot->savedAt->timeSpec(), Qt::LocalTime);
    }

    // The memory copy is the process's: another store object over other storage finds it.
    const auto elsewhere = std::make_shared<MemorySecureStorage>();
    // The other tests pass a cache of their own, so what stays in the process-wide one after this
    // does not reach them.
    CachedCollectionStore first(m_storage, m_clock);
    CachedCollectionStore second(elsewhere, m_clock);
    syncWait(first.write(session(), QStringLiteral("notes"), items));
    QCOMPARE(syncWait(second.read(session(), QStringLiteral("notes"))).size(), size_t(2));
    // A memory hit is not copied into the storage of the store that reads it.
    QVERIFY(elsewhere->values.isEmpty());
}

// shared tells whether a session with that one field changed still finds the entry. Letter case
// and outer blanks are ignored in the e-mail and the address; another destination, user id or
// audience means another entry.
void CachedCollectionStoreTest::identities_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shared");
    QTest::newRow("e-mail case and blanks") << "email"
                                            << " ANA@X.es " << true;
    QTest::newRow("address case and blanks") << "crmUrl"
                                             << " HTTPS://A.ES " << true;
    QTest::newRow("other user") << "email"
                                << "eva@x.es" << false;
    QTest::newRow("other server") << "crmUrl"
                                  << "https://b.es" << false;
    QTest::newRow("other destination") << "destinationId"
                                       << "d2" << false;
    QTest::newRow("other user id") << "userId"
                                   << "8" << false;
    QTest::newRow("portal") << "audience"
                            << "portal" << false;
}

void CachedCollectionStoreTest::identities()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, shared);
    SessionData other = session();
    if (field == QLatin1String("email"))
        other.email = value;
    else if (field == QLatin1String("crmUrl"))
        other.crmUrl = value;
    else if (field == QLatin1String("destinationId"))
        other.destinationId = value;
    else if (field == QLatin1String("userId"))
        other.userId = value.toLongLong();
    else
        other.audience = value;

    syncWait(store().write(session(), tasks, parseItems(R"([{"id":1}])")));
    // Both readers are tried because memory and storage must separate sessions alike; a looser
    // match in either would show one user the lists of another.
    for (const CachedCollectionStore &reader : {store(), restarted()})
        QCOMPARE(syncWait(reader.readSnapshot(other, tasks)).has_value(), shared);
    QVERIFY(!syncWait(store().readSnapshot(session(), QStringLiteral("notes"))));
}

void CachedCollectionStoreTest::failedWriteKeepsMemoryCopyForThisRun()
{
    // This list reaches storage. The two writes after failWrites is set change memory alone, so
    // the paths differ from then on.
    syncWait(store().write(session(), tasks, parseItems(R"([{"id":1}])")));
    m_storage->failWrites = true;
    m_clock->advance(60000);
    syncWait(store().write(session(), tasks, parseItems(R"([{"id":2}])")));
    syncWait(store().write(session(), QStringLiteral("notes"), parseItems(R"([{"id":3}])")));

    QCOMPARE(dumpItems(syncWait(store().read(session(), tasks))), QStringLiteral(R"([{"id":2}])"));
    QCOMPARE(dumpItems(syncWait(store().read(session(), QStringLiteral("notes")))),
             QStringLiteral(R"([{"id":3}])"));
    // After a restart the older stored copy, or none, is what remains.
    QCOMPARE(dumpItems(syncWait(restarted().read(session(), tasks))), QStringLiteral(R"([{"id":1}])"));
    QVERIFY(!syncWait(restarted().readSnapshot(session(), QStringLiteral("notes"))));
}

// items is the expected dump and savedAt the expected time, where an invalid one means none. When
// found is false these two are not compared.
void CachedCollectionStoreTest::storedValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QDateTime>("savedAt");
    const QDateTime none;
    const QDateTime saved(QDate(2024, 3, 1), QTime(13, 0), Qt::LocalTime);
    // Elements that are not objects are dropped without spoiling the rest, and 2.0 stays a real.
    QTest::newRow("objects only")
        << R"({"saved_at":"2024-03-01T12:00:00Z","items":[1,{"a":1},"x",null,{"b":2.0}]})" << true
        << R"([{"a":1},{"b":2.0}])" << saved;
    // 14:00 at +02:00 is 12:00Z, the same instant as saved, and here the time comes after the
    // items.
    QTest::newRow("offset time") << R"({"items":[],"saved_at":"2024-03-01T14:00:00.000+02:00"})" << true
                                 << "[]" << saved;
    // A missing or unreadable time costs only the time: the items are still found.
    QTest::newRow("no saved_at") << R"({"items":[{"a":1}]})" << true << R"([{"a":1}])" << none;
    QTest::newRow("unreadable saved_at") << R"({"saved_at":"ayer","items":[]})" << true << "[]" << none;
    // The time is readable, but without a list of items the whole entry counts as not found.
    QTest::newRow("items not a list")
        << R"({"saved_at":"2024-03-01T12:00:00Z","items":{"a":1}})" << false << "" << none;
    QTest::newRow("a list") << R"([{"a":1}])" << false << "" << none;
    QTest::newRow("not JSON") << R"({"items":[)" << false << "" << none;
    QTest::newRow("empty text") << "" << false << "" << none;

    // Long lists are read in parts at once: the answer must be the one the whole text gives.
    const auto many = [](const QString &middle) {
        // Builds 3000 elements with number 1500 replaced by middle. The text "a,b]}" puts a comma
        // and closing brackets inside strings, where no cut between elements may fall.
        QStringList elements;
        for (int i = 0; i < 3000; ++i)
            elements << (i == 1500 ? middle : QStringLiteral(R"({"i":%1,"t":"a,b]}"})").arg(i));
        return elements.join(QLatin1Char(','));
    };
    const QString manyObjects = QLatin1Char('[') + many(QStringLiteral(R"({"i":1500,"t":"a,b]}"})")) + QLatin1Char(']');
    QTest::newRow("many objects") << R"({"saved_at":"2024-03-01T12:00:00Z", "items" : )" + manyObjects + "}" << true
                                  << manyObjects << saved;
    // The middle adds a number, a string and a list. All three go, with the object inside the
    // list, which leaves 2999 objects; turning ",," into "," closes the gap in the expected text.
    QTest::newRow("many with others")
        << R"({"items":[)" + many(QStringLiteral(R"(7, "x" ,[{"a":1}])")) + "]}" << true
        << QLatin1Char('[') + many(QString()).replace(QStringLiteral(",,"), QStringLiteral(",")) + QLatin1Char(']')
        << none;
    // One broken element rejects the whole text; the readable objects around it are not returned
    // as a partial list.
    QTest::newRow("many, one broken") << R"({"items":[)" + many(QStringLiteral(R"({"i":})")) + "]}" << false << ""
                                      << none;
    QTest::newRow("many, one missing") << R"({"items":[)" + many(QString()) + "]}" << false << "" << none;
    QTest::newRow("many, trailing comma") << R"({"items":[)" + many(QStringLiteral("{}")) + ",]}" << false << ""
                                          << none;
    // Most of the text in the last element: the cuts fall on the comma after it.
    QTest::newRow("many, a long last one, trailing comma")
        << R"({"items":[)" + many(QStringLiteral("{}")) + R"(,{"long":")" + QString(400000, QLatin1Char('x')) +
               R"("},]})"
        << false << "" << none;
    // The middle element is 70 lists inside each other. As a non-object it would just be dropped,
    // but its depth makes the whole text count as unreadable.
    QTest::newRow("many, too deep") << R"({"items":[)" + many(QString(70, QLatin1Char('[')) + QString(70, QLatin1Char(']'))) + "]}"
                                    << false << "" << none;
    // When the member is repeated the last one wins, so the 3000 elements before it are discarded.
    QTest::newRow("many, then items again") << R"({"items":[)" + many(QStringLiteral("{}")) + R"(],"items":[{"z":1}]})"
                                            << true << R"([{"z":1}])" << none;
    QTest::newRow("many under an escaped name")
        << R"({"saved_at":"2024-03-01T12:00:00Z","\u0069tems":)" + manyObjects + "}" << true << manyObjects << saved;
    // The list inside meta belongs to that member and must not be taken for the collection.
    QTest::newRow("many inside another member")
        << R"({"meta":{"items":[1,2]},"items":)" + manyObjects + "}" << true << manyObjects << none;
    QTest::newRow("many after the object") << R"({"items":)" + manyObjects + "} x" << false << "" << none;
}

void CachedCollectionStoreTest::storedValues()
{
    QFETCH(QString, stored);
    QFETCH(bool, found);
    QFETCH(QString, items);
    QFETCH(QDateTime, savedAt);
    // Writes an empty list just to learn the key the store uses, then replaces the text under it.
    // The reads go through restarted(), as m_memory still holds the empty list.
    syncWait(store().write(session(), tasks, {}));
    const QString key = m_storage->values.firstKey();
    m_storage->values.insert(key, stored);

    const std::optional<CachedCollectionSnapshot> snapshot =
        syncWait(restarted().readSnapshot(session(), tasks));
    // Read straight into values, the same objects in the same order; the turned-down left out.
    const auto decoded = syncWait(restarted().readDecoded<Json>(session(), tasks, [](const Json &object) {
        // Returning nullopt turns an object down. The row "objects only" thus decodes to {"b":2.0}
        // alone, while its snapshot holds both objects.
        return object.contains("a") ? std::nullopt : std::optional<Json>(object);
    }));
    QCOMPARE(snapshot.has_value(), found);
    QCOMPARE(decoded.has_value(), found);
    // Leaves before the optionals are dereferenced; read() reports the same case as an empty list.
    if (!found) {
        QVERIFY(syncWait(restarted().read(session(), tasks)).empty());
        return;
    }
    QCOMPARE(dumpItems(snapshot->items), items);
    QCOMPARE(snapshot->savedAt.has_value(), savedAt.isValid());
    if (savedAt.isValid()) {
        QCOMPARE(*snapshot->savedAt, savedAt);
        QCOMPARE(snapshot->savedAt->timeSpec(), Qt::LocalTime);
    }

    // Repeats the decoder's filter on the snapshot, so direct decoding is measured against the
    // plain reading of the same text.
    std::vector<Json> kept;
    for (const Json &object : snapshot->items) {
        if (!object.contains("a"))
            kept.push_back(object);
    }
    QCOMPARE(dumpItems(decoded->items), dumpItems(kept));
    QCOMPARE(decoded->savedAt, snapshot->savedAt);
}

void CachedCollectionStoreTest::readOfUnwrittenNameIsEmpty()
{
    QVERIFY(syncWait(store().read(session(), tasks)).empty());
    // To the caller, storage that fails on reading looks the same as storage without the entry.
    m_storage->failReads = true;
    QVERIFY(!syncWait(restarted().readSnapshot(session(), tasks)));
}

void CachedCollectionStoreTest::memoryHitNeverWaitsForStorage()
{
    m_storage->delay = 200ms;
    // write() sets the memory copy before storage has finished, so the read issued next is ready
    // at once although storage needs 200 ms.
    auto writing = store().write(session(), tasks, parseItems(R"([{"id":1}])"));
    auto reading = store().readSnapshot(session(), tasks);
    QVERIFY(reading.isReady());
    QVERIFY(!writing.isReady());
    syncWait(std::move(writing));

    // A copy read from storage is not kept in memory: a later read decodes again.
    m_storage->delay = 0ms;
    const CachedCollectionStore fresh = restarted();
    QCOMPARE(syncWait(fresh.read(session(), tasks)).size(), size_t(1));
    // Changes the stored text without the store's knowledge; the empty answer below shows that the
    // first read left nothing in memory.
    m_storage->values.insert(m_storage->values.firstKey(), QStringLiteral(R"({"items":[]})"));
    QVERIFY(syncWait(fresh.read(session(), tasks)).empty());
}

void CachedCollectionStoreTest::storageEndsWithTheLastWrite()
{
    // The first write is slow and the second fast: unserialised, the first would land last.
    m_storage->delay = 50ms;
    auto older = store().write(session(), tasks, parseItems(R"([{"id":1}])"));
    m_storage->delay = 0ms;
    auto newer = store().write(session(), tasks, parseItems(R"([{"id":2}])"));
    // Both writes are finished before anything is read, so an older write landing after the newer
    // one would show in the stored copy.
    syncWait(std::move(newer));
    syncWait(std::move(older));
    // Reads storage here and memory on the next line. Both must hold id 2, or a restart would
    // bring back the older list.
    QCOMPARE(dumpItems(syncWait(restarted().read(session(), tasks))), QStringLiteral(R"([{"id":2}])"));
    QCOMPARE(dumpItems(syncWait(store().read(session(), tasks))), QStringLiteral(R"([{"id":2}])"));
}

QTEST_GUILESS_MAIN(CachedCollectionStoreTest)
#include "cached_collection_store_test.moc"

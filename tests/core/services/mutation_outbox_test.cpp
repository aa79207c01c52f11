/*
 * Exercises a stored queue of requests kept for later replay: adding, listing, sending, holding
 * refused entries, discarding and taking over an older list. The MutationOutbox objects are
 * short-lived and built over m_storage and m_clock, so one call sees another's work through the
 * stored text and not through a shared object. A typical test queues entries under fixed ids,
 * scripts the fake server, runs sync() and compares the returned count, the ids the server
 * received and the entries left. init() gives each test empty storage, a fixed time and its own
 * base address, which is also part of the storage key.
 */
#include "core/network/crm_api.h"
#include "core/services/mutation_outbox.h"
#include "core/services/platform/storage_exception.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QRegularExpression>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Lies within the staff scope, so a replay may send it; enqueue() uses it unless a test names
// another route.
const QString notesRoute = QStringLiteral("/staff/notes");
const HttpLimits testLimits{1500ms, 1500ms};

// Pads the number with zeros to 32 digits, so operationId(1) is "mob-", 31 zeros and a 1. That is
// the same shape as the ids the outbox makes itself.
QString operationId(int n)
{
    return QStringLiteral("mob-%1").arg(n, 32, 10, QLatin1Char('0'));
}

// Gives an empty text for a request without a JSON body, so such a request shows up as a wrong id
// instead of a crash.
QString clientOperationId(const RecordedRequest &request)
{
    return request.json ? json::textOf(*request.json, "client_operation_id") : QString();
}

// Lists ids in the order of the recorded requests, repeated attempts included, so a retried entry
// appears more than once.
QStringList sentIds(const FakeCrm &fake)
{
    QStringList ids;
    for (const RecordedRequest &request : fake.requests())
        ids << clientOperationId(request);
    return ids;
}

QStringList idsOf(const std::vector<PendingMutation> &entries)
{
    QStringList ids;
    for (const PendingMutation &entry : entries)
        ids << entry.operationId;
    return ids;
}

} // namespace

class MutationOutboxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void jsonRoundTripKeepsOrderAndUtc();
    void fromJsonIsTolerant_data();
    void fromJsonIsTolerant();
    void keysPerIdentity_data();
    void keysPerIdentity();
    void identitiesNeverShareEntries();
    void enqueueKeepsTheFailedAttemptsId();
    void replaysInOrderUnderTheirOwnIds();
    void sameIdempotencyKeyOnEveryAttemptAndReplay();
    void serverRefusals_data();
    void serverRefusals();
    void stopsOnTransportFailure_data();
    void stopsOnTransportFailure();
    void holdsRoutesOutsideStaffScope();
    void replaysOnlyStaffSessionsWithCapabilities_data();
    void replaysOnlyStaffSessionsWithCapabilities();
    void movesLegacyList();
    void legacyListThatReadsEmptyStays();
    void failedMoveKeepsEntriesVisible();
    void undecodableListIsKeptAside_data();
    void undecodableListIsKeptAside();
    void recoveryCopiesNeverOverwriteEachOther();
    void discardRemovesExactId();
    void storageFailuresReachCaller();
    void concurrentEnqueuesKeepEveryEntry();
    void interleavedChangesKeepEveryEntry();
    void enqueueDuringReplayIsKeptAndNotBlocked();
    void discardDuringReplayIsNotSent();
    void concurrentReplaysSendEachEntryOnce();
    void descriptions_data();
    void descriptions();

private:
    // Makes a new outbox for each call. In the concurrent tests this temporary is gone while its
    // task still runs, and several tasks come from different objects, so neither a task's data nor
    // the locking between tasks may depend on one outbox object staying alive.
    [[nodiscard]] MutationOutbox outbox() const { return MutationOutbox(m_storage, m_clock); }
    [[nodiscard]] SessionData staff() const;
    PendingMutation enqueue(const SessionData &session, int n, const QString &route = notesRoute);
    std::vector<PendingMutation> list(const SessionData &session) { return syncWait(outbox().list(session)); }
    int sync(const SessionData &session) { return syncWait(outbox().sync(session)); }
    static QString v2Key(const SessionData &session);
    // The old key holds only the address and the email, so identities that differ in destination,
    // user or audience all point to the same old list.
    static QString v1Key(const SessionData &session)
    {
        return QStringLiteral("outbox_v1_") + MutationOutbox::identityText({session.crmUrl, session.email});
    }

    // Shared with the outboxes, so a test can look at the raw stored values, slow the storage down
    // or make it fail while they use it.
    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<FixedClock> m_clock;
    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
};

void MutationOutboxTest::initTestCase()
{
    CrmApi::configure({FakeCrm::transport(), testLimits, 5ms});
}

void MutationOutboxTest::init()
{
    m_storage = std::make_shared<MemorySecureStorage>();
    // Given in local time on purpose: enqueue() has to turn it into UTC, which one of the tests
    // checks.
    m_clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 30, 250), Qt::LocalTime));
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

void MutationOutboxTest::cleanup()
{
    // One test shortens the time limits. Restoring them here works even when that test stops at a
    // failed check.
    CrmApi::configure({FakeCrm::transport(), testLimits, 5ms});
}

SessionData MutationOutboxTest::staff() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@x.es");
    s.accessToken = QStringLiteral("token");
    s.userId = 7;
    // A staff session without capabilities is not replayed at all, so the common session needs at
    // least one.
    s.capabilities = Json{{"notes", {{"create", true}}}};
    return s;
}

// Puts the number into the title as well as into the id, so the entries differ in their bodies
// too.
PendingMutation MutationOutboxTest::enqueue(const SessionData &session, int n, const QString &route)
{
    return syncWait(outbox().enqueue(session, Json{{"title", json::ss(QStringLiteral("Nota %1").arg(n))}},
                                     route, operationId(n)));
}

QString MutationOutboxTest::v2Key(const SessionData &session)
{
    // Rebuilds the storage key from the five parts that make up an identity. Their order counts,
    // since the same parts in another order give another key.
    return QStringLiteral("outbox_v2_") +
           MutationOutbox::identityText({session.destinationId, session.crmUrl, session.audience,
                                         QString::number(session.userId), session.email});
}

void MutationOutboxTest::jsonRoundTripKeepsOrderAndUtc()
{
    PendingMutation entry;
    entry.operationId = operationId(1);
    entry.route = notesRoute;
    // The keys are not in alphabetical order and 3.0 is a real number; both must come back
    // unchanged, so the body that is replayed is the one that was queued.
    entry.body = Json::parse(R"({"z":1,"a":3.0,"m":{"y":"ñ"}})");
    // Madrid is one hour ahead of UTC in early March, so 09:05 is stored as 08:05Z, with the
    // milliseconds kept.
    entry.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 0, 123), QTimeZone("Europe/Madrid"));
    entry.attempts = 2;
    entry.lastError = QStringLiteral("HTTP 500");

    const Json stored = entry.toJson();
    // Compares the text itself, so the order of the fields and the form of the numbers are checked
    // along with the values.
    QCOMPARE(json::qs(stored.dump()),
             QStringLiteral(R"({"operation_id":"mob-00000000000000000000000000000001","method":"POST",)"
                            R"("route":"/staff/notes","body":{"z":1,"a":3.0,"m":{"y":"ñ"}},)"
                            R"("created_at":"2024-03-05T08:05:00.123Z","attempts":2,"last_error":"HTTP 500",)"
                            R"("requires_review":false})"));
    // The entry read back is in UTC and the original in Madrid time; they are equal because
    // date-times compare as instants.
    QVERIFY(PendingMutation::fromJson(stored) == entry);

    entry.lastError.reset();
    // A missing error is written as null, not left out.
    QVERIFY(entry.toJson()["last_error"].is_null());
    QVERIFY(PendingMutation::fromJson(entry.toJson()) == entry);
}

void MutationOutboxTest::fromJsonIsTolerant_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("method");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<QDateTime>("createdAt");
    QTest::addColumn<bool>("hasError");
    QTest::addColumn<bool>("review");
    QTest::addColumn<QString>("body");
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Shows the defaults: POST, no attempts, the epoch as time, no error, no review and an empty
    // body.
    QTest::newRow("bare") << R"({"operation_id":"a","route":"/staff/x"})"
                          << "POST" << qint64(0) << epoch << false << false << "{}";
    QTest::newRow("attempts as text") << R"({"attempts":"3","method":"PUT"})"
                                      << "PUT" << qint64(3) << epoch << false << false << "{}";
    // The text "3" is taken as 3 in the row above, but the real number 3.0 is not accepted as a
    // count and falls back to 0.
    QTest::newRow("attempts as real") << R"({"attempts":3.0})"
                                      << "POST" << qint64(0) << epoch << false << false << "{}";
    // Only a real true holds an entry; the text "true" does not, and a null error counts as none.
    QTest::newRow("review only when true") << R"({"requires_review":"true","last_error":null})"
                                           << "POST" << qint64(0) << epoch << false << false << "{}";
    QTest::newRow("review true, error kept") << R"({"requires_review":true,"last_error":"x"})"
                                             << "POST" << qint64(0) << epoch << true << true << "{}";
    // A body that is not an object is replaced by an empty one, and a time that cannot be parsed
    // becomes the epoch.
    QTest::newRow("unreadable time") << R"({"created_at":"ayer","body":[1]})"
                                     << "POST" << qint64(0) << epoch << false << false << "{}";
    // 10:05 at +02:00 is 08:05 in UTC.
    QTest::newRow("time with offset")
        << R"({"created_at":"2024-03-05T10:05:00+02:00","body":{"b":1}})"
        << "POST" << qint64(0) << QDateTime(QDate(2024, 3, 5), QTime(8, 5), Qt::UTC) << false << false
        << R"({"b":1})";
}

void MutationOutboxTest::fromJsonIsTolerant()
{
    QFETCH(QString, stored);
    QFETCH(QString, method);
    QFETCH(qint64, attempts);
    QFETCH(QDateTime, createdAt);
    QFETCH(bool, hasError);
    QFETCH(bool, review);
    QFETCH(QString, body);
    // Dereferenced without a check, so each stored text in the table must be valid JSON.
    const PendingMutation entry = PendingMutation::fromJson(*json::parse(stored));
    QCOMPARE(entry.method, method);
    QCOMPARE(entry.attempts, attempts);
    QCOMPARE(entry.createdAt, createdAt);
    QCOMPARE(entry.lastError.has_value(), hasError);
    QCOMPARE(entry.requiresReview, review);
    QCOMPARE(json::dump(entry.body), body);
    QVERIFY(entry.localState() ==
            (LocalMutationState{entry.createdAt, entry.lastError, entry.requiresReview}));
}

void MutationOutboxTest::keysPerIdentity_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("legacyKey");
    // The "=" of the base64 text goes; "/" and "+" become "_" and "-".
    QTest::newRow("padding removed") << "ana@x.es"
                                     << "outbox_v2_ZDF8aHR0cHM6Ly9hLmVzfHN0YWZmfDd8YW5hQHguZXM"
                                     << "outbox_v1_aHR0cHM6Ly9hLmVzfGFuYUB4LmVz";
    QTest::newRow("utf-8, url alphabet") << "Peña?>@x.es"
                                         << "outbox_v2_ZDF8aHR0cHM6Ly9hLmVzfHN0YWZmfDd8UGXDsWE_PkB4LmVz"
                                         << "outbox_v1_aHR0cHM6Ly9hLmVzfFBlw7FhPz5AeC5lcw";
}

void MutationOutboxTest::keysPerIdentity()
{
    QFETCH(QString, email);
    QFETCH(QString, key);
    QFETCH(QString, legacyKey);
    SessionData session = staff();
    // Replaces the address that changes from test to test, because the expected keys in the table
    // are fixed texts.
    session.crmUrl = QStringLiteral("https://a.es");
    session.email = email;
    enqueue(session, 1);
    // Compares the complete list of keys, so a stray extra entry in the storage would fail as
    // well.
    QCOMPARE(m_storage->values.keys(), QStringList{key});

    // The legacy key is read for a staff identity whose own list is missing.
    PendingMutation old;
    old.operationId = operationId(2);
    old.route = notesRoute;
    // Replaces the whole map, which also drops the identity's own list; otherwise the old list
    // would not be looked at.
    m_storage->values = {{legacyKey, json::dump(Json::array({old.toJson()}))}};
    // Listing is what performs the move: afterwards the entry is stored under the new key and the
    // old key is gone.
    QCOMPARE(idsOf(list(session)), QStringList{operationId(2)});
    QVERIFY(m_storage->values.contains(key));
    QVERIFY(!m_storage->values.contains(legacyKey));
}

void MutationOutboxTest::identitiesNeverShareEntries()
{
    const SessionData base = staff();
    // Five sessions, each differing from the base in one part only: destination, user id,
    // audience, address or email. A part left out of the key would make one of them see the base's
    // entry.
    const std::vector<SessionData> others = {
        base.copyWith({.destinationId = QStringLiteral("d2")}),
        base.copyWith({.userId = 8}),
        base.copyWith({.audience = QStringLiteral("portal")}),
        [&] {
            SessionData s = base;
            s.crmUrl = m_base + QStringLiteral("/otro");
            return s;
        }(),
        [&] {
            SessionData s = base;
            s.email = QStringLiteral("Ana@x.es"); // taken as it is: letter case matters here
            return s;
        }(),
    };
    enqueue(base, 1);
    for (const SessionData &other : others)
        QVERIFY(list(other).empty());
    // Checks the other direction as well: what another identity queues does not appear in the
    // base's list.
    enqueue(others[0], 2);
    QCOMPARE(idsOf(list(base)), QStringList{operationId(1)});
    QCOMPARE(idsOf(list(others[0])), QStringList{operationId(2)});
}

void MutationOutboxTest::enqueueKeepsTheFailedAttemptsId()
{
    const SessionData session = staff();
    const PendingMutation entry = enqueue(session, 1);
    QCOMPARE(entry.operationId, operationId(1));
    QCOMPARE(entry.method, QStringLiteral("POST"));
    QCOMPARE(entry.route, notesRoute);
    QCOMPARE(entry.attempts, qint64(0));
    QVERIFY(!entry.lastError && !entry.requiresReview);
    QCOMPARE(entry.createdAt, m_clock->current);
    // The comparison above looks at the instant and would also accept local time, so the UTC form
    // is checked separately.
    QCOMPARE(entry.createdAt.timeSpec(), Qt::UTC);
    QVERIFY(list(session) == std::vector<PendingMutation>{entry});

    // Queuing the same attempt again does not make a second entry.
    m_clock->advance(60000);
    // The second call brings another title and a later time but gets the first entry back
    // unchanged, so the id alone decides what counts as the same attempt.
    QVERIFY(syncWait(outbox().enqueue(session, Json{{"title", "otra"}}, notesRoute, operationId(1))) ==
            entry);
    QCOMPARE(list(session).size(), size_t(1));

    // Without an id the entry still gets one of its own.
    const PendingMutation fresh =
        syncWait(outbox().enqueue(session, Json::object(), notesRoute, QStringLiteral(" ")));
    // An id of blanks counts as none. The anchored pattern demands that the whole generated id is
    // "mob-" and 32 lower-case hex digits.
    QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("mob-[0-9a-f]{32}")))
                .match(fresh.operationId)
                .hasMatch());
    QCOMPARE(idsOf(list(session)), QStringList({operationId(1), fresh.operationId}));
}

void MutationOutboxTest::replaysInOrderUnderTheirOwnIds()
{
    const SessionData session = staff();
    for (int n = 1; n <= 3; ++n)
        enqueue(session, n);
    m_fake.on("POST", notesRoute, FakeResponse::json({{"data", {{"id", 1}}}}, 201));

    QCOMPARE(sync(session), 3);
    QCOMPARE(sentIds(m_fake), QStringList({operationId(1), operationId(2), operationId(3)}));
    for (const RecordedRequest &request : m_fake.requests()) {
        // The header and the body carry the same id, so the server can recognise a repeated
        // request by either.
        QCOMPARE(request.header("Idempotency-Key"), clientOperationId(request).toUtf8());
        // The fields of the queued body are sent at the top level, next to the added
        // client_operation_id.
        QCOMPARE(json::textOf(*request.json, "title").left(5), QStringLiteral("Nota "));
    }
    QVERIFY(list(session).empty());
    // An emptied list stays stored as "[]". Removing the key would matter, because a missing list
    // is what makes the outbox look for the old one.
    QCOMPARE(m_storage->values.value(v2Key(session)), QStringLiteral("[]"));
    QCOMPARE(sync(session), 0);
}

void MutationOutboxTest::sameIdempotencyKeyOnEveryAttemptAndReplay()
{
    const SessionData session = staff();
    enqueue(session, 1);
    // Three attempts of the first replay fail, the second replay goes through.
    m_fake.on("POST", notesRoute,
              {FakeResponse::json({{"message", "Caído"}}, 500),
               FakeResponse::json({{"message", "Caído"}}, 500),
               FakeResponse::json({{"message", "Caído"}}, 500),
               FakeResponse::json({{"data", Json::object()}}, 201)});

    // The count is of entries the replay dealt with, not of successes: this one ended in a 500 and
    // still counts as 1.
    QCOMPARE(sync(session), 1);
    const std::vector<PendingMutation> kept = list(session);
    QCOMPARE(kept.size(), size_t(1));
    // Three requests went out, but the attempts are counted once per replay, so the value is 1.
    QCOMPARE(kept[0].attempts, qint64(1));
    QCOMPARE(kept[0].lastError, std::optional<QString>(QStringLiteral("Caído")));
    QVERIFY(!kept[0].requiresReview);

    QCOMPARE(sync(session), 1);
    QVERIFY(list(session).empty());
    // Three requests from the first replay and one from the second, all under the same key, so the
    // server can treat them as one operation.
    QCOMPARE(m_fake.requests().size(), size_t(4));
    for (const RecordedRequest &request : m_fake.requests())
        QCOMPARE(request.header("Idempotency-Key"), operationId(1).toUtf8());
}

void MutationOutboxTest::serverRefusals_data()
{
    QTest::addColumn<int>("status");
    // Held means that the entry is marked for review and later replays pass over it; stops means
    // that the entries after it are not sent in this replay.
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("stops");
    QTest::newRow("422 held") << 422 << true << false;
    QTest::newRow("409 held") << 409 << true << false;
    QTest::newRow("403 held") << 403 << true << false;
    QTest::newRow("400 kept pending") << 400 << false << false;
    QTest::newRow("500 kept pending") << 500 << false << false;
    // An expired token stops the replay, but the entry goes out again after the next sign-in.
    QTest::newRow("401 stops, not held") << 401 << false << true;
}

void MutationOutboxTest::serverRefusals()
{
    QFETCH(int, status);
    QFETCH(bool, held);
    QFETCH(bool, stops);
    const SessionData session = staff();
    enqueue(session, 1);
    enqueue(session, 2);
    enqueue(session, 3);
    const QString refused = operationId(1);
    // Refuses only the first entry and accepts the others, which shows whether a refusal holds up
    // the entries behind it.
    m_fake.onHandler("POST", notesRoute, [&](const RecordedRequest &request) {
        if (clientOperationId(request) == refused)
            return FakeResponse::json({{"message", "  El título   es obligatorio "}}, status);
        return FakeResponse::json({{"data", Json::object()}}, 201);
    });

    // A 401 ends the replay after the first entry, so the count is 1; with the other statuses all
    // three entries are dealt with.
    QCOMPARE(sync(session), stops ? 1 : 3);
    const std::vector<PendingMutation> after = list(session);
    QCOMPARE(idsOf(after),
             stops ? QStringList({refused, operationId(2), operationId(3)}) : QStringList{refused});
    QCOMPARE(after[0].attempts, qint64(1));
    // The message is stored exactly as the server sent it, spaces included; it is tidied only when
    // a description is made for display.
    QCOMPARE(after[0].lastError, std::optional<QString>(QStringLiteral("  El título   es obligatorio ")));
    QCOMPARE(after[0].requiresReview, held);
    if (stops) {
        QCOMPARE(after[1].attempts, qint64(0));
        QVERIFY(!sentIds(m_fake).contains(operationId(2)));
    }

    // The next replay skips a held entry and sends a pending one again.
    m_fake.reset();
    m_fake.on("POST", notesRoute, FakeResponse::json({{"data", Json::object()}}, 201));
    // A held entry leaves nothing to send, so 0. After a 401 all three entries are still pending,
    // so 3. After a 400 or 500 only the refused one is left, so 1.
    QCOMPARE(sync(session), held ? 0 : (stops ? 3 : 1));
    QCOMPARE(sentIds(m_fake).contains(refused), !held);
    QCOMPARE(list(session).size(), size_t(held ? 1 : 0));
}

void MutationOutboxTest::stopsOnTransportFailure_data()
{
    QTest::addColumn<bool>("timeOut");
    QTest::newRow("time-out") << true;
    QTest::newRow("connection closed") << false;
}

void MutationOutboxTest::stopsOnTransportFailure()
{
    QFETCH(bool, timeOut);
    // The answer to the second entry is held for 1000 ms, so a limit of 250 ms makes it time out
    // quickly. cleanup() restores the usual limits.
    CrmApi::configure({FakeCrm::transport(), {250ms, 250ms}, 1ms});
    const SessionData session = staff();
    std::vector<PendingMutation> before;
    for (int n = 1; n <= 3; ++n)
        before.push_back(enqueue(session, n));
    // Accepts the first entry and breaks the exchange on the second, so the third shows whether
    // the replay really stopped.
    m_fake.onHandler("POST", notesRoute, [&](const RecordedRequest &request) {
        if (clientOperationId(request) != operationId(2))
            return FakeResponse::json({{"data", Json::object()}}, 201);
        return timeOut ? FakeResponse::json(Json::object()).afterHeaders(1000ms) : FakeResponse::close();
    });

    QCOMPARE(sync(session), 1);
    // Full equality with the entries as they were queued: a transport failure adds no attempt and
    // no error, unlike a refusal by the server.
    QVERIFY(list(session) == std::vector<PendingMutation>({before[1], before[2]}));
    QVERIFY(!sentIds(m_fake).contains(operationId(3)));

    // No connection at all: nothing is counted or changed.
    SessionData offline = session;
    // The address is part of the identity, so this session has a list of its own, without the
    // entries queued above.
    offline.crmUrl = FakeCrm::refusedBaseUrl();
    syncWait(outbox().enqueue(offline, Json::object(), notesRoute, operationId(9)));
    const std::vector<PendingMutation> queued = list(offline);
    QCOMPARE(sync(offline), 0);
    QVERIFY(list(offline) == queued);
}

void MutationOutboxTest::holdsRoutesOutsideStaffScope()
{
    const SessionData session = staff();
    enqueue(session, 1, QStringLiteral("/portal/tickets"));
    // Starts with the letters "/staff" but does not lie under "/staff/", so a plain prefix test
    // without the slash would let it through.
    enqueue(session, 2, QStringLiteral("/staffing/x"));
    enqueue(session, 3);
    m_fake.on("POST", notesRoute, FakeResponse::json({{"data", Json::object()}}, 201));

    // The two held entries count as dealt with although no request was made for them; only the
    // third reaches the server.
    QCOMPARE(sync(session), 3);
    QCOMPARE(sentIds(m_fake), QStringList{operationId(3)});
    const std::vector<PendingMutation> held = list(session);
    QCOMPARE(idsOf(held), QStringList({operationId(1), operationId(2)}));
    for (const PendingMutation &entry : held) {
        // Holding the entry counts as an attempt even though nothing was sent.
        QCOMPARE(entry.attempts, qint64(1));
        QCOMPARE(entry.lastError,
                 std::optional<QString>(QStringLiteral("Operación fuera del ámbito staff.")));
        QVERIFY(entry.requiresReview);
    }
    QCOMPARE(sync(session), 0);
}

void MutationOutboxTest::replaysOnlyStaffSessionsWithCapabilities_data()
{
    QTest::addColumn<QString>("audience");
    QTest::addColumn<bool>("capabilities");
    QTest::newRow("portal") << "portal" << true;
    QTest::newRow("staff without capabilities") << "staff" << false;
}

void MutationOutboxTest::replaysOnlyStaffSessionsWithCapabilities()
{
    QFETCH(QString, audience);
    QFETCH(bool, capabilities);
    SessionData session = staff();
    session.audience = audience;
    // An empty object is what counts as having no capabilities here.
    if (!capabilities)
        session.capabilities = Json::object();
    enqueue(session, 1);
    m_fake.on("POST", notesRoute, FakeResponse::json({{"data", Json::object()}}, 201));
    // Set after the entry is queued, since queuing needs to read the list. From here on a read
    // would throw, so a plain 0 shows that the session is refused before the storage is touched.
    m_storage->failReads = true; // nothing is read either
    QCOMPARE(sync(session), 0);
    QVERIFY(m_fake.requests().empty());
}

void MutationOutboxTest::movesLegacyList()
{
    const SessionData first = staff();
    const SessionData second = first.copyWith({.destinationId = QStringLiteral("d2")});
    const SessionData portal = first.copyWith({.audience = QStringLiteral("portal")});
    const QString legacy = v1Key(first);
    // One bad element among good ones: the move keeps the whole old text aside.
    const QString stored = QStringLiteral(R"([{"operation_id":"a","route":"/staff/notes","body":{"t":1}},7,)"
                                          R"({"operation_id":"b","route":"/staff/tasks"}])");
    m_storage->values.insert(legacy, stored);

    // The portal session has the same address and email and therefore the same old key, but it
    // must not take the staff list. This has to come before the first staff listing, which moves
    // the list away.
    QVERIFY(list(portal).empty());
    QVERIFY(m_storage->values.contains(legacy));

    // The bare 7 between the two entries is dropped, and the others keep their order.
    QCOMPARE(idsOf(list(first)), QStringList({"a", "b"}));
    QVERIFY(!m_storage->values.contains(legacy));
    QCOMPARE(m_storage->values.value(legacy + QStringLiteral(".corrupt")), stored);
    const Json moved = *json::parse(m_storage->values.value(v2Key(first)));
    QCOMPARE(moved.size(), size_t(2));
    // The old entries have no created_at, so they get the epoch, and the move writes it out.
    QCOMPARE(json::qs(moved[0]["created_at"].get<std::string>()), QStringLiteral("1970-01-01T00:00:00.000Z"));
    // The second destination shares the old key, but the first one to list has taken the entries,
    // so they are not replayed for both.
    QVERIFY(list(second).empty());
    QCOMPARE(idsOf(list(first)), QStringList({"a", "b"}));
}

void MutationOutboxTest::legacyListThatReadsEmptyStays()
{
    const SessionData session = staff();
    const QString legacy = v1Key(session);
    // An empty list, a text that is not JSON and a list without a usable element: none has
    // anything to move, so the old value stays.
    for (const QString &stored :
         {QStringLiteral("[]"), QStringLiteral("no es json"), QStringLiteral("[1,2]")}) {
        m_storage->values = {{legacy, stored}};
        QVERIFY(list(session).empty());
        // Compares the whole storage, so neither a new list nor a copy set aside may have been
        // written.
        QCOMPARE(m_storage->values, (QMap<QString, QString>{{legacy, stored}}));
    }
}

void MutationOutboxTest::failedMoveKeepsEntriesVisible()
{
    const SessionData session = staff();
    const QString legacy = v1Key(session);
    m_storage->values.insert(legacy, QStringLiteral(R"([{"operation_id":"a","route":"/staff/notes"}])"));
    m_storage->failWrites = true;
    // The failed write does not reach the caller of list(): it still gets the entries from the old
    // text, which stays in place for a later try.
    QCOMPARE(idsOf(list(session)), QStringList{"a"});
    QVERIFY(m_storage->values.contains(legacy));

    // A creation queued meanwhile lands beside the old entries, and the move completes with it.
    m_storage->failWrites = false;
    enqueue(session, 1);
    // The old entry comes before the new one, so the order of creation is kept for the replay.
    QCOMPARE(idsOf(list(session)), QStringList({"a", operationId(1)}));
    QVERIFY(!m_storage->values.contains(legacy));
}

void MutationOutboxTest::undecodableListIsKeptAside_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("readable");
    QTest::newRow("not JSON") << "[{\"operation_id\":\"a\"," << QStringList();
    QTest::newRow("not a list") << R"({"operation_id":"a","route":"/staff/notes"})" << QStringList();
    // Only the first of the four elements is usable: the second is not an object, the third has an
    // empty id and the fourth has none.
    QTest::newRow("bad elements")
        << R"([{"operation_id":"a","route":"/staff/notes"},"x",{"operation_id":"","route":"/staff/x"},{"route":"/staff/y"}])"
        << QStringList{"a"};
}

void MutationOutboxTest::undecodableListIsKeptAside()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, readable);
    const SessionData session = staff();
    const QString key = v2Key(session);
    m_storage->values.insert(key, stored);

    QCOMPARE(idsOf(list(session)), readable);
    // Listing alone writes nothing, not even the copy; the damaged text is set aside only when a
    // change is about to overwrite it.
    QCOMPARE(m_storage->writeCount, 0);

    enqueue(session, 1);
    QCOMPARE(m_storage->values.value(key + QStringLiteral(".corrupt")), stored);
    // The entries that could be read are kept, and the new one goes after them.
    QCOMPARE(idsOf(list(session)), readable + QStringList{operationId(1)});

    // Once rewritten whole, the list is not copied aside again.
    enqueue(session, 2);
    // The list and its one copy: a third key would mean that a good list had been copied aside
    // again.
    QCOMPARE(m_storage->values.size(), qsizetype(2));
}

void MutationOutboxTest::recoveryCopiesNeverOverwriteEachOther()
{
    const SessionData session = staff();
    const QString key = v2Key(session);
    m_storage->values.insert(key, QStringLiteral("uno"));
    enqueue(session, 1);
    // Damages the list a second time while the first copy still exists, so the next copy has to
    // find a free name: ".corrupt", then ".corrupt.2", then ".corrupt.3".
    m_storage->values.insert(key, QStringLiteral("dos"));
    enqueue(session, 2);
    QCOMPARE(m_storage->values.value(key + QStringLiteral(".corrupt")), QStringLiteral("uno"));
    QCOMPARE(m_storage->values.value(key + QStringLiteral(".corrupt.2")), QStringLiteral("dos"));

    // A failing copy stops the write: the value stays where it was.
    m_storage->values.insert(key, QStringLiteral("tres"));
    // Only the next free copy name fails. If the enqueue went on regardless, it would overwrite
    // the one remaining copy of the text.
    m_storage->failingKeys.insert(key + QStringLiteral(".corrupt.3"));
    QVERIFY(
        failureOf<StorageException>(outbox().enqueue(session, Json::object(), notesRoute, operationId(3))));
    QCOMPARE(m_storage->values.value(key), QStringLiteral("tres"));
}

void MutationOutboxTest::discardRemovesExactId()
{
    const SessionData session = staff();
    enqueue(session, 1);
    enqueue(session, 2);
    const int writes = m_storage->writeCount;
    syncWait(outbox().discard(session, QStringLiteral("  ")));
    // The id is compared as it is given: a leading blank makes it another id, so nothing is
    // removed.
    syncWait(outbox().discard(session, QStringLiteral(" ") + operationId(1)));
    // A discard that matches nothing must not rewrite the list either.
    QCOMPARE(m_storage->writeCount, writes);
    syncWait(outbox().discard(session, operationId(1)));
    QCOMPARE(idsOf(list(session)), QStringList{operationId(2)});
}

void MutationOutboxTest::storageFailuresReachCaller()
{
    const SessionData session = staff();
    enqueue(session, 1);
    m_fake.on("POST", notesRoute, FakeResponse::json({{"data", Json::object()}}, 201));

    m_storage->failReads = true;
    QVERIFY(failureOf<StorageException>(outbox().list(session)));
    QVERIFY(failureOf<StorageException>(outbox().sync(session)));
    // The replay failed while reading the list, so no request may have gone out.
    QVERIFY(m_fake.requests().empty());
    m_storage->failReads = false;

    m_storage->failWrites = true;
    QVERIFY(
        failureOf<StorageException>(outbox().enqueue(session, Json::object(), notesRoute, operationId(2))));
    QVERIFY(failureOf<StorageException>(outbox().discard(session, operationId(1))));
    // The entry went out but could not be removed: the replay ends with the failure.
    QVERIFY(failureOf<StorageException>(outbox().sync(session)));
    m_storage->failWrites = false;
    // The entry the server has already accepted is still queued. A later replay sends it under the
    // same id, which lets the server recognise the repeat.
    QCOMPARE(idsOf(list(session)), QStringList{operationId(1)});
}

void MutationOutboxTest::concurrentEnqueuesKeepEveryEntry()
{
    // Makes each storage call wait, so the tasks started below really overlap; without the delay a
    // lost update might go unnoticed.
    m_storage->delay = 10ms;
    const SessionData session = staff();
    const SessionData other = session.copyWith({.destinationId = QStringLiteral("d2")});
    std::vector<QCoro::Task<PendingMutation>> running;
    // Odd numbers go to one identity and even numbers to the other, so the result shows that the
    // two lists do not mix while being written at the same time.
    for (int n = 1; n <= 5; ++n)
        running.push_back(
            outbox().enqueue(n % 2 ? session : other, Json::object(), notesRoute, operationId(n)));
    for (auto &task : running)
        syncWait(std::move(task));
    // The entries stand in the order in which enqueue() was called, although the tasks overlapped.
    QCOMPARE(idsOf(list(session)), QStringList({operationId(1), operationId(3), operationId(5)}));
    QCOMPARE(idsOf(list(other)), QStringList({operationId(2), operationId(4)}));
}

void MutationOutboxTest::interleavedChangesKeepEveryEntry()
{
    const SessionData session = staff();
    enqueue(session, 1);
    enqueue(session, 2);
    m_storage->delay = 10ms;
    m_fake.on("POST", notesRoute, FakeResponse::json({{"data", Json::object()}}, 201));
    // All three read the list at once unless their read-modify-writes are serialised.
    auto replay = outbox().sync(session);
    // The replay is already under way here and has not been awaited, so this change and the next
    // one fall between its own steps.
    auto added = outbox().enqueue(session, Json::object(), notesRoute, operationId(3));
    auto dropped = outbox().discard(session, operationId(2));
    syncWait(std::move(added));
    syncWait(std::move(dropped));
    // Only the first entry counts: the second was discarded before its turn, and the third was
    // added after the replay had begun.
    QCOMPARE(syncWait(std::move(replay)), 1);
    QCOMPARE(sentIds(m_fake), QStringList{operationId(1)});
    QCOMPARE(idsOf(list(session)), QStringList{operationId(3)});
}

void MutationOutboxTest::enqueueDuringReplayIsKeptAndNotBlocked()
{
    const SessionData session = staff();
    enqueue(session, 1);
    enqueue(session, 2);
    m_storage->delay = 10ms;
    m_fake.onHandler("POST", notesRoute, [&](const RecordedRequest &request) {
        FakeResponse answer = FakeResponse::json({{"data", Json::object()}}, 201);
        // Holds back the answer to the first entry, which keeps the replay waiting for the server
        // while the test queues another one.
        if (clientOperationId(request) == operationId(1))
            answer.afterHeaders(400ms);
        return answer;
    });

    auto replay = outbox().sync(session);
    QTest::qWait(30); // the first entry is on its way
    syncWait(outbox().enqueue(session, Json::object(), notesRoute, operationId(3)));
    QVERIFY(!replay.isReady()); // queued without waiting for the server
    // The replay sends the two entries it started with; one added meanwhile is left for the next
    // replay.
    QCOMPARE(syncWait(std::move(replay)), 2);
    QCOMPARE(sentIds(m_fake), QStringList({operationId(1), operationId(2)}));
    QCOMPARE(idsOf(list(session)), QStringList{operationId(3)});
}

void MutationOutboxTest::discardDuringReplayIsNotSent()
{
    const SessionData session = staff();
    for (int n = 1; n <= 3; ++n)
        enqueue(session, n);
    m_storage->delay = 10ms;
    m_fake.onHandler("POST", notesRoute, [&](const RecordedRequest &request) {
        // The first entry is discarded while its refusal is still on the way, so the replay later
        // gets an answer for an entry that no longer exists.
        if (clientOperationId(request) == operationId(1))
            return FakeResponse::json({{"message", "No válido"}}, 422).afterHeaders(300ms);
        return FakeResponse::json({{"data", Json::object()}}, 201);
    });

    auto replay = outbox().sync(session);
    QTest::qWait(30);
    syncWait(outbox().discard(session, operationId(1)));
    syncWait(outbox().discard(session, operationId(2)));
    // Counts the first entry, which was sent and refused, and the third. The second was discarded
    // before its turn and is neither sent nor counted.
    QCOMPARE(syncWait(std::move(replay)), 2);
    QCOMPARE(sentIds(m_fake), QStringList({operationId(1), operationId(3)}));
    // The refusal of a discarded entry does not bring it back.
    QVERIFY(list(session).empty());
}

void MutationOutboxTest::concurrentReplaysSendEachEntryOnce()
{
    const SessionData session = staff();
    for (int n = 1; n <= 3; ++n)
        enqueue(session, n);
    m_storage->delay = 5ms;
    m_fake.on("POST", notesRoute, FakeResponse::json({{"data", Json::object()}}, 201).afterHeaders(20ms));
    auto first = outbox().sync(session);
    auto second = outbox().sync(session);
    // Only the sum is checked, since how the entries are divided between the two replays does not
    // matter as long as none goes out twice.
    QCOMPARE(syncWait(std::move(first)) + syncWait(std::move(second)), 3);
    QCOMPARE(m_fake.requests().size(), size_t(3));
}

void MutationOutboxTest::descriptions_data()
{
    QTest::addColumn<QDateTime>("createdAt");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("review");
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<QString>("expected");
    const QString pending = QStringLiteral(". Se enviará al recuperar conexión.");
    const QString review =
        QStringLiteral(". Revisa el error en Sincronización; puedes descartar allí este cambio local.");
    // Stored as 08:05 UTC, which is 09:05 in Madrid in March; the descriptions show the time of
    // the zone they are given.
    const QDateTime nineOhFive(QDate(2024, 3, 5), QTime(8, 5), Qt::UTC);
    QTest::newRow("today") << nineOhFive << "Europe/Madrid" << false << QString()
                           << "Guardado localmente hoy a las 09:05" + pending;
    // A held entry gets a different hint, and the error follows on its own line with its ends
    // trimmed and each run of blanks, tabs and line breaks folded into one space.
    QTest::newRow("today, held, error folded")
        << nineOhFive << "Europe/Madrid" << true << " Campo\n\tobligatorio  vacío "
        << "Guardado localmente hoy a las 09:05" + review + "\nCampo obligatorio vacío";
    // This error is present but blank, so it must not add an empty second line.
    QTest::newRow("blank error shows nothing") << nineOhFive << "Europe/Madrid" << false << " \n "
                                               << "Guardado localmente hoy a las 09:05" + pending;
    QTest::newRow("other day") << QDateTime(QDate(2023, 12, 4), QTime(7, 3), Qt::UTC) << "Europe/Madrid"
                               << false << QString()
                               << "Guardado localmente 04/12/2023 a las 08:03" + pending;
    // Just after midnight in Madrid is still yesterday in UTC.
    QTest::newRow("today by zone") << QDateTime(QDate(2024, 3, 4), QTime(23, 30), Qt::UTC) << "Europe/Madrid"
                                   << false << QString() << "Guardado localmente hoy a las 00:30" + pending;
    // The same instant as in the row above, but the day is decided by the given zone: in UTC it
    // falls on 4 March, the day before the clock's date.
    QTest::newRow("yesterday by zone")
        << QDateTime(QDate(2024, 3, 4), QTime(23, 30), Qt::UTC) << "UTC" << false << QString()
        << "Guardado localmente 04/03/2024 a las 23:30" + pending;
    // An error of 300 characters is cut to its first 180, followed by an ellipsis.
    QTest::newRow("long error cut") << nineOhFive << "Europe/Madrid" << false
                                    << QString(300, QLatin1Char('e'))
                                    << "Guardado localmente hoy a las 09:05" + pending + "\n" +
                                           QString(180, QLatin1Char('e')) + "…";
    // An entry whose time could not be read carries the epoch and is shown with this date.
    QTest::newRow("epoch") << QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) << "Europe/Madrid" << false
                           << QString() << "Guardado localmente 01/01/1970 a las 01:00" + pending;
}

void MutationOutboxTest::descriptions()
{
    QFETCH(QDateTime, createdAt);
    QFETCH(QString, zone);
    QFETCH(bool, review);
    QFETCH(QString, lastError);
    QFETCH(QString, expected);
    // The fixed "now" is 17:00 UTC on 5 March 2024, against which the rows decide what counts as
    // today.
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(17, 0), Qt::UTC));
    // A null text in the table means no error, while an empty or blank text that is not null is
    // passed on as an error. The rows rely on that difference.
    const LocalMutationState state{createdAt, lastError.isNull() ? std::nullopt : std::optional(lastError),
                                   review};
    QCOMPARE(state.description(clock, QTimeZone(zone.toUtf8())), expected);
}

QTEST_GUILESS_MAIN(MutationOutboxTest)
#include "mutation_outbox_test.moc"

/*
 * Checks how a note is parsed, coloured, loaded, created, queued and updated, and how the editor's
 * drafts are kept, with no real server or disk involved. A scripted CRM answers the requests,
 * while storage, clock and preferences live in memory. Before every test init() makes these anew;
 * repository() and outbox() then build short-lived objects over the same storage, so an entry
 * queued through one is seen by the next. Tests script the CRM's answer first, make the call, and
 * then look at the result, the requests recorded and what is left in the outbox.
 */
#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/domain/note.h"
#include "features/notes/note_draft_store.h"
#include "core/domain/notes_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Gives Json a meta type, which the data tables need to hold a Json column and QFETCH needs to
// read it back.
Q_DECLARE_METATYPE(Json)

/// The note record, the notes repository against the fake CRM and the editor's drafts.
class NotesRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first init(). The transport is set on CrmApi itself, so the repository
    // and the outbox reach the fake without being handed it.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();

    void fromJson_data();
    void fromJson();
    void noteColors_data();
    void noteColors();
    void loadRows_data();
    void loadRows();
    void oddIdsStayInTheCopy();
    void failuresKeepOrSkipTheCopy_data();
    void failuresKeepOrSkipTheCopy();
    void createOnline();
    void createWithoutDataFails();
    void offlineCreateQueuesUnderItsOwnIdAndReplaysOnce();
    void pendingNotesFromTheOutbox();
    void updateSendsOnlyPositiveAssigneeIds();
    void draftsBelongToOneSession();
    void lateDraftWriteDoesNotOutliveClear();
    void keystrokeDraftsReachThePreferencesAtOnce();

private:
    // Takes the base URL so that a test can aim a session at an address that refuses connections;
    // the overload without arguments uses the current test's own base.
    [[nodiscard]] SessionData session(const QString &base) const;
    [[nodiscard]] SessionData session() const { return session(m_base); }
    // Returns a new repository at each call. What must survive between calls is in m_storage and
    // m_memory, so tests never depend on state held by one repository object.
    [[nodiscard]] NotesRepository repository() const;
    [[nodiscard]] MutationOutbox outbox() const { return MutationOutbox(m_storage, m_clock); }

    FakeCrm m_fake;
    QString m_base;
    // Not reset by init(): it keeps growing through the run, which is what makes the base URLs
    // differ from test to test.
    int m_counter = 0;
    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<FixedClock> m_clock;
    // The in-process layer of the collection copy. Tests that pass m_memory share it with
    // repository(); a test that wants the stored copy alone passes a new one.
    std::shared_ptr<CollectionMemoryCache> m_memory;
};

void NotesRepositoryTest::init()
{
    m_fake.reset();
    // Qt Test calls init() before each data row too, so rows of one test also get different bases:
    // the first ends in /t1, the next in /t2. Sessions built from them therefore differ in crmUrl.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_storage = std::make_shared<MemorySecureStorage>();
    m_clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC));
    m_memory = std::make_shared<CollectionMemoryCache>();
}

SessionData NotesRepositoryTest::session(const QString &base) const
{
    SessionData s;
    // The session must come out the same at each call within a test, since queued entries, copies
    // and drafts are looked up again with a newly built one.
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.userId = 3;
    s.capabilities = Json{{"notes", {{"read", true}, {"create", true}}}};
    return s;
}

NotesRepository NotesRepositoryTest::repository() const
{
    return NotesRepository(CachedCollectionStore(m_storage, m_clock, m_memory), outbox());
}

void NotesRepositoryTest::fromJson_data()
{
    QTest::addColumn<Json>("row");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("category");
    // The list is flattened to "id:name" pairs joined by commas, so one text column can check ids,
    // names and order together.
    QTest::addColumn<QString>("assignees");
    // An absent title or category gets a default text, while absent content becomes empty.
    QTest::newRow("defaults for missing") << Json{{"id", 4}} << qint64(4) << "Nota sin título"
                                          << ""
                                          << "General"
                                          << "";
    // Null counts as absent and gives the same defaults. The id shows that a whole number written
    // as text is accepted: "5" becomes 5.
    QTest::newRow("defaults for null") << Json{{"id", "5"},
                                               {"title", nullptr},
                                               {"content", nullptr},
                                               {"category", nullptr},
                                               {"assignees", nullptr}}
                                       << qint64(5) << "Nota sin título"
                                       << ""
                                       << "General"
                                       << "";
    // An empty string is a value, not a gap, so the defaults do not replace it.
    QTest::newRow("empty texts stay empty")
        << Json{{"id", 6}, {"title", ""}, {"category", ""}} << qint64(6) << ""
        << ""
        << ""
        << "";
    // Numbers and booleans are turned into their text instead of being dropped: 2026 gives "2026",
    // true gives "true" and 1.50 gives "1.5".
    QTest::newRow("text forms") << Json{{"id", 7}, {"title", 2026}, {"content", true}, {"category", 1.50}}
                                << qint64(7) << "2026"
                                << "true"
                                << "1.5"
                                << "";
    // Text that is not a plain whole number gives id 0, even when its value is whole, as in "7.0".
    QTest::newRow("id not whole") << Json{{"id", "7.0"}} << qint64(0) << "Nota sin título"
                                  << ""
                                  << "General"
                                  << "";
    // The bare 5 is dropped, as it is not an object. The object with id "x" stays, with id 0 and
    // the default name "Usuario", and the numeric name 4 becomes "4".
    QTest::newRow("assignees keep objects only")
        << Json{{"id", 8},
                {"assignees",
                 Json::parse(R"([{"id": 2, "name": "Ana"}, 5, {"id": "x"}, {"id": 9, "name": 4}])")}}
        << qint64(8) << "Nota sin título"
        << ""
        << "General"
        << "2:Ana,0:Usuario,9:4";
    // An object where the list should be yields no assignees and leaves the rest of the note
    // intact.
    QTest::newRow("assignees not a list")
        << Json{{"id", 9}, {"assignees", {{"id", 2}}}} << qint64(9) << "Nota sin título"
        << ""
        << "General"
        << "";
}

void NotesRepositoryTest::fromJson()
{
    QFETCH(Json, row);
    const Note note = Note::fromJson(row);
    QTEST(note.id, "id");
    QTEST(note.title, "title");
    QTEST(note.content, "content");
    QTEST(note.category, "category");
    QStringList assignees;
    for (const NoteAssignee &a : note.assignees)
        assignees << QString::number(a.id) + QLatin1Char(':') + a.name;
    QTEST(assignees.join(QLatin1Char(',')), "assignees");
    // A parsed row carries no local state; that is how notes from the CRM are told from those
    // still in the outbox.
    QVERIFY(!note.localState);
}

void NotesRepositoryTest::noteColors_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("colour");
    // Matching ignores case and looks inside the text. Both words occur here, and the urgent
    // colour wins, so the order of the checks matters.
    QTest::newRow("urgente before proyecto") << "Proyecto URGENTE" << qint64(1) << "#b43831";
    QTest::newRow("importante") << "Muy importante" << qint64(1) << "#b43831";
    QTest::newRow("idea") << "Ideas sueltas" << qint64(1) << "#c58b27";
    QTest::newRow("proyecto") << "Proyecto" << qint64(2) << "#c58b27";
    // With no known word in the category the id picks the colour. The rows fit the remainder of
    // the id's magnitude by 3: 3 gives 0, 4 gives 1 and 5 gives 2.
    QTest::newRow("general 3") << "General" << qint64(3) << "#72b7d3";
    QTest::newRow("general 4") << "General" << qint64(4) << "#4ca878";
    QTest::newRow("general 5") << "General" << qint64(5) << "#bf9de8";
    // In C++ -5 % 3 is -2, so the sign has to be dealt with before a remainder can serve as an
    // index. The row expects the colour of id 5.
    QTest::newRow("negative id") << "General" << qint64(-5) << "#bf9de8";
    // Queued notes have id 0, so they all share the colour of id 3 when their category has no
    // known word.
    QTest::newRow("pending note") << "General" << qint64(0) << "#72b7d3";
}

void NotesRepositoryTest::noteColors()
{
    QFETCH(QString, category);
    QFETCH(qint64, id);
    QTEST(noteColor(category, id).name(), "colour");
    // QColor::name() leaves the alpha out of its text, so opacity needs a check of its own.
    QCOMPARE(noteColor(category, id).alpha(), 255);
}

void NotesRepositoryTest::loadRows_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QList<qint64>>("ids");
    const Json row1 = {{"id", 1}, {"title", "Uno"}};
    const Json row2 = {{"id", 2}, {"title", "Dos"}};
    // The choice between the two keys depends on whether "items" is there, not on whether it holds
    // rows: an empty list is the answer and "data" is not consulted.
    QTest::newRow("items wins even empty")
        << Json{{"items", Json::array()}, {"data", {row1}}} << QList<qint64>{};
    // A null "items" counts as missing, so the rows come from "data".
    QTest::newRow("null items gives data")
        << Json{{"items", nullptr}, {"data", {row1, row2}}} << QList<qint64>{1, 2};
    // An "items" of the wrong kind still blocks the fall back to "data", and the result is an
    // empty list instead of an error.
    QTest::newRow("items not a list") << Json{{"items", {{"id", 1}}}, {"data", {row1}}} << QList<qint64>{};
    QTest::newRow("data not a list") << Json{{"data", row1}} << QList<qint64>{};
    // The numbers and texts among the rows are skipped, and the order of the answer is kept: 2
    // before 1, with no sorting by id.
    QTest::newRow("non-objects skipped") << Json{{"items", {5, row2, "x", row1}}} << QList<qint64>{2, 1};
}

void NotesRepositoryTest::loadRows()
{
    QFETCH(Json, answer);
    QFETCH(QList<qint64>, ids);
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::json(answer));
    const CachedCollectionLoad<Note> load = syncWait(repository().load(session()));
    QList<qint64> listed;
    for (const Note &note : load.items)
        listed << note.id;
    QCOMPARE(listed, ids);
    // A live answer is not marked as coming from the copy and so has no time of saving.
    QVERIFY(!load.fromCache);
    QVERIFY(!load.savedAt);
}

void NotesRepositoryTest::oddIdsStayInTheCopy()
{
    // Three of the four rows have no usable id: 0, -1 and a text that is no number. They are left
    // out of the notes shown, but the copy must keep the rows as the CRM sent them.
    const Json rows =
        Json::parse(R"([{"id": 0, "title": "cero"}, {"id": -1}, {"id": "x"}, {"id": 3, "title": "tres"}])");
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::json(Json{{"items", rows}}));
    const CachedCollectionLoad<Note> online = syncWait(repository().load(session()));
    QCOMPARE(online.items.size(), std::size_t(1));
    QCOMPARE(online.items[0].title, QStringLiteral("tres"));

    // The new memory cache is empty, so this read has to come from m_storage and proves that the
    // copy was really stored.
    const std::vector<Json> copy =
        syncWait(CachedCollectionStore(m_storage, m_clock, std::make_shared<CollectionMemoryCache>())
                     .read(session(), "notes"));
    QCOMPARE(copy.size(), std::size_t(4));
    QVERIFY(copy[0] == rows[0]);
}

void NotesRepositoryTest::failuresKeepOrSkipTheCopy_data()
{
    QTest::addColumn<int>("status"); // 0: no connection
    // withCopy says whether a copy is written beforehand, and fromCopy whether load() should
    // return a result marked as cached instead of throwing.
    QTest::addColumn<bool>("withCopy");
    QTest::addColumn<bool>("fromCopy");
    // A server that answers, even with an error, is believed: the exception gets through although
    // a copy and a queued note are at hand.
    QTest::newRow("unauthorized is not replaced") << 401 << true << false;
    QTest::newRow("server error is not replaced") << 500 << true << false;
    QTest::newRow("no connection reads the copy") << 0 << true << true;
    // The result counts as cached even with no copy, because the queued note alone can still be
    // listed.
    QTest::newRow("no connection without copy") << 0 << false << true;
}

void NotesRepositoryTest::failuresKeepOrSkipTheCopy()
{
    QFETCH(int, status);
    QFETCH(bool, withCopy);
    QFETCH(bool, fromCopy);
    // Status 0 points the session at an address that refuses connections, so the failure comes
    // from connecting and not from an answer.
    const QString base =
        status == 0 ? FakeCrm::refusedBaseUrl() + QStringLiteral("/t%1").arg(m_counter) : m_base;
    const SessionData s = session(base);
    if (withCopy)
        syncWait(CachedCollectionStore(m_storage, m_clock, m_memory)
                     .write(s, "notes", {Json{{"id", 9}, {"title", "Copia"}}}));
    // Queued in every row, so that the error rows also prove that a waiting note does not hide the
    // failure.
    syncWait(outbox().enqueue(s, Json{{"title", "En cola"}}, "/staff/notes", "mob-q1"));
    // With status 0 this answer is never served, since the session then uses the refusing address.
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::json({{"message", "No"}}, status));

    if (!fromCopy) {
        try {
            syncWait(repository().load(s));
            QFAIL("the failure must propagate");
        } catch (const CrmApiException &e) {
            QCOMPARE(e.statusCode(), std::optional<int>(status));
        }
        return;
    }
    const CachedCollectionLoad<Note> load = syncWait(repository().load(s));
    QVERIFY(load.fromCache);
    QCOMPARE(load.items.front().title, QStringLiteral("En cola"));
    QCOMPARE(load.items.front().id, qint64(0));
    // The queued note comes first and the copied one after it: 1 + 1 = 2 with a copy, 1 without.
    QCOMPARE(load.items.size(), std::size_t(withCopy ? 2 : 1));
    // The time of saving belongs to the copy, so it is missing when only the outbox supplied
    // notes.
    QCOMPARE(load.savedAt.has_value(), withCopy);
}

void NotesRepositoryTest::createOnline()
{
    // The answer lists one assignee although two are sent below, which shows that the returned
    // note is built from the answer and not from the arguments.
    m_fake.on("POST", "/staff/notes",
              FakeResponse::json(Json::parse(R"({"data": {"id": 41, "title": "Hola", "content": "Texto",
                                   "assignees": [{"id": 2, "name": "Luis"}]}})"),
                                 201));
    const Note note = syncWait(repository().create(session(), "Hola", "Texto", {2, 5}, qint64(0), qint64(8)));
    QCOMPARE(note.id, qint64(41));
    QCOMPARE(note.assignees.size(), std::size_t(1));
    QVERIFY(!note.localState);
    const auto sent = m_fake.operationsTo("/staff/notes");
    QCOMPARE(sent.size(), std::size_t(1));
    QStringList keys;
    for (const auto &[key, value] : sent[0].json->items())
        keys << QString::fromStdString(key);
    // The comparison includes the order. It holds because Json iterates its keys as they were
    // inserted; a type that sorts its keys would put assignee_ids first.
    QCOMPARE(keys, (QStringList{"title", "content", "category", "assignee_ids", "prospect_id",
                                "client_operation_id"}));
    // No category was passed to create(), so the body carries the default.
    QVERIFY((*sent[0].json)["category"] == "General");
    QVERIFY((*sent[0].json)["assignee_ids"] == Json::parse("[2, 5]"));
    // The same operation id travels in the header and in the body, so the two can never name
    // different operations.
    QCOMPARE(QString::fromLatin1(sent[0].header("Idempotency-Key")),
             json::textOf(*sent[0].json, "client_operation_id"));
}

void NotesRepositoryTest::createWithoutDataFails()
{
    // The status reports success but "data" is an empty list, so there is no note to return.
    m_fake.on("POST", "/staff/notes", FakeResponse::json(Json{{"data", Json::array()}}, 201));
    try {
        syncWait(repository().create(session(), "Hola", "Texto"));
        QFAIL("a creation without its note must fail");
    } catch (const CrmApiException &e) {
        QCOMPARE(e.kind(), CrmApiErrorKind::invalidResponse);
        QCOMPARE(e.message(), QStringLiteral("El CRM no devolvió la nota creada."));
    }
    // The server did answer, so nothing is queued. Queuing here could make the note a second time
    // on the next sync.
    QVERIFY(syncWait(outbox().list(session())).empty());
}

void NotesRepositoryTest::offlineCreateQueuesUnderItsOwnIdAndReplaysOnce()
{
    // The server hangs up on every attempt: the app cannot tell whether the note was made.
    m_fake.on("POST", "/staff/notes", FakeResponse::close());
    const Note pending = syncWait(repository().create(session(), "Sin red", "Apuntado en la calle", {4, 6}));
    QCOMPARE(pending.id, qint64(0));
    QCOMPARE(pending.category, QStringLiteral("General"));
    // The pending note shows no assignees, yet their ids are not lost: the queued body checked
    // below still holds 4 and 6.
    QVERIFY(pending.assignees.empty());
    QVERIFY(pending.localState && !pending.localState->requiresReview && !pending.localState->lastError);

    const std::vector<PendingMutation> queued = syncWait(outbox().list(session()));
    QCOMPARE(queued.size(), std::size_t(1));
    QVERIFY(queued[0].body["assignee_ids"] == Json::parse("[4, 6]"));
    const auto attempts = m_fake.requestsTo("/staff/notes");
    QVERIFY(!attempts.empty());
    // Every attempt and the queued entry share one key. If an attempt did reach the server before
    // the hang-up, the key lets it recognise the later ones as the same creation.
    for (const RecordedRequest &attempt : attempts)
        QCOMPARE(QString::fromLatin1(attempt.header("Idempotency-Key")), queued[0].operationId);

    // The list shows the pending note first.
    m_fake.on("GET", "/staff/notes?limit=100",
              FakeResponse::json(Json{{"items", {{{"id", 1}, {"title", "Vieja"}}}}}));
    const CachedCollectionLoad<Note> before = syncWait(repository().load(session()));
    QCOMPARE(before.items.size(), std::size_t(2));
    QVERIFY(before.items[0].localState);
    QCOMPARE(before.items[0].title, QStringLiteral("Sin red"));

    // Drops the recorded attempts along with the hang-up, so the count below covers the replay
    // alone.
    m_fake.reset();
    m_fake.on("POST", "/staff/notes",
              FakeResponse::json(Json{{"data", {{"id", 2}, {"title", "Sin red"}}}}, 201));
    // sync() returns how many entries were delivered. The outbox is a new object, so the entry and
    // its key come back from storage.
    QCOMPARE(syncWait(outbox().sync(session())), 1);
    const auto replays = m_fake.requestsTo("/staff/notes");
    QCOMPARE(replays.size(), std::size_t(1));
    QCOMPARE(QString::fromLatin1(replays[0].header("Idempotency-Key")), queued[0].operationId);
    QVERIFY(syncWait(outbox().list(session())).empty());
}

void NotesRepositoryTest::pendingNotesFromTheOutbox()
{
    const SessionData s = session();
    syncWait(outbox().enqueue(s, Json{{"title", "Primera"}, {"content", "a"}}, "/staff/notes", "mob-1"));
    // Near misses: an entry for one note's path and one for tasks. Only a path equal to
    // /staff/notes counts as a new note, so neither may be listed.
    syncWait(outbox().enqueue(s, Json{{"title", "Otra ruta"}}, "/staff/notes/5", "mob-2"));
    syncWait(outbox().enqueue(s, Json{{"title", "Tarea"}}, "/staff/tasks", "mob-3"));
    // Queued bodies go through the same text rules as CRM rows: the missing title gets the default
    // and the number 12 becomes "12".
    syncWait(outbox().enqueue(s, Json{{"content", 12}, {"category", "Idea"}}, "/staff/notes", "mob-4"));
    // The first entry is refused for review on replay; it still lists.
    m_fake.on("POST", "/staff/notes", FakeResponse::json({{"message", "Datos no válidos"}}, 422));
    m_fake.on("POST", "/staff/notes/5", FakeResponse::json({{"message", "Datos no válidos"}}, 422));
    m_fake.on("POST", "/staff/tasks", FakeResponse::json({{"message", "Datos no válidos"}}, 422));
    // The 422 answers do not remove the entries, so they are still there for the list below.
    syncWait(outbox().sync(s));
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::json(Json{{"items", {{{"id", 1}}}}}));

    const std::vector<Note> notes = syncWait(repository().list(s));
    // Two queued notes, in the order they were queued, and then the one from the CRM: 2 + 1 = 3.
    QCOMPARE(notes.size(), std::size_t(3));
    QCOMPARE(notes[0].title, QStringLiteral("Primera"));
    QVERIFY(notes[0].localState && notes[0].localState->requiresReview);
    // The pill shows the local state in place of the category; a note without local state, like
    // the last one here, shows its category.
    QCOMPARE(notes[0].pillText(), QStringLiteral("Revisión necesaria"));
    QCOMPARE(notes[1].title, QStringLiteral("Nota sin título"));
    QCOMPARE(notes[1].content, QStringLiteral("12"));
    QCOMPARE(notes[1].category, QStringLiteral("Idea"));
    QCOMPARE(notes[2].id, qint64(1));
    QCOMPARE(notes[2].pillText(), QStringLiteral("General"));
}

void NotesRepositoryTest::updateSendsOnlyPositiveAssigneeIds()
{
    m_fake.on("PUT", "/staff/notes/5", FakeResponse::json(Json{{"ok", true}}));
    Note note;
    note.id = 5;
    note.title = "Título";
    note.content = "Contenido";
    note.category = "Proyecto";
    // Ids 0 and -2 must not be sent. The other two keep their order, giving [7, 3], and an empty
    // name does not matter because ids alone are sent.
    note.assignees = {{0, "Nadie"}, {7, ""}, {-2, "Otro"}, {3, "Ana"}};
    const Json answer = syncWait(repository().update(session(), note));
    QVERIFY(answer["ok"] == true);
    const auto sent = m_fake.operationsTo("/staff/notes/5");
    QCOMPARE(sent.size(), std::size_t(1));
    QVERIFY((*sent[0].json)["assignee_ids"] == Json::parse("[7, 3]"));
    QVERIFY((*sent[0].json)["category"] == "Proyecto");
    QVERIFY((*sent[0].json)["title"] == "Título");

    m_fake.on("PUT", "/staff/notes/5", FakeResponse::close());
    // Unlike create(), an update that loses its connection throws and leaves the outbox empty, so
    // the caller has to keep the text and tell the user.
    QVERIFY_THROWS_EXCEPTION(CrmApiException, syncWait(repository().update(session(), note)));
    QVERIFY(syncWait(outbox().list(session())).empty());
}

void NotesRepositoryTest::draftsBelongToOneSession()
{
    auto preferences = std::make_shared<MemoryPreferences>();
    const SessionData one = session();
    SessionData other = session();
    // Only the server address differs; user, e-mail and destination stay the same, so the address
    // alone must be enough to separate the drafts.
    other.crmUrl = QStringLiteral("https://otra.example.es");
    const NoteDraftStore store(preferences, one);
    // A new note and each existing one have their own scope, so drafts of different notes do not
    // overwrite one another.
    QCOMPARE(NoteDraftStore::scopeFor(std::nullopt), QStringLiteral("new"));
    QCOMPARE(NoteDraftStore::scopeFor(5), QStringLiteral("edit_5"));

    // Spaces and line breaks at the ends must come back untouched, because the draft is text still
    // being typed.
    syncWait(store.save("edit_5", "  Título  ", "\n línea \n"));
    QCOMPARE(preferences->values.value(NoteDraftStore::titleKey(one, "edit_5")).toString(), "  Título  ");
    QVERIFY(NoteDraftStore::titleKey(one, "edit_5")
                .startsWith("brivanta_note_draft_" + MutationOutbox::sessionIdentity(one) + "_edit_5"));
    QCOMPARE(syncWait(store.load("edit_5")), (NoteDraft{"  Título  ", "\n línea \n"}));
    // Another server's note 5 and the device-wide keys of old are not this draft.
    QCOMPARE(syncWait(NoteDraftStore(preferences, other).load("edit_5")), NoteDraft{});
    preferences->values.insert("brivanta_note_draft_new_title", "Antigua");
    QCOMPARE(syncWait(store.load("new")), NoteDraft{});

    syncWait(store.clear("edit_5"));
    QCOMPARE(syncWait(store.load("edit_5")), NoteDraft{});
    // Clearing removes the keys of its own session and scope, and leaves foreign keys alone.
    QCOMPARE(preferences->values.value("brivanta_note_draft_new_title").toString(), "Antigua");
}

void NotesRepositoryTest::lateDraftWriteDoesNotOutliveClear()
{
    auto preferences = std::make_shared<MemoryPreferences>();
    const NoteDraftStore store(preferences, session());
    // A slow keystroke write, then a quick clear: the clear waits for the write.
    preferences->delay = 80ms;
    // A QCoro task starts running when it is called, so this write is already under way before the
    // delay is changed and the clear begins.
    auto late = store.save("new", "Tecleado", "tarde");
    preferences->delay = 0ms;
    auto cleared = store.clear("new");
    // The clear is awaited first on purpose: it has to wait for the earlier write by itself,
    // without help from the order used here.
    syncWait(std::move(cleared));
    syncWait(std::move(late));
    QCOMPARE(syncWait(store.load("new")), NoteDraft{});
    // Looks at the raw values as well, since load() could return an empty draft while leftover
    // keys remain.
    QVERIFY(preferences->values.isEmpty());
}

void NotesRepositoryTest::keystrokeDraftsReachThePreferencesAtOnce()
{
    auto preferences = std::make_shared<MemoryPreferences>();
    const NoteDraftStore store(preferences, session());
    preferences->delay = 40ms;
    // Every key's texts are the preferences' as soon as it is typed, while the writes before it
    // are still under way: nothing waits here for the app's end to lose.
    std::vector<QCoro::Task<>> saves;
    for (int i = 1; i <= 10; ++i) {
        saves.push_back(store.save("new", "T" + QString::number(i), "C" + QString::number(i)));
        // Checked right after the call, before any wait, so the value must have been set in the
        // part of save() that runs at once.
        QCOMPARE(preferences->values.value(NoteDraftStore::titleKey(session(), "new")).toString(),
                 "T" + QString::number(i));
        QCOMPARE(preferences->values.value(NoteDraftStore::contentKey(session(), "new")).toString(),
                 "C" + QString::number(i));
    }
    // Tasks can only be moved, so each is moved out of the vector; that is why the vector is
    // emptied before it is used again.
    for (QCoro::Task<> &save : saves)
        syncWait(std::move(save));
    // The writes end in the order they were typed: the tenth is what remains.
    QCOMPARE(syncWait(store.load("new")), (NoteDraft{"T10", "C10"}));

    // A key typed after a clear (a second editor of the scope) stays; the keys before it go.
    saves.clear();
    saves.push_back(store.save("new", "Antes", "1"));
    saves.push_back(store.save("new", "Antes", "2"));
    // The position of this call is the point of the case: the two saves before it must vanish and
    // the one after it must survive, although all of them overlap.
    auto cleared = store.clear("new");
    saves.push_back(store.save("new", "Después", "3"));
    syncWait(std::move(cleared));
    for (QCoro::Task<> &save : saves)
        syncWait(std::move(save));
    QCOMPARE(syncWait(store.load("new")), (NoteDraft{"Después", "3"}));
}

// Needs no display: QColor, the one graphical type used, is a plain value. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(NotesRepositoryTest)
#include "notes_repository_test.moc"

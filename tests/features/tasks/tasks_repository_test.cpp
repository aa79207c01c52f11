/*
 * Checks how task JSON is read and labelled, and how the repository loads, creates, edits, moves
 * and completes tasks, against a fake CRM server. Before each run, init() gives the fake a new
 * base path and makes an empty storage and a stopped clock. A test scripts the fake's answers,
 * drives a repository call to its end with syncWait, then looks at the returned value, the
 * recorded requests and sometimes the queue. Repositories, outboxes and cache stores are built on
 * the spot over that one storage and clock, so what one writes the next can read.
 */
#include "core/network/crm_api.h"
#include "core/domain/task.h"
#include "core/domain/tasks_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QTest>

#include <set>

using namespace test_support;
using namespace std::chrono_literals;

// Both types serve as columns of data-driven tests, whose cells pass through Qt's meta-type
// system.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(test_support::FakeResponse)

/// The task model, its labels, and the repository against the fake CRM: the device copy, the
/// pending creations and the wire of every change.
class TasksRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The short limits keep the failure tests quick. The time-out row of fallback_data() holds its
    // answer back 1500 ms, so it depends on these 400 ms values staying well below that.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {400ms, 400ms}, 1ms}); }
    void init();

    void fromJson_data();
    void fromJson();
    void plainDescription_data();
    void plainDescription();
    void labels_data();
    void labels();
    void copyWithKeepsStepUnlessGiven();

    void onlineLoadWritesRowsAsReceived();
    void itemsWinOverData();
    void fallback_data();
    void fallback();
    void fallbackStepsFromCachedNames();
    void noCopyGivesPendingOnly();
    void pendingMergeKeepsOnlyTaskCreations();
    void createBody_data();
    void createBody();
    void createRefusesAnswerWithoutData();
    void offlineCreateQueuesUnderItsOperationId();
    void updateKeepsStepStatusLabelsAndAssignees();
    void moveWithoutDataKeepsStatus();
    void completeSendsNoBody();

private:
    SessionData session() const;
    // Builds a new repository on each call. A test that loads twice, as fallback() does, therefore
    // shows that the device copy outlives the object that wrote it.
    TasksRepository repository() const { return TasksRepository(m_storage, m_clock); }

    FakeCrm m_fake;
    QString m_base;
    // Numbers the base paths /r1, /r2 and so on. Qt Test calls init() before each data row too, so
    // the rows of one test get separate paths.
    int m_counter = 0;
    // Shared with the repositories, outboxes and stores a test makes; init() replaces it, which
    // empties both the device copy and the queue.
    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<FixedClock> m_clock;
};

void TasksRepositoryTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/r%1").arg(++m_counter);
    // The fake is scoped to the same base that session() hands out as crmUrl; the two have to
    // agree.
    m_fake.scopeTo(m_base);
    m_storage = std::make_shared<MemorySecureStorage>();
    // The clock does not advance by itself, so tests can compare stored times with m_clock->now()
    // exactly.
    m_clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::LocalTime));
}

// Apart from constants this depends only on m_base, so repeated calls within a test give equal
// sessions, and a later call finds what an earlier one stored.
SessionData TasksRepositoryTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.capabilities = Json{{"tasks", {{"read", true}}}};
    return s;
}

// The rows tell three cases apart: a missing or null code takes its default, an empty code is
// kept, and a blank title counts as no title.
void TasksRepositoryTest::fromJson_data()
{
    QTest::addColumn<Json>("object");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("priority");
    QTest::newRow("defaults") << Json::object() << qint64(0) << "Tarea sin título" << "por_hacer" << "media";
    QTest::newRow("blank title, empty codes stay")
        << Json{{"id", 4}, {"title", "   "}, {"status", ""}, {"priority", ""}} << qint64(4) << "Tarea sin título"
        << "" << "";
    // A whole number written as text is accepted as an id, and the title is trimmed, unlike the
    // codes.
    QTest::newRow("null codes default")
        << Json{{"id", "7"}, {"title", " Llamar "}, {"status", nullptr}, {"priority", nullptr}} << qint64(7)
        << "Llamar" << "por_hacer" << "media";
    // A JSON real is no id even when it has no fraction: 5.0 gives 0, the value that stands for no
    // usable id.
    QTest::newRow("decimal id") << Json{{"id", 5.0}} << qint64(0) << "Tarea sin título" << "por_hacer" << "media";
    // The status keeps its spaces and capitals here. Folding is left to the label functions, as
    // labels_data() shows.
    QTest::newRow("word id") << Json{{"id", "x"}, {"status", " En_Curso "}} << qint64(0) << "Tarea sin título"
                             << " En_Curso " << "media";
}

void TasksRepositoryTest::fromJson()
{
    QFETCH(Json, object);
    const Task task = Task::fromJson(object);
    QTEST(task.id, "id");
    QTEST(task.title, "title");
    QTEST(task.status, "status");
    QTEST(task.priority, "priority");

    // Mixes good and bad entries in one object, to show that a bad part costs only itself and not
    // the whole task.
    const Task full = Task::fromJson(Json::parse(R"({"id": 3, "due_at": "2026-12-16T10:00:00Z",
        "start_at": "2026-12-15", "created_at": "garbage", "step_id": "2", "step_name": " Hecho ",
        "labels": [{"name": "Web", "color": "#A1B2C3"}, 5, {}],
        "assignees": [{"id": 9, "name": "Ana"}, "x", {"id": "no"}]})"));
    // The trailing Z makes this time UTC, while the bare date below is read as midnight in local
    // time.
    QCOMPARE(full.dueAt, QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));
    QCOMPARE(full.startAt, QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::LocalTime));
    // An unreadable date leaves the field empty; parsing goes on.
    QVERIFY(!full.createdAt);
    QCOMPARE(full.stepId, 2);
    // The step name stays untrimmed in the task; fallbackSteps() trims it when it builds steps.
    QCOMPARE(full.stepName, QStringLiteral(" Hecho "));
    // The 5 is skipped because it is no object, but {} is kept, with the default name and an empty
    // colour.
    QCOMPARE(full.labels, (std::vector<TaskLabel>{{"Web", "#A1B2C3"}, {"Etiqueta", ""}}));
    // The same rule for people: "x" is dropped, while an object with an unreadable id stays as id
    // 0 with the default name.
    QCOMPARE(full.assignees, (std::vector<TaskAssignee>{{9, "Ana"}, {0, "Usuario"}}));
}

void TasksRepositoryTest::plainDescription_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("plain");
    // The markup has no space between "caldera" and the ampersand. The expected one shows that
    // tags leave white space behind, and that runs of it shrink to one space.
    QTest::newRow("tags and entities") << "<p>Revisar&nbsp;<b>caldera</b></p><br>&amp;" << "Revisar caldera &";
    // This fixes the order of decoding: &nbsp; has to be handled before &amp;. The other way
    // round, &amp;nbsp; would become &nbsp; and then a plain space.
    QTest::newRow("escaped nbsp stays") << "a &amp;nbsp; b" << "a &nbsp; b";
    QTest::newRow("other entities stay") << "  x &lt; y\n\n z " << "x &lt; y z";
}

void TasksRepositoryTest::plainDescription()
{
    QFETCH(QString, markup);
    QFETCH(QString, plain);
    QCOMPARE(Task::fromJson(Json{{"description", json::ss(markup)}}).description, plain);
}

// Each code is tried both as a status and as a priority, so a row also shows what one label
// function does with a code meant for the other.
void TasksRepositoryTest::labels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("priority");
    // The done flag overrides the code for the status label. The priority label takes no flag and
    // has no fixed text for this code, so it turns por_hacer into "Por Hacer".
    QTest::newRow("done wins") << "por_hacer" << true << "Completada" << "Por Hacer";
    QTest::newRow("realizada") << " REALIZADA " << false << "Completada" << "Realizada";
    QTest::newRow("in progress") << "in_progress" << false << "En progreso" << "In Progress";
    QTest::newRow("todo") << "Todo" << false << "Por hacer" << "Todo";
    QTest::newRow("review") << "review" << false << "En revisión" << "Review";
    QTest::newRow("pending sync") << "pending_sync" << false << "Pendiente de sincronización" << "Pending Sync";
    // A blank code has a different default in each function.
    QTest::newRow("blank") << "  " << false << "Pendiente" << "Normal";
    QTest::newRow("high") << "HIGH" << false << "High" << "Alta";
    QTest::newRow("media") << "media" << false << "Media" << "Media";
    QTest::newRow("low") << "low" << false << "Low" << "Baja";
    QTest::newRow("normal") << "normal" << false << "Normal" << "Normal";
    // Underscores and spaces both part words, repeated ones count once, and each word gets one
    // capital: three words come out of this code.
    QTest::newRow("humanised") << " muy_URGENTE  ya " << false << "Muy Urgente Ya" << "Muy Urgente Ya";
}

void TasksRepositoryTest::labels()
{
    QFETCH(QString, code);
    QFETCH(bool, done);
    QTEST(taskStatusLabel(code, done), "status");
    QTEST(taskPriorityLabel(code), "priority");
}

void TasksRepositoryTest::copyWithKeepsStepUnlessGiven()
{
    // The capital in "Realizada" does not matter to isDone(); a trailing space does, as the second
    // check shows.
    Task task = Task::fromJson(Json{{"id", 1}, {"status", "Realizada"}, {"step_id", 4}, {"step_name", "Hecho"}});
    QVERIFY(task.isDone());
    QVERIFY(!task.copyWith(QStringLiteral("realizada ")).isDone()); // not trimmed
    // With a status alone, copyWith() carries the step id and name over; a step passed along
    // replaces them.
    const Task moved = task.copyWith(QStringLiteral("en_progreso"));
    QCOMPARE(moved.stepId, 4);
    QCOMPARE(moved.stepName, QStringLiteral("Hecho"));
    QCOMPARE(task.copyWith(QStringLiteral("x"), 6, QStringLiteral("Nuevo")).stepId, 6);
}

void TasksRepositoryTest::onlineLoadWritesRowsAsReceived()
{
    // Of these seven rows only ids 1 and 2 become tasks. Zero, negative, "5.0" and "x" are no
    // usable ids, and the bare 7 is no object.
    const Json rows = Json::parse(R"([{"id": 1, "title": "A"}, {"id": 0}, {"id": -3}, {"id": "5.0"},
        {"id": "x"}, 7, {"id": 2, "title": "B"}])");
    m_fake.on("GET", "/staff/tasks",
              FakeResponse::json({{"items", rows}, {"steps", Json::parse(R"([{"id": 3, "name": "Hecho"},
                  {"id": 0, "name": "Cero"}, "x", {"id": 1}])")}}));
    const TaskWorkspace loaded = syncWait(repository().workspace(session()));
    QCOMPARE(m_fake.requests().front().apiPath, QStringLiteral("/staff/tasks?limit=100"));
    QCOMPARE(loaded.tasks.size(), 2u);
    QCOMPARE(loaded.tasks[1].title, QStringLiteral("B"));
    QVERIFY(!loaded.fromCache);
    QVERIFY(!loaded.cachedAt);
    // Step 0 and the "x" are dropped, and the step without a name gets a default one. The server's
    // order is kept, 3 before 1.
    QCOMPARE(loaded.steps, (std::vector<TaskFlowStep>{{3, "Hecho"}, {1, "Sin etapa"}}));

    // Every object row is kept on the device, the ones the list drops included.
    const std::optional<CachedCollectionSnapshot> copy = syncWait(
        CachedCollectionStore(m_storage, m_clock, std::make_shared<CollectionMemoryCache>()).readSnapshot(session(), "tasks"));
    // The store that read this copy has a new memory cache of its own, so the rows come from
    // m_storage and not from memory.
    QVERIFY(copy);
    // Seven rows less the bare 7. With that one last but one, index 3 is still the row whose id is
    // "5.0".
    QCOMPARE(copy->items.size(), 6u);
    QVERIFY(copy->items[3] == Json({{"id", "5.0"}}));
}

void TasksRepositoryTest::itemsWinOverData()
{
    // The two answers are served in turn, one per load. In the first, items is an object rather
    // than a list; in the second it is null.
    m_fake.on("GET", "/staff/tasks",
              std::vector<FakeResponse>{FakeResponse::json({{"items", {{"id", 1}}}, {"data", Json::array({{{"id", 2}}})}}),
                                        FakeResponse::json({{"items", nullptr}, {"data", Json::array({{{"id", 2}}})}})});
    // A present items decides even when it holds no list: no tasks come out, and data is not
    // consulted. Only the null in the second answer lets data through.
    QVERIFY(syncWait(repository().workspace(session())).tasks.empty());
    const TaskWorkspace fromData = syncWait(repository().workspace(session()));
    QCOMPARE(fromData.tasks.size(), 1u);
    QCOMPARE(fromData.tasks[0].id, 2);
}

// The device copy stands in when no answer arrives, through a closed connection or a time-out.
// Once the server has answered, with an error status or an unreadable body, the load throws,
// although a copy exists.
void TasksRepositoryTest::fallback_data()
{
    QTest::addColumn<FakeResponse>("failure");
    QTest::addColumn<bool>("fromCache");
    QTest::newRow("no connection") << FakeResponse::close() << true;
    QTest::newRow("time-out") << FakeResponse::json({{"items", Json::array()}}).afterHeaders(1500ms) << true;
    QTest::newRow("401") << FakeResponse::json({{"message", "Sesión caducada"}}, 401) << false;
    QTest::newRow("500") << FakeResponse::json({{"message", "Error"}}, 500) << false;
    QTest::newRow("invalid answer") << FakeResponse::raw(200, "application/json", "{nope") << false;
}

void TasksRepositoryTest::fallback()
{
    QFETCH(FakeResponse, failure);
    QFETCH(bool, fromCache);
    m_fake.on("GET", "/staff/tasks", FakeResponse::json({{"items", Json::parse(R"([{"id": 4, "step_name": "Hecho"}])")}}));
    // This first load succeeds and writes the device copy that the second load may fall back on;
    // the route is then scripted anew with the failure.
    syncWait(repository().workspace(session()));
    m_fake.on("GET", "/staff/tasks", failure);
    if (!fromCache) {
        QVERIFY_THROWS_EXCEPTION(CrmApiException, syncWait(repository().workspace(session()), 20s));
        return;
    }
    const TaskWorkspace loaded = syncWait(repository().workspace(session()), 20s);
    QVERIFY(loaded.fromCache);
    // The copy was written under the same stopped clock, so its time equals the present one.
    QCOMPARE(loaded.cachedAt, m_clock->now());
    QCOMPARE(loaded.tasks.size(), 1u);
    // The answer listed no steps, so one is built from the task's step name. Its negative id
    // cannot be mistaken for a server step, since loaded steps have positive ids.
    QCOMPARE(loaded.steps, (std::vector<TaskFlowStep>{{-1, "Hecho"}}));
}

void TasksRepositoryTest::fallbackStepsFromCachedNames()
{
    std::vector<Task> tasks;
    const char *const names[] = {" Revisión ", "", "Revisión", "Hecho", nullptr};
    for (const char *name : names) {
        Task task;
        if (name)
            task.stepName = QString::fromUtf8(name);
        tasks.push_back(task);
    }
    // Names are trimmed, blank and absent ones skipped, and repeats joined. The ids count distinct
    // names downwards, so "Hecho", the fourth task's, gets -2 and not -4.
    QCOMPARE(TasksRepository::fallbackSteps(tasks),
             (std::vector<TaskFlowStep>{{-1, QStringLiteral("Revisión")}, {-2, QStringLiteral("Hecho")}}));
}

void TasksRepositoryTest::noCopyGivesPendingOnly()
{
    // Works on the same storage as the repository, which is how the repository comes to see the
    // queued creation.
    const MutationOutbox outbox(m_storage, m_clock);
    syncWait(outbox.enqueue(session(), Json{{"title", " Sin conexión "}}, "/staff/tasks", "mob-1"));
    m_fake.on("GET", "/staff/tasks", FakeResponse::close());
    const TaskWorkspace loaded = syncWait(repository().workspace(session()));
    QVERIFY(loaded.fromCache);
    // Nothing was ever loaded, so there is no copy and no time for it. An empty cachedAt next to a
    // true fromCache means just that.
    QVERIFY(!loaded.cachedAt);
    QVERIFY(loaded.steps.empty());
    QCOMPARE(loaded.tasks.size(), 1u);
    // The queued title is shown as it was stored, spaces included, whereas fromJson() trims a
    // title from the server.
    QCOMPARE(loaded.tasks[0].title, QStringLiteral(" Sin conexión "));
    QCOMPARE(loaded.tasks[0].priority, QStringLiteral("media"));
    QCOMPARE(loaded.tasks[0].status, QStringLiteral("pendiente_sincronizacion"));
    QVERIFY(loaded.tasks[0].isPending());
}

void TasksRepositoryTest::pendingMergeKeepsOnlyTaskCreations()
{
    const MutationOutbox outbox(m_storage, m_clock);
    // Of the four queued entries, mob-1 and mob-4 count as task creations. The route must match
    // exactly: the trailing slash of mob-2 is enough to leave it out.
    syncWait(outbox.enqueue(session(), Json{{"title", "Primera"}, {"priority", "alta"}}, "/staff/tasks", "mob-1"));
    syncWait(outbox.enqueue(session(), Json{{"title", "Barra"}}, "/staff/tasks/", "mob-2"));
    syncWait(outbox.enqueue(session(), Json{{"title", "Nota"}}, "/staff/notes", "mob-3"));
    syncWait(outbox.enqueue(session(), Json{{"description", "d"}}, "/staff/tasks", "mob-4"));
    m_fake.on("GET", "/staff/tasks", FakeResponse::json({{"items", Json::array({{{"id", 8}}})}}));
    const TaskWorkspace loaded = syncWait(repository().workspace(session()));
    QCOMPARE(loaded.tasks.size(), 3u);
    // Pending tasks stand before the server's, in the order they were queued.
    QCOMPARE(loaded.tasks[0].title, QStringLiteral("Primera"));
    QCOMPARE(loaded.tasks[0].priority, QStringLiteral("alta"));
    // An entry queued without a title gets the same default text as a server task.
    QCOMPARE(loaded.tasks[1].title, QStringLiteral("Tarea sin título"));
    QCOMPARE(loaded.tasks[1].description, QStringLiteral("d"));
    QCOMPARE(loaded.tasks[2].id, 8);
    // The local state carries the time of queueing, taken from the clock given to the outbox.
    QCOMPARE(loaded.tasks[0].localState->createdAt, m_clock->now());
}

// The tail holds the keys a row adds to the common body. A client id of 0 is treated as none and
// sends no key.
void TasksRepositoryTest::createBody_data()
{
    QTest::addColumn<std::optional<qint64>>("clientId");
    QTest::addColumn<std::optional<qint64>>("prospectId");
    QTest::addColumn<Json>("tail");
    QTest::newRow("none") << std::optional<qint64>() << std::optional<qint64>() << Json::object();
    QTest::newRow("client 0") << std::optional<qint64>(0) << std::optional<qint64>() << Json::object();
    QTest::newRow("both") << std::optional<qint64>(5) << std::optional<qint64>(6)
                          << Json{{"client_id", 5}, {"prospect_id", 6}};
}

void TasksRepositoryTest::createBody()
{
    QFETCH(std::optional<qint64>, clientId);
    QFETCH(std::optional<qint64>, prospectId);
    QFETCH(Json, tail);
    m_fake.on("POST", "/staff/tasks", FakeResponse::json({{"data", {{"id", 31}, {"title", "Nueva"}}}}, 201));
    TaskDraft draft{QStringLiteral("Nueva"), QStringLiteral("Texto"), QStringLiteral("alta"),
                    QDateTime(QDate(2026, 12, 17), QTime(0, 0), Qt::LocalTime),
                    QDateTime(QDate(2026, 12, 18), QTime(9, 30), Qt::UTC), {3, 1}};
    const Task created = syncWait(repository().create(session(), draft, clientId, prospectId));
    QCOMPARE(created.id, 31);
    const RecordedRequest sent = m_fake.requestsTo("/staff/tasks").front();
    // The start is local and goes out without a zone, the due time is UTC and ends in Z; both
    // carry milliseconds.
    Json expected = {{"title", "Nueva"},
                     {"description", "Texto"},
                     {"priority", "alta"},
                     {"start_at", "2026-12-17T00:00:00.000"},
                     {"due_at", "2026-12-18T09:30:00.000Z"},
                     {"assignee_ids", {3, 1}}};
    for (auto it = tail.begin(); it != tail.end(); ++it)
        expected[it.key()] = it.value();
    // The repository makes the key itself, so it cannot be known beforehand. Taking it from the
    // header also proves that header and body carry the same one.
    expected["client_operation_id"] = json::ss(QString::fromUtf8(sent.header("Idempotency-Key")));
    QVERIFY2(*sent.json == expected, sent.body.constData());
}

void TasksRepositoryTest::createRefusesAnswerWithoutData()
{
    // An empty list in place of the task object: the status says created, but there is nothing to
    // build a task from.
    m_fake.on("POST", "/staff/tasks", FakeResponse::json({{"data", Json::array()}}, 201));
    try {
        syncWait(repository().create(session(), TaskDraft{QStringLiteral("A"), {}, QStringLiteral("media"), {}, {}, {}}));
        QFAIL("no failure");
    } catch (const CrmApiException &failure) {
        QCOMPARE(failure.kind(), CrmApiErrorKind::invalidResponse);
        QCOMPARE(failure.message(), QStringLiteral("El CRM no devolvió la tarea creada."));
    }
    // The server did answer, so the creation must not be queued; a later sync would send it a
    // second time.
    QVERIFY(syncWait(MutationOutbox(m_storage, m_clock).list(session())).empty());
}

void TasksRepositoryTest::offlineCreateQueuesUnderItsOperationId()
{
    m_fake.on("POST", "/staff/tasks", FakeResponse::close());
    const Task pending =
        syncWait(repository().create(session(), TaskDraft{QStringLiteral("Llamar"), {}, QStringLiteral("baja"), {}, {}, {}}));
    QVERIFY(pending.isPending());
    // The id stays 0 until the server gives one; pending tasks are known by their local state.
    QCOMPARE(pending.id, 0);
    QCOMPARE(pending.title, QStringLiteral("Llamar"));

    const std::vector<RecordedRequest> attempts = m_fake.requestsTo("/staff/tasks");
    QVERIFY(!attempts.empty());
    const QByteArray key = attempts.front().header("Idempotency-Key");
    QVERIFY(key.startsWith("mob-"));
    // The client may try more than once, and each try must repeat the key, or the server could not
    // tell a retry from a new task.
    for (const RecordedRequest &attempt : attempts)
        QCOMPARE(attempt.header("Idempotency-Key"), key);
    const MutationOutbox outbox(m_storage, m_clock);
    const std::vector<PendingMutation> queued = syncWait(outbox.list(session()));
    QCOMPARE(queued.size(), 1u);
    QCOMPARE(queued[0].operationId, QString::fromUtf8(key));
    QCOMPARE(queued[0].route, QStringLiteral("/staff/tasks"));

    // The replay goes under the same key, so a server that did commit the first try sees a
    // repeat; the fake makes a task once per key.
    std::set<QByteArray> created;
    // The handler holds a reference to the local set, so it may run only while this test does. It
    // replaces the closing answer set above.
    m_fake.onHandler("POST", "/staff/tasks", [&](const RecordedRequest &request) {
        created.insert(request.header("Idempotency-Key"));
        return FakeResponse::json({{"data", {{"id", 50}}}}, 201);
    });
    // sync() returns how many entries it sent; the one that went through then leaves the queue.
    QCOMPARE(syncWait(outbox.sync(session())), 1);
    QCOMPARE(created, std::set<QByteArray>{key});
    QVERIFY(syncWait(outbox.list(session())).empty());
}

void TasksRepositoryTest::updateKeepsStepStatusLabelsAndAssignees()
{
    // The answer differs from the task on purpose in status, step and labels, to show which side
    // wins for each field.
    m_fake.on("PUT", "/staff/tasks/7",
              FakeResponse::json({{"data", {{"id", 7}, {"title", "Servidor"}, {"status", "x"}, {"step_id", 1},
                                            {"labels", Json::array()}, {"due_at", "2026-12-20"}}}}));
    const Task before = Task::fromJson(Json::parse(R"({"id": 7, "title": "Antes", "status": "en_progreso",
        "step_id": 3, "step_name": "Revisión", "labels": [{"name": "Web", "color": "fff000"}],
        "assignees": [{"id": 2, "name": "Ana"}]})"));
    const Task after = syncWait(repository().update(
        session(), before, TaskDraft{QStringLiteral("Editada"), {}, QStringLiteral("alta"), {}, {}, {2}}));
    // The title and due date come from the server, even over the draft's "Editada". Status, step,
    // labels and assignees stay as they were before the edit.
    QCOMPARE(after.title, QStringLiteral("Servidor"));
    QCOMPARE(after.status, QStringLiteral("en_progreso"));
    QCOMPARE(after.stepId, 3);
    QCOMPARE(after.stepName, QStringLiteral("Revisión"));
    QCOMPARE(after.labels, before.labels);
    QCOMPARE(after.assignees, before.assignees);
    QCOMPARE(after.dueAt, QDateTime(QDate(2026, 12, 20), QTime(0, 0), Qt::LocalTime));
    const Json sent = *m_fake.requestsTo("/staff/tasks/7").front().json;
    QVERIFY(!sent.contains("client_id"));
    // The body keeps the order in which it was built: sorted by name, start_at would come before
    // title.
    QCOMPARE(QString::fromStdString(sent.begin().key()), QStringLiteral("title"));
    // A date the draft leaves unset is sent as an empty text, not left out.
    QVERIFY(sent["start_at"] == "");
}

void TasksRepositoryTest::moveWithoutDataKeepsStatus()
{
    // The first answer has no data at all; the second has data whose step_id cannot be read.
    m_fake.on("PATCH", "/staff/tasks/7/step",
              std::vector<FakeResponse>{FakeResponse::json({{"ok", true}}),
                                        FakeResponse::json({{"data", {{"status", "realizada"}, {"step_id", "x"},
                                                                      {"step_name", "Cerrada"}}}})});
    const Task task = Task::fromJson(Json{{"id", 7}, {"status", "por_hacer"}, {"step_id", 1}});
    const Task moved = syncWait(repository().moveToStep(session(), task, {4, QStringLiteral("Hecho")}));
    QCOMPARE(moved.status, QStringLiteral("por_hacer"));
    // With nothing to read back, the step asked for is taken as reached and the status is left
    // alone.
    QCOMPARE(moved.stepId, 4);
    QCOMPARE(moved.stepName, QStringLiteral("Hecho"));
    QVERIFY(m_fake.requestsTo("/staff/tasks/7/step").front().json->at("step_id") == 4);
    // Starts again from the original task, so nothing from the first move can show in this result.
    const Task again = syncWait(repository().moveToStep(session(), task, {4, QStringLiteral("Hecho")}));
    QCOMPARE(again.status, QStringLiteral("realizada"));
    // The fallback works field by field: status and name come from the answer, and only the
    // unreadable id falls back to the requested 4.
    QCOMPARE(again.stepId, 4);
    QCOMPARE(again.stepName, QStringLiteral("Cerrada"));
}

void TasksRepositoryTest::completeSendsNoBody()
{
    m_fake.on("POST", "/staff/tasks/7/complete", FakeResponse::json({{"message", "ok"}}));
    syncWait(repository().complete(session(), Task::fromJson(Json{{"id", 7}})));
    const RecordedRequest sent = m_fake.requestsTo("/staff/tasks/7/complete").front();
    QVERIFY(sent.body.isEmpty());
    // Even without a body the request carries an operation key, in the header alone.
    QVERIFY(sent.header("Idempotency-Key").startsWith("mob-"));
}

// Runs without a GUI application. The class is declared in this source file, so its moc output has
// to be included below.
QTEST_GUILESS_MAIN(TasksRepositoryTest)
#include "tasks_repository_test.moc"

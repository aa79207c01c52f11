/*
 * Drives the tasks section through its public model classes, with FakeCrm answering the HTTP calls
 * and TestAppContext supplying clock, storage, preferences, navigator, sheets and messenger. A
 * typical test scripts the answers, opens a tab through openTab(), acts on it, then checks the
 * models, the message shown and the requests the fake recorded. Answers for the first load have to
 * be scripted before openTab(), because opening the tab starts that load. Coroutine-like calls are
 * either awaited with syncWait() or kept in a variable while the test operates the sheet or dialog
 * they wait for. The pure rules for tones, label colours and plan figures are checked from data
 * tables without a tab.
 */
#include "core/network/crm_api.h"
#include "core/presentation/date_picker_model.h"
#include "features/tasks/task_sheets.h"
#include "features/tasks/task_visuals.h"
#include "features/tasks/tasks_routes.h"
#include "features/tasks/tasks_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace task_visuals;
using namespace std::chrono_literals;

// Lets Json travel as a test data column; plan_data() declares one and plan() fetches it.
Q_DECLARE_METATYPE(Json)

namespace {

// Writes no zone offset, so the text stands for local time, like the test clock. With an offset or
// a UTC mark, due days could shift with the zone of the machine running the tests.
QString localText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

/// The tasks section, its sheets and its kanban and plan rules, against the fake CRM.
class TasksTabTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once for the whole class: the transport is set through a static call, so it serves each
    // test that follows, and init() only has to reset the answers.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {400ms, 400ms}, 1ms}); }
    void init();
    void cleanup();

    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row, with init() and cleanup() around each row.
    void dueTones_data();
    void dueTones();
    void labelColours_data();
    void labelColours();
    void filtersAndCounts();
    void prioritySortKeepsRanks();
    void plan_data();
    void plan();
    void emptyFilterTitle();
    void failedLoadShowsRetryAlone();
    void doubleTapCompletesOnce();
    void failedCompletionShowsMessage();
    void viewSettings_data();
    void viewSettings();
    void settingsAreWrittenOnChange();
    void offlineCreationComesFirstAndIsInert();
    void kanbanAcceptsAndMoves();
    void dropNamesItsColumnAcrossReorder();
    void cachedColumnsGatherByNameAndTakeNoDrop();
    void failedMoveLeavesTheCard();
    void createSheetValidatesAndBinds();
    void editSheetKeepsStepAndStartsFromTask();
    void duePickerOpensAtStart();
    void detailSheetActionsAndDoubleComplete();
    void changesDuringReloadWaitForIt();
    void sheetCompletesAfterTheSectionWent();
    void registered();

private:
    SessionData session() const;
    TasksTab *openTab(bool canComplete = true, bool canCreate = true);
    QDateTime at(int days, int hour = 10) const;
    void serve(const Json &items, const Json &steps = Json::array());

    // One fake serves the whole run, as its transport is installed only once. What a test scripts
    // or records has to be cleared in init().
    FakeCrm m_fake;
    QString m_base;
    // Never reset, so each run of init() gets a new number and with it a base address of its own.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // Owned here because the section context takes only a raw pointer to it.
    std::unique_ptr<SectionLink> m_link;
};

// Gives each test, and each data row, a base address of its own: /s1, then /s2 and so on. The
// clock starts at 16 December 2026, 09:00 local time, the day that at() and the expected texts
// count from, so these dates have to change together.
void TasksTabTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/s%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>(QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::LocalTime));
}

// The order matters: the app context goes first because the tab on its navigator was given a raw
// pointer to the link. Leaving it to the destructor would reverse this, since m_link is declared
// last and members are destroyed in reverse order.
void TasksTabTest::cleanup()
{
    m_app.reset();
    m_link.reset();
}

// Builds equal values on each call within a test, so a settings key or outbox entry the test makes
// itself belongs to the same user and server as the tab's. It reads m_base, so init() must have
// run.
SessionData TasksTabTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.capabilities = Json{{"tasks", {{"read", true}}}};
    return s;
}

// Counts whole days from the date set in init(); negative values lie in the past. For example,
// at(-1) is 15 December at 10:00 and at(0, 15) is the 16th at 15:00, six hours after the test
// clock.
QDateTime TasksTabTest::at(int days, int hour) const
{
    return QDateTime(QDate(2026, 12, 16).addDays(days), QTime(hour, 0), Qt::LocalTime);
}

// Calling it again replaces the earlier answer, which is how tests change what the next reload
// finds. Without steps the board has no columns of its own to show, a case
// cachedColumnsGatherByNameAndTakeNoDrop() relies on.
void TasksTabTest::serve(const Json &items, const Json &steps)
{
    m_fake.on("GET", "/staff/tasks", FakeResponse::json({{"items", items}, {"steps", steps}}));
}

// Builds the section as the shell would, passing both permissions as link arguments, and returns
// once the first load has settled. The link is stored in the fixture before the tab is made, since
// the tab's context points to it.
TasksTab *TasksTabTest::openTab(bool canComplete, bool canCreate)
{
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("canCreate"), canCreate}, {QStringLiteral("canComplete"), canComplete}},
        std::nullopt, nullptr);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("tasks");
    section.screen = QStringLiteral("TasksTab");
    section.link = m_link.get();
    auto *tab = new TasksTab(m_app->context, section);
    m_app->navigator->replaceAll({TasksTab::pageSource(), tab});
    // Waiting is only right while something still runs. If the load had already settled, the
    // signal would not come again and the wait would last its full ten seconds.
    if (tab->screenTasks()->busy()) {
        QSignalSpy settled(tab->screenTasks(), &ScreenTasks::settled);
        settled.wait(10000);
    }
    return tab;
}

// The rows sit on both sides of each change of wording. Three days ahead still reads as a count of
// days in blue, while four days ahead becomes the date itself, 16 + 4 = 20/12, in green.
void TasksTabTest::dueTones_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("yesterday") << -1 << "Vencida" << "#b43831";
    QTest::newRow("today") << 0 << "Vence hoy" << "#c58b27";
    QTest::newRow("tomorrow") << 1 << "Mañana" << "#72b7d3";
    QTest::newRow("2 days") << 2 << "En 2 días" << "#72b7d3";
    QTest::newRow("3 days") << 3 << "En 3 días" << "#72b7d3";
    QTest::newRow("4 days") << 4 << "20/12" << "#4ca878";
}

void TasksTabTest::dueTones()
{
    QFETCH(int, days);
    const QDate today(2026, 12, 16);
    const Tone tone = dueTone(today.addDays(days), today);
    QTEST(tone.text, "text");
    QTEST(tone.color.name(), "colour");
}

// Only six hex digits count, with blanks trimmed and the # optional; anything else gets the
// fallback blue #72b7d3. The three and eight digit rows matter because QColor itself would accept
// both forms, so handing the text straight to it would let them through.
void TasksTabTest::labelColours_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with #") << "#A1B2C3" << "#a1b2c3";
    QTest::newRow("without #, blanks") << " a1b2c3 " << "#a1b2c3";
    QTest::newRow("three digits") << "#abc" << "#72b7d3";
    QTest::newRow("eight digits") << "#a1b2c3d4" << "#72b7d3";
    QTest::newRow("not hex") << "#ggg000" << "#72b7d3";
}

void TasksTabTest::labelColours()
{
    QFETCH(QString, color);
    QTEST(labelColor(color).name(), "shown");
}

// Covers the counts, the order and the effect of a completion in one list. "Pendientes 5" is the
// four open tasks 2 to 5 plus the queued creation. "Hoy 1" is task 2 alone, because task 1 is also
// due today but already done, and "Vencidas 1" is task 3.
void TasksTabTest::filtersAndCounts()
{
    serve(Json::array({
        {{"id", 1}, {"title", "Hoy hecha"}, {"status", "realizada"}, {"due_at", json::ss(localText(at(0)))}},
        {{"id", 2}, {"title", "Hoy"}, {"due_at", json::ss(localText(at(0, 15)))}},
        {{"id", 3}, {"title", "Ayer"}, {"due_at", json::ss(localText(at(-1)))}},
        {{"id", 4}, {"title", "Sin fecha"}},
        {{"id", 5}, {"title", "Mañana"}, {"due_at", json::ss(localText(at(1)))}},
    }));
    // Queued through a separate outbox on the same storage, before the tab opens, so the first
    // load already finds it. It must use the same session, or it would belong to another user.
    syncWait(MutationOutbox(m_app->storage, m_app->clock).enqueue(session(), Json{{"title", "Pendiente"}}, "/staff/tasks", "mob-9"));
    TasksTab *tab = openTab();
    QVERIFY(tab->snapshot().showsContent());
    // Reads the options anew on each call, so the same lambda shows the counts before and after
    // the completion.
    const auto label = [&](int i) { return tab->filterOptions()[i].value<ChoiceOption>().label; };
    QCOMPARE(label(0), QStringLiteral("Pendientes 5"));
    QCOMPARE(label(1), QStringLiteral("Hoy 1"));
    QCOMPARE(label(2), QStringLiteral("Vencidas 1"));
    QCOMPARE(label(3), QStringLiteral("Completadas 1"));
    // Due date first, undated (the pending creation included) last, in workspace order.
    QStringList titles;
    for (const Task &task : tab->visible())
        titles << task.title;
    QCOMPARE(titles, (QStringList{"Ayer", "Hoy", "Mañana", "Pendiente", "Sin fecha"}));

    // Completing under "Pendientes" takes the task out at once and moves the counts.
    m_fake.on("POST", "/staff/tasks/2/complete", FakeResponse::json({{"message", "ok"}}));
    const std::size_t loads = m_fake.requestsTo("/staff/tasks").size();
    // Index 1 is "Hoy", task 2, in the order just checked, which matches the path scripted above.
    QVERIFY(syncWait(tab->complete(tab->visible()[1])));
    QCOMPARE(tab->visible().size(), 4u);
    QCOMPARE(label(0), QStringLiteral("Pendientes 4"));
    QCOMPARE(label(3), QStringLiteral("Completadas 2"));
    // Background work has to end before requests are counted; otherwise a reload that started late
    // would go unnoticed.
    QTRY_COMPARE(tab->screenTasks()->running(), 0);
    QCOMPARE(m_fake.requestsTo("/staff/tasks").size(), loads); // no reload
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Tarea completada: Hoy"));
    QCOMPARE(m_app->messenger->backgroundColor().name(), QStringLiteral("#4ca878"));
}

// Priorities are compared trimmed and without regard to case, and English words share the Spanish
// ranks, so " HIGH " equals "alta". Within a rank dated tasks come first, which puts "HIGH" ahead
// of the undated "alta". "normal" ranks below "media": in a shared rank its due date of today
// would put it ahead of the undated "media".
void TasksTabTest::prioritySortKeepsRanks()
{
    serve(Json::array({
        {{"id", 1}, {"title", "baja"}, {"priority", "baja"}, {"due_at", json::ss(localText(at(1)))}},
        {{"id", 2}, {"title", "alta sin fecha"}, {"priority", "alta"}},
        {{"id", 3}, {"title", "HIGH"}, {"priority", " HIGH "}, {"due_at", json::ss(localText(at(5)))}},
        {{"id", 4}, {"title", "normal"}, {"priority", "normal"}, {"due_at", json::ss(localText(at(0)))}},
        {{"id", 5}, {"title", "media"}, {"priority", "medium"}},
    }));
    TasksTab *tab = openTab();
    tab->setSort(QStringLiteral("priority"));
    QStringList titles;
    for (const Task &task : tab->visible())
        titles << task.title;
    QCOMPARE(titles, (QStringList{"HIGH", "alta sin fecha", "media", "normal", "baja"}));
}

// Progress is the time since the start divided by the time from start to due, held between 0 and
// 1. The times are built around the same moment that plan() uses as now, so the two have to stay
// equal.
void TasksTabTest::plan_data()
{
    QTest::addColumn<Json>("task");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("text");
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 0), Qt::LocalTime);
    const auto t = [](const QDateTime &v) { return json::ss(localText(v)); };
    // Started 30 minutes ago and due in 10, so 30 / (30 + 10) = 0.75.
    QTest::newRow("75 % amber") << Json{{"id", 1}, {"start_at", t(now.addSecs(-30 * 60))}, {"due_at", t(now.addSecs(10 * 60))}}
                                << 0.75 << "#c58b27" << "75% del tiempo transcurrido · vence 16/12";
    // Without a start the creation time is used: 3 days elapsed out of a span of 2 gives 1.5,
    // which is capped at 1.
    QTest::newRow("overdue red") << Json{{"id", 2}, {"created_at", t(now.addDays(-3))}, {"due_at", t(now.addDays(-1))}}
                                 << 1.0 << "#b43831" << "100% del tiempo transcurrido · vence 15/12";
    // A span that ends before it starts has no meaningful share, so progress stays 0 and the
    // colour stays blue, even though the due date has passed.
    QTest::newRow("due before start blue")
        << Json{{"id", 3}, {"start_at", t(now.addDays(-1))}, {"due_at", t(now.addDays(-2))}} << 0.0 << "#72b7d3"
        << "0% del tiempo transcurrido · vence 14/12";
    QTest::newRow("no due") << Json{{"id", 4}, {"start_at", t(now.addDays(-1))}} << 0.0 << "#72b7d3"
                            << "Sin vencimiento definido";
    // 60 of 480 seconds is 0.125, or 12.5 %. The text rounds the half up to 13 while the progress
    // value itself stays unrounded.
    QTest::newRow("half rounds up") << Json{{"id", 5}, {"start_at", t(now.addSecs(-60))}, {"due_at", t(now.addSecs(7 * 60))}}
                                    << 0.125 << "#72b7d3" << "13% del tiempo transcurrido · vence 16/12";
}

void TasksTabTest::plan()
{
    QFETCH(Json, task);
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 0), Qt::LocalTime);
    const PlanFigures figures = planFigures(Task::fromJson(task), now);
    QFETCH(double, progress);
    QCOMPARE(figures.progress, progress);
    QTEST(figures.color.name(), "colour");
    QTEST(figures.text, "text");

    // Does not depend on the row. A queued creation marked with true here shows red and asks for
    // review although its progress is 0, so its colour does not come from elapsed time.
    Task pending = Task::pending("x", {}, "media", {now, std::nullopt, true});
    const PlanFigures held = planFigures(pending, now);
    QCOMPARE(held.progress, 0.0);
    QCOMPARE(held.color.name(), QStringLiteral("#b43831"));
    QCOMPARE(held.pill, QStringLiteral("Revisión necesaria"));
}

// The default filter has a title of its own for an empty list; "today" falls back to the general
// one. The list itself is empty in both cases, so only the filter makes the difference.
void TasksTabTest::emptyFilterTitle()
{
    serve(Json::array());
    TasksTab *tab = openTab();
    QVERIFY(tab->empty());
    QCOMPARE(tab->emptyTitle(), QStringLiteral("No hay tareas pendientes"));
    tab->setFilter(QStringLiteral("today"));
    QCOMPARE(tab->emptyTitle(), QStringLiteral("No hay tareas en este filtro"));
}

// With nothing cached, a failed load leaves the error state, and failureText stays empty even
// though the server sent a message. A later successful reload has to replace the error with
// content.
void TasksTabTest::failedLoadShowsRetryAlone()
{
    m_fake.on("GET", "/staff/tasks", FakeResponse::json({{"message", "Error interno"}}, 500));
    TasksTab *tab = openTab();
    QVERIFY(tab->snapshot().showsError());
    QVERIFY(tab->snapshot().failureText.isEmpty());
    serve(Json::array({{{"id", 1}}}));
    syncWait(tab->reload());
    QVERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->visible().size(), 1u);
}

void TasksTabTest::doubleTapCompletesOnce()
{
    serve(Json::array({{{"id", 7}, {"title", "Llamar"}}}));
    // The delay keeps the first request open while the second tap arrives.
    m_fake.on("POST", "/staff/tasks/7/complete", FakeResponse::json({{"message", "ok"}}).afterHeaders(100ms));
    TasksTab *tab = openTab();
    tab->completeAt(0);
    // The row is marked before the answer comes, without the event loop running. The mark has to
    // be set this early for a tap that follows at once to be ignored.
    QVERIFY(tab->tasks()->rowAt(0).completing);
    tab->completeAt(0);
    QSignalSpy settled(tab->screenTasks(), &ScreenTasks::settled);
    QVERIFY(settled.wait(5000));
    QCOMPARE(m_fake.operationsTo("/staff/tasks/7/complete").size(), 1u);
    QVERIFY(tab->visible().empty());
}

// A refused completion returns false, shows the server's own message and leaves the task in the
// list. The completing mark must be cleared again, or the row would look busy for good.
void TasksTabTest::failedCompletionShowsMessage()
{
    serve(Json::array({{{"id", 7}, {"title", "Llamar"}}}));
    m_fake.on("POST", "/staff/tasks/7/complete", FakeResponse::json({{"message", "No permitido"}}, 403));
    TasksTab *tab = openTab();
    QVERIFY(!syncWait(tab->complete(tab->visible()[0])));
    QCOMPARE(m_app->messenger->text(), QStringLiteral("No permitido"));
    QCOMPARE(tab->visible().size(), 1u);
    QVERIFY(!tab->tasks()->rowAt(0).completing);
}

// The filter is read first, and an unknown one ends the reading: with "mine" the valid "priority"
// is dropped too and both defaults apply. An unknown sort costs only itself, so "today" survives
// next to the default "dueDate".
void TasksTabTest::viewSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sort");
    QTest::newRow("filter only") << R"({"filter":"overdue"})" << "overdue" << "dueDate";
    QTest::newRow("both") << R"({"filter":"completed","sort":"priority"})" << "completed" << "priority";
    QTest::newRow("unknown filter stops") << R"({"filter":"mine","sort":"priority"})" << "pending" << "dueDate";
    QTest::newRow("unknown sort") << R"({"filter":"today","sort":"title"})" << "today" << "dueDate";
    QTest::newRow("not json") << "filter=today" << "pending" << "dueDate";
    QTest::newRow("not an object") << R"(["today"])" << "pending" << "dueDate";
}

void TasksTabTest::viewSettings()
{
    QFETCH(QString, stored);
    serve(Json::array());
    // Must be stored before the tab opens, as the test makes no further call that would read it.
    m_app->preferences->values.insert(TasksTab::settingsKey(session()), stored);
    TasksTab *tab = openTab();
    QTEST(tab->filter(), "filter");
    QTEST(tab->sort(), "sort");
    QCOMPARE(tab->view(), QStringLiteral("list"));
}

void TasksTabTest::settingsAreWrittenOnChange()
{
    serve(Json::array());
    TasksTab *tab = openTab();
    const QString key = TasksTab::settingsKey(session());
    QVERIFY(key.startsWith(QStringLiteral("tasks_view_v1_")));
    // The prefix "tasks_view_v1_" is 14 characters long; the rest is the outbox's identity text
    // for server and e-mail, so each user on each server has separate settings.
    QCOMPARE(key.mid(14), MutationOutbox::identityText({m_base, QStringLiteral("ana@acme.es")}));
    QVERIFY(!key.contains(QLatin1Char('=')));
    tab->setView(QStringLiteral("kanban"));
    QVERIFY(!m_app->preferences->values.contains(key)); // the view is never stored
    tab->setFilter(QStringLiteral("overdue"));
    tab->setSort(QStringLiteral("priority"));
    // Polled because the write may finish after the setters return. The stored value is compared
    // as text, so both the order of the keys and the absence of blanks count.
    QTRY_COMPARE(m_app->preferences->values.value(key).toString(),
                 QStringLiteral(R"({"filter":"overdue","sort":"priority"})"));
}

// A creation that cannot reach the server still counts as saved: the sheet closes and the task
// appears as a queued row at the top, which can be neither completed nor dragged.
void TasksTabTest::offlineCreationComesFirstAndIsInert()
{
    serve(Json::array({{{"id", 1}, {"title", "Existente"}}}));
    TasksTab *tab = openTab();
    // Scripted after the first load, so only the creation meets the closed connection.
    m_fake.on("POST", "/staff/tasks", FakeResponse::close());
    // Finishes only when the sheet closes, so it is kept here and awaited after the sheet has been
    // filled in and saved. Awaiting it at once would block the test.
    auto creation = tab->create();
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    auto *sheet = qobject_cast<TaskCreateSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("  Sin red  "));
    syncWait(sheet->save());
    syncWait(std::move(creation));
    QCOMPARE(m_app->sheets->depth(), 0);
    QCOMPARE(tab->visible().size(), 2u);
    const TaskRow first = tab->tasks()->rowAt(0);
    QCOMPARE(first.task->title, QStringLiteral("Sin red"));
    QCOMPARE(first.statusLabel, QStringLiteral("Pendiente de envío"));
    QCOMPARE(first.statusColor.name(), QStringLiteral("#c58b27"));
    QVERIFY(!first.completable);
    QVERIFY(!first.draggable);
    tab->completeAt(0);
    // Nothing may have been started: the queued task does not exist on the server yet, so there is
    // nothing there to complete.
    QCOMPARE(tab->screenTasks()->running(), 0);

    const std::vector<PendingMutation> queued = syncWait(MutationOutbox(m_app->storage, m_app->clock).list(session()));
    QCOMPARE(queued.size(), 1u);
    // The queued entry keeps the key of the attempt that failed. If that attempt did reach the
    // server, sending it again with the same key lets the server recognise it instead of creating
    // a second task.
    QCOMPARE(queued[0].operationId.toUtf8(), m_fake.requestsTo("/staff/tasks").back().header("Idempotency-Key"));
}

void TasksTabTest::kanbanAcceptsAndMoves()
{
    serve(Json::array({{{"id", 1}, {"title", "En A"}, {"step_id", 10}, {"step_name", "A"}},
                       {{"id", 2}, {"title", "Sin etapa"}}}),
          Json::array({{{"id", 10}, {"name", "A"}}, {{"id", 11}, {"name", "B"}}}));
    TasksTab *tab = openTab();
    QCOMPARE(tab->columns()->rowCount(), 2);
    // "Sin etapa" has no step, so neither column counts it.
    QCOMPARE(tab->columns()->rowAt(0).count, 1);
    QCOMPARE(tab->columns()->rowAt(1).count, 0);
    // Drops name the column by its step's id and the task by its id, both as text.
    QVERIFY(!tab->accepts(QStringLiteral("10"), QStringLiteral("1"))); // its own column
    QVERIFY(tab->accepts(QStringLiteral("11"), QStringLiteral("1")));
    QVERIFY(tab->accepts(QStringLiteral("10"), QStringLiteral("2"))); // no step differs from every column
    QVERIFY(!tab->accepts(QStringLiteral("11"), QStringLiteral("3"))); // no such task
    QVERIFY(!tab->accepts(QStringLiteral("12"), QStringLiteral("1"))); // no such column
    // The drop on the card's own column must send nothing, so the total number of requests is
    // compared before and after.
    const std::size_t asked = m_fake.requests().size();
    tab->dropOn(QStringLiteral("10"), QStringLiteral("1"));
    QTRY_COMPARE(tab->screenTasks()->running(), 0);
    QCOMPARE(m_fake.requests().size(), asked);

    // The answer carries only a status. The new step name therefore has to come from the column
    // passed to move().
    m_fake.on("PATCH", "/staff/tasks/1/step", FakeResponse::json({{"data", {{"status", "en_progreso"}}}}));
    syncWait(tab->move(tab->visible()[0], {11, QStringLiteral("B")}));
    QCOMPARE(tab->columns()->rowAt(0).count, 0);
    QCOMPARE(tab->columns()->rowAt(1).count, 1);
    QCOMPARE(tab->workspace()->tasks[0].stepName, QStringLiteral("B"));

    // The fake still serves task 1 in step 10, so column 11 would accept it if completing were
    // allowed. The refusal comes from the missing permission alone.
    TasksTab *readOnly = openTab(false);
    QVERIFY(!readOnly->accepts(QStringLiteral("11"), QStringLiteral("1")));
    QVERIFY(!readOnly->tasks()->rowAt(0).draggable);
}

void TasksTabTest::dropNamesItsColumnAcrossReorder()
{
    const Json tasks = Json::array({{{"id", 1}, {"title", "En A"}, {"step_id", 10}, {"step_name", "A"}}});
    serve(tasks, Json::array({{{"id", 10}, {"name", "A"}}, {{"id", 11}, {"name", "B"}}, {{"id", 12}, {"name", "C"}}}));
    TasksTab *tab = openTab();
    // What the board holds for the column under the card, read as the page reads it.
    const QModelIndex second = tab->columns()->index(1);
    const QString held = tab->columns()->data(second, KanbanColumnListModel::StepIdRole).toString();
    const QString task = tab->tasks()->data(tab->tasks()->index(0), TaskListModel::TaskIdRole).toString();
    QCOMPARE(held, QStringLiteral("11"));
    QCOMPARE(task, QStringLiteral("1"));

    // A reload while the card is held puts "C" second.
    serve(tasks, Json::array({{{"id", 10}, {"name", "A"}}, {{"id", 12}, {"name", "C"}}, {{"id", 11}, {"name", "B"}}}));
    syncWait(tab->reload());
    QCOMPARE(tab->columns()->rowAt(1).step.name, QStringLiteral("C"));
    m_fake.on("PATCH", "/staff/tasks/1/step", FakeResponse::json({{"data", {{"status", "en_progreso"}}}}));
    QVERIFY(tab->accepts(held, task));
    tab->dropOn(held, task);
    QTRY_COMPARE(m_fake.operationsTo("/staff/tasks/1/step").size(), 1u);
    // After the reload "C" with id 12 sits in row 1, where "B" was. A drop remembered by row would
    // send 12; the id held since before the reload sends 11.
    QVERIFY(m_fake.operationsTo("/staff/tasks/1/step").front().json->at("step_id") == 11);
}

// Shows the two boards possible without steps from the server. A fresh answer with no steps gives
// a single column with id 0, while a list from the cache gets columns made from the step names in
// its tasks.
void TasksTabTest::cachedColumnsGatherByNameAndTakeNoDrop()
{
    serve(Json::array({{{"id", 1}, {"step_id", 10}, {"step_name", " A "}},
                       {{"id", 2}, {"step_id", 11}, {"step_name", "B"}}}));
    TasksTab *tab = openTab();
    QCOMPARE(tab->columns()->rowAt(0).step.id, 0); // no steps: one column for everything
    QCOMPARE(tab->columns()->rowAt(0).count, 2);
    m_fake.on("PATCH", "/staff/tasks/1/step", FakeResponse::json({{"data", Json::object()}}));
    // Column 0 is a valid target, and its id is sent as it is.
    syncWait(tab->move(tab->visible()[0], {0, QStringLiteral("Sin etapa")}));
    QVERIFY(m_fake.requestsTo("/staff/tasks/1/step").front().json->at("step_id") == 0);

    // The first load succeeded, so a closed connection now falls back to the cached list instead
    // of an error.
    m_fake.on("GET", "/staff/tasks", FakeResponse::close());
    syncWait(tab->reload());
    QVERIFY(tab->fromCache());
    QCOMPARE(tab->columns()->rowCount(), 2);
    // The name " A " is trimmed before grouping. The column gets the made-up id -1, which cannot
    // be mistaken for a positive step id from the CRM.
    QCOMPARE(tab->columns()->rowAt(0).step, (TaskFlowStep{-1, QStringLiteral("A")}));
    QCOMPARE(tab->columns()->rowAt(0).count, 1);
    QCOMPARE(tab->columns()->rowAt(1).count, 1);
    QVERIFY(!tab->accepts(QStringLiteral("-2"), QString::number(tab->visible()[0].id)));
}

// Unlike a creation, a move that cannot reach the server does not show as if it had happened: a
// message appears and the card is still counted in column A.
void TasksTabTest::failedMoveLeavesTheCard()
{
    serve(Json::array({{{"id", 1}, {"step_id", 10}}}), Json::array({{{"id", 10}, {"name", "A"}}, {{"id", 11}, {"name", "B"}}}));
    TasksTab *tab = openTab();
    m_fake.on("PATCH", "/staff/tasks/1/step", FakeResponse::close());
    syncWait(tab->move(tab->visible()[0], {11, QStringLiteral("B")}));
    QVERIFY(!m_app->messenger->text().isEmpty());
    QCOMPARE(tab->columns()->rowAt(0).count, 1);
}

void TasksTabTest::createSheetValidatesAndBinds()
{
    // Client 42 is sent, but a prospect id of 0 counts as none, so the request must leave
    // prospect_id out rather than send a zero.
    TaskCreateSheet sheet(m_app->context, session(), 42, 0);
    QCOMPARE(sheet.heading(), QStringLiteral("Nueva tarea"));
    QCOMPARE(sheet.priorityField()->value(), QStringLiteral("media"));
    sheet.titleField()->setText(QStringLiteral("   "));
    syncWait(sheet.save());
    QCOMPARE(sheet.titleField()->errorText(), QStringLiteral("El título es obligatorio."));
    // A title of blanks is empty once trimmed and is stopped in the sheet, before any request.
    QVERIFY(m_fake.requestsTo("/staff/tasks").empty());

    m_fake.on("POST", "/staff/tasks", FakeResponse::json({{"message", "Datos no válidos"}}, 422));
    sheet.titleField()->setText(QStringLiteral(" Visita "));
    sheet.descriptionField()->setText(QStringLiteral(" Llevar catálogo "));
    syncWait(sheet.save());
    QCOMPARE(sheet.errorText(), QStringLiteral("Datos no válidos"));
    // After a refusal the sheet has to leave its saving state, or the user could not correct the
    // data and try again.
    QVERIFY(!sheet.saving());
    const Json sent = *m_fake.requestsTo("/staff/tasks").front().json;
    QVERIFY(sent["title"] == "Visita");
    QVERIFY(sent["description"] == "Llevar catálogo");
    QVERIFY(sent["client_id"] == 42);
    QVERIFY(!sent.contains("prospect_id"));
}

void TasksTabTest::editSheetKeepsStepAndStartsFromTask()
{
    // The first assignee has id 0 and is dropped, so both the selection and the request hold only
    // 4.
    const Task task = Task::fromJson(Json::parse(R"({"id": 5, "title": "Revisar", "priority": "alta",
        "status": "en_progreso", "step_id": 3, "step_name": "Revisión",
        "assignees": [{"id": 0, "name": "Sin id"}, {"id": 4, "name": "Ana"}]})"));
    // The answer holds just an id and a title. The status and step expected further down can
    // therefore only come from the task being edited.
    m_fake.on("PUT", "/staff/tasks/5", FakeResponse::json({{"data", {{"id", 5}, {"title", "Revisado"}}}}));
    auto *sheet = new TaskCreateSheet(m_app->context, session(), 9, std::nullopt, task);
    // Shown before saving, because the saved task is delivered as the result of this call. The
    // client id 9 given to the sheet must not reach the request, as an edit does not send it.
    auto shown = m_app->sheets->show<Task>({TaskCreateSheet::source(), sheet});
    QCOMPARE(sheet->heading(), QStringLiteral("Editar tarea"));
    QCOMPARE(sheet->saveLabel(), QStringLiteral("Guardar cambios"));
    QCOMPARE(sheet->priorityField()->value(), QStringLiteral("alta"));
    QCOMPARE(sheet->selectedIds(), QList<qint64>{4});
    syncWait(sheet->save());
    const std::optional<Task> saved = syncWait(std::move(shown));
    QVERIFY(saved);
    QCOMPARE(saved->title, QStringLiteral("Revisado"));
    QCOMPARE(saved->status, QStringLiteral("en_progreso"));
    QCOMPARE(saved->stepId, 3);
    const Json sent = *m_fake.requestsTo("/staff/tasks/5").front().json;
    QVERIFY(!sent.contains("client_id"));
    QVERIFY(sent["assignee_ids"] == Json::array({4}));
    QVERIFY(sent["priority"] == "alta");
}

// The due date picker opens at the chosen start day, or at today while there is none. Choosing a
// start moves only where the picker opens: the due field still shows its placeholder.
void TasksTabTest::duePickerOpensAtStart()
{
    TaskCreateSheet sheet(m_app->context, session());
    QCOMPARE(sheet.duePickerDay(), QDate(2026, 12, 16));
    // Kept unfinished while the test works the dialog; it completes once the picker is confirmed.
    auto picking = sheet.pickStartDay();
    QTRY_COMPARE(m_app->dialogs->depth(), 1);
    auto *picker = qobject_cast<DatePickerModel *>(m_app->dialogs->topModel());
    QVERIFY(picker);
    picker->selectDay(20);
    picker->confirm();
    syncWait(std::move(picking));
    QCOMPARE(sheet.startText(), QStringLiteral("20/12/2026"));
    QCOMPARE(sheet.duePickerDay(), QDate(2026, 12, 20));
    QCOMPARE(sheet.dueText(), QStringLiteral("Vencimiento"));
}

// The actions need an open task that the server already has, together with the permission to
// complete; each of the three refusals breaks one of these conditions. The second half completes a
// task through the sheet that the tab opens.
void TasksTabTest::detailSheetActionsAndDoubleComplete()
{
    const Task open = Task::fromJson(Json{{"id", 7}, {"title", "Llamar"}, {"step_name", "  "}});
    const Task done = Task::fromJson(Json{{"id", 8}, {"status", "realizada"}});
    const Task pending = Task::pending("P", {}, "media", {m_app->clock->now()});
    QVERIFY(TaskDetailSheet(m_app->context, session(), open, true, {}).showsActions());
    QVERIFY(!TaskDetailSheet(m_app->context, session(), open, false, {}).showsActions());
    QVERIFY(!TaskDetailSheet(m_app->context, session(), done, true, {}).showsActions());
    QVERIFY(!TaskDetailSheet(m_app->context, session(), pending, true, {}).showsActions());

    const QVariantList rows = TaskDetailSheet(m_app->context, session(), open, true, {}).infoRows();
    QCOMPARE(rows[2].toMap().value("value").toString(), QStringLiteral("Sin fecha disponible"));
    // The step name is only blanks, which counts as no step at all.
    QCOMPARE(rows[3].toMap().value("value").toString(), QStringLiteral("Sin etapa asignada"));

    serve(Json::array({{{"id", 7}, {"title", "Llamar"}}}));
    m_fake.on("POST", "/staff/tasks/7/complete", FakeResponse::json({{"message", "ok"}}).afterHeaders(100ms));
    TasksTab *tab = openTab();
    // A completion from the sheet ends with a reload, whereas one from the list, in
    // filtersAndCounts(), must not cause any.
    const std::size_t loads = m_fake.requestsTo("/staff/tasks").size();
    auto opening = tab->open(tab->visible()[0]);
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    auto *detail = qobject_cast<TaskDetailSheet *>(m_app->sheets->topModel());
    QVERIFY(detail);
    detail->complete();
    // Arrives while the first request is held back for 100 ms, so it must be ignored.
    detail->complete();
    QVERIFY(detail->busy());
    syncWait(std::move(opening));
    QCOMPARE(m_fake.operationsTo("/staff/tasks/7/complete").size(), 1u);
    QCOMPARE(m_app->sheets->depth(), 0);
    QVERIFY(m_fake.requestsTo("/staff/tasks").size() > loads); // reloaded after the change
}

// A change made while a reload runs must not be lost when the older answer arrives. The change is
// held until the reload has settled and is then applied on top of its result.
void TasksTabTest::changesDuringReloadWaitForIt()
{
    serve(Json::array({{{"id", 7}, {"title", "Llamar"}}}));
    TasksTab *tab = openTab();
    const std::size_t loads = m_fake.requestsTo("/staff/tasks").size();
    // The reload still shows task 7 open: the server answered before it completed it.
    m_fake.on("GET", "/staff/tasks",
              FakeResponse::json({{"items", Json::array({{{"id", 7}, {"title", "Llamar"}}, {{"id", 8}, {"title", "Nueva del CRM"}}})}})
                  .afterHeaders(250ms));
    // 50 ms against 250 ms for the reload: the completion is answered first, while the list is
    // still on its way.
    m_fake.on("POST", "/staff/tasks/7/complete", FakeResponse::json({{"message", "ok"}}).afterHeaders(50ms));
    tab->retry();
    QVERIFY(tab->snapshot().waiting);
    auto completion = tab->complete(tab->workspace()->tasks[0]);
    QTRY_COMPARE(m_fake.operationsTo("/staff/tasks/7/complete").size(), 1u);
    QVERIFY(syncWait(std::move(completion)));
    // Checked directly after the completion returned, without more waiting, which shows that
    // complete() itself waits for the reload to end.
    QVERIFY(!tab->snapshot().waiting);
    // The reload's answer, with the completion on top of it, and no second reload.
    QCOMPARE(tab->workspace()->tasks.size(), 2u);
    QVERIFY(tab->workspace()->tasks[0].isDone());
    QCOMPARE(tab->visible().size(), 1u);
    QCOMPARE(tab->visible()[0].id, 8);
    QVERIFY(!tab->tasks()->rowAt(0).completing);
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Tarea completada: Llamar"));
    // The one extra request is the retry() above.
    QCOMPARE(m_fake.requestsTo("/staff/tasks").size(), loads + 1);

    // A task created while a reload runs goes in front of the reload's answer.
    m_fake.on("GET", "/staff/tasks",
              FakeResponse::json({{"items", Json::array({{{"id", 9}, {"title", "Otra del CRM"}}})}}).afterHeaders(250ms));
    m_fake.on("POST", "/staff/tasks", FakeResponse::json({{"data", {{"id", 10}, {"title", "Creada"}}}}, 201));
    auto creation = tab->create();
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    auto *sheet = qobject_cast<TaskCreateSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    // Started once the sheet is open and before saving, so the creation is answered while the slow
    // list request still runs. The expected result is 10 then 9; tasks 7 and 8 go because the
    // reload replaces the whole list.
    tab->retry();
    sheet->titleField()->setText(QStringLiteral("Creada"));
    syncWait(sheet->save());
    syncWait(std::move(creation));
    QVERIFY(!tab->snapshot().waiting);
    QCOMPARE(tab->workspace()->tasks.size(), 2u);
    QCOMPARE(tab->workspace()->tasks[0].id, 10);
    QCOMPARE(tab->workspace()->tasks[1].id, 9);
}

// An open sheet does not depend on the tab that opened it. It must still send its completion and
// close after that tab has been deleted.
void TasksTabTest::sheetCompletesAfterTheSectionWent()
{
    serve(Json::array({{{"id", 7}, {"title", "Llamar"}}}));
    m_fake.on("POST", "/staff/tasks/7/complete", FakeResponse::json({{"message", "ok"}}));
    // QPointer turns null when the tab is destroyed, so no dangling pointer stays behind after the
    // delete.
    QPointer<TasksTab> tab = openTab();
    // The result is dropped on purpose: the call goes on waiting for the sheet after the tab has
    // gone, so what follows in it must not touch the tab.
    static_cast<void>(tab->open(tab->visible()[0]));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    auto *detail = qobject_cast<TaskDetailSheet *>(m_app->sheets->topModel());
    QVERIFY(detail);
    // The shell rebuilds the section (an outbox replay) while the sheet stays open.
    delete tab.data();
    detail->complete();
    QTRY_COMPARE(m_fake.operationsTo("/staff/tasks/7/complete").size(), 1u);
    QTRY_COMPARE(m_app->sheets->depth(), 0);
}

// The screen is looked up by the same name that openTab() puts into the section. The route for the
// create sheet has to return a request whose source and model belong together.
void TasksTabTest::registered()
{
    installTasksRoutes(m_app->context);
    QVERIFY(m_app->context.routes.sectionScreen(QStringLiteral("TasksTab")));
    QVERIFY(m_app->context.routes.taskCreateSheet);
    const ModalRequest request = m_app->context.routes.taskCreateSheet(session(), 3, std::nullopt);
    QCOMPARE(request.source, TaskCreateSheet::source());
    QVERIFY(qobject_cast<TaskCreateSheet *>(request.model));
    // The request is never shown, so no sheet host takes over the model and the test has to delete
    // it.
    delete request.model;
}

// The Q_OBJECT class is defined in this source file, so the .moc include below has to supply its
// meta-object code; without it the program does not link.
QTEST_MAIN(TasksTabTest)
#include "tasks_tab_test.moc"

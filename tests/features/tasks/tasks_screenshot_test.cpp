/*
 * Opens the tasks tab in a window over a fake CRM, plays mouse, wheel and key input on it, and
 * saves pictures of its states in light and dark. init() scripts the same six tasks, three steps
 * and two members for each run. A test then calls openTab() for the model and show() for the
 * window; the finders read m_window, so they work only after show(). Checks look both at what is
 * drawn and at which requests reached the fake, and cleanup() fails a test that left QML warnings.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/tasks/task_sheets.h"
#include "features/tasks/tasks_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQmlEngine>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Plugins linked statically have to be named in the program; otherwise the linker may leave them
// out and the QML imports would not be found.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_TasksPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Counts from 16 December 2026, the day init() stops the clock at, so the pictures do not change
// with the real date. day(-1) is 18:00 on the 15th. The text has no zone and is read as local
// time.
QString day(int days, int hour = 18)
{
    return QDateTime(QDate(2026, 12, 16).addDays(days), QTime(hour, 0), Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

Json sampleTasks()
{
    // Builds one row as the server would send it. A step of 0 gives a null step_id, and no due day
    // gives null dates. The start lies two days before the due day or before today, whichever is
    // earlier: due -1 starts on day -3, due 9 on day -2, so a dated task has already begun.
    const auto task = [](int id, const char *title, const char *priority, int step, std::optional<int> due,
                         const char *status, Json labels, Json assignees) {
        return Json{{"id", id},
                    {"title", title},
                    {"priority", priority},
                    {"status", status},
                    {"step_id", step > 0 ? Json(step) : Json()},
                    {"step_name", step == 1 ? "Por hacer" : step == 2 ? "En curso" : step == 3 ? "Revisión" : ""},
                    {"start_at", due ? Json(json::ss(day(std::min(*due, 0) - 2, 9))) : Json()},
                    {"due_at", due ? Json(json::ss(day(*due))) : Json()},
                    {"created_at", json::ss(day(-7, 8))},
                    {"labels", labels},
                    {"assignees", assignees}};
    };
    const Json ana = Json::array({{{"id", 1}, {"name", "Ana Martín"}}});
    const Json luis = Json::array({{{"id", 2}, {"name", "Luis Romero"}}, {{"id", 3}, {"name", "Carmen Vidal"}}});
    // The dates cover overdue, due today, later and none; the colours come with and without the
    // hash sign and in the short form. Tests rely on the order and the titles: task 6 is tasks[5]
    // and its title is the default of showKanban(). No row is done, so six count as pending.
    return Json::array({
        task(1, "Llamar a Talleres Soria por la impresora", "alta", 2, -1, "en_progreso",
             Json::array({{{"name", "Soporte"}, {"color", "#B43831"}}}), ana),
        task(2, "Preparar la visita a Ferretería López", "media", 1, 0, "por_hacer",
             Json::array({{{"name", "Comercial"}, {"color", "4CA878"}}, {{"name", "Ruta"}, {"color", "#abc"}}}), luis),
        task(3, "Actualizar el catálogo de primavera", "baja", 1, 1, "por_hacer", Json::array(), Json::array()),
        task(4, "Revisar el contrato de mantenimiento", "media", 3, 3, "review",
             Json::array({{{"name", "Legal"}, {"color", "#1F6FEB"}}}), ana),
        task(5, "Auditoría de accesos del portal", "alta", 3, 9, "review", Json::array(), luis),
        task(6, "Ordenar el almacén", "baja", 1, std::nullopt, "por_hacer", Json::array(), Json::array()),
    });
}

// Ids and names must match those written into the sample rows. In the board these are columns 0, 1
// and 2, so a column index is one less than its step id.
const Json steps = Json::parse(R"([{"id": 1, "name": "Por hacer"}, {"id": 2, "name": "En curso"},
    {"id": 3, "name": "Revisión"}])");

} // namespace

/// The tasks section drawn under a display server: the list, the kanban with a card held, the
/// plan, both sheets and the device copy; the kanban's drag and drop played with the mouse.
class TasksScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void list_data();
    void list();
    void kanbanDragAndDrop_data();
    void kanbanDragAndDrop();
    void dropOnOwnColumnSendsNothing();
    void noDragWithoutRight();
    void dragCarriesItsTaskWhileCardsMove();
    void dropCarriesAnIdPastDoublePrecision();
    void kanbanPulledReloads_data();
    void kanbanPulledReloads();
    void kanbanWheelScrollsSideways_data();
    void kanbanWheelScrollsSideways();
    void createHiddenWhileReloading();
    void planAndSheets();
    void offlineShowsNotice();
    void offlineCreationShowsAtOnce();
    // Qt Test finds the rows of a test by its name with _data added, so tests that share the light
    // and dark rows each need a forwarder.
    void sortMenu_data() { list_data(); }
    void sortMenu();
    void tabReachesCardsAndEnterOpens_data() { list_data(); }
    void tabReachesCardsAndEnterOpens();

private:
    TasksTab *openTab(bool canComplete = true);
    bool show(TasksTab *tab);
    // Gives null when the page has not made the item yet, which is why waits test the pointer
    // before its properties.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // In scene coordinates, which the mouse calls take as window positions. The point is worked
    // out once, so it goes stale if the item moves.
    QPoint centreOf(QQuickItem *it) const { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }
    QQuickItem *cardTitled(const QString &name, const QString &title) const;
    /// Switches `tab` to the kanban and waits until its card titled `title` can be pressed.
    [[nodiscard]] UiStep showKanban(TasksTab *tab, const QString &title = QStringLiteral("Ordenar el almacén"));
    /// The kanban card titled `title`.
    QQuickItem *kanbanCard(const QString &title = QStringLiteral("Ordenar el almacén")) const
    {
        return cardTitled(QStringLiteral("kanbanCard"), title);
    }
    /// Presses at `at` and moves the held mouse `count` times by `step`; where it ends.
    QPoint pressAndMove(QPoint at, QPoint step, int count);
    /// Moves the held mouse from `at` sideways to `x` of the window, as a hand does; where it ends.
    QPoint moveAcross(QPoint at, int x);
    /// After a release: a few frames drawn and the board's work done, so that a move it sent
    /// would have reached the server.
    [[nodiscard]] bool settledAfterDrop(TasksTab *tab);
    /// The indexes of the kanban columns drawn tinted.
    QList<int> tintedColumns() const;
    [[nodiscard]] bool shot(const QString &name, bool dark);

    FakeCrm m_fake;
    // The application-wide appearance object points at this member from initTestCase() to
    // cleanupTestCase().
    FakeSystemTheme m_system{false};
    // Declared before m_window, so that when the members are destroyed in reverse the window goes
    // first.
    QQmlEngine m_engine;
    std::unique_ptr<TestAppContext> m_app;
    // The tab's section holds a bare pointer to this link, so it has to outlive the tab.
    std::unique_ptr<SectionLink> m_link;
    std::unique_ptr<QQuickWindow> m_window;
    QString m_base;
    int m_counter = 0;
};

void TasksScreenshotTest::initTestCase()
{
    prepareToolkit(m_engine);
    // From here the tests switch between light and dark through m_system, whatever the desktop is
    // set to.
    AppAppearance::instance().setSystemTheme(&m_system);
    // Short limits, so that the offline tests do not have to sit through long network waits.
    CrmApi::configure({FakeCrm::transport(), {400ms, 400ms}, 1ms});
    // Collects from here on; init() clears the list, so a warning is charged to the test that
    // caused it.
    collectQmlWarnings();
}

void TasksScreenshotTest::init()
{
    clearQmlWarnings();
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/k%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    // The same day that day() counts from; change one and the overdue and due-today samples shift.
    m_app = std::make_unique<TestAppContext>(QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::LocalTime));
    // Scripted before a tab is opened, because opening loads the tasks. A test that needs other
    // rows scripts the route again before openTab().
    m_fake.on("GET", "/staff/tasks", FakeResponse::json({{"items", sampleTasks()}, {"steps", steps}}));
    m_fake.on("GET", "/staff/members", FakeResponse::json({{"data", Json::parse(R"([{"id": 1, "name": "Ana Martín"},
        {"id": 2, "name": "Luis Romero"}])")}}));
}

void TasksScreenshotTest::cleanup()
{
    // The order matters: the window draws from models held by the app context, and the tab in that
    // context points at the link. Each goes before what it depends on.
    m_window.reset();
    m_app.reset();
    m_link.reset();
    m_system.setDark(false);
    // Checked last, so warnings raised while the page was being taken down count as well.
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

void TasksScreenshotTest::cleanupTestCase()
{
    // The appearance object outlives this test object, so it must let go of m_system here.
    AppAppearance::instance().setSystemTheme(nullptr);
}

// Makes the tab and puts it in the navigator as the sole page. Without canComplete the cards of
// the board cannot be dragged, which noDragWithoutRight() uses. Tests use the returned pointer but
// do not delete it.
TasksTab *TasksScreenshotTest::openTab(bool canComplete)
{
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("canCreate"), true}, {QStringLiteral("canComplete"), canComplete}},
        std::nullopt, nullptr);
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = m_base;
    section.session.email = QStringLiteral("ana@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.key = QStringLiteral("tasks");
    section.screen = QStringLiteral("TasksTab");
    section.link = m_link.get();
    auto *tab = new TasksTab(m_app->context, section);
    m_app->navigator->replaceAll({TasksTab::pageSource(), tab});
    return tab;
}

// Hands the page the sheet, dialog and message hosts of the app context, so what they show is
// drawn in this window and item() can find it. Returns false when no window came up, which lets
// the test stop there.
bool TasksScreenshotTest::show(TasksTab *tab)
{
    m_window = createPageWindow(m_engine, screenHostsQml(), TasksTab::pageSource(), tab,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    return m_window != nullptr;
}

// Walks the items depth first from the window's root and returns the first visible match, or null.
// Kanban, list and plan cards have different object names, so the name picks the view and the
// title picks the card.
QQuickItem *TasksScreenshotTest::cardTitled(const QString &name, const QString &title) const
{
    // Held in a std::function because the lambda has to call itself.
    std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *at) -> QQuickItem * {
        if (at->objectName() == name && at->isVisible()) {
            const QVariant row = at->property("row");
            QObject *object = row.value<QObject *>();
            // List and plan cards read a row object; kanban cards take their texts one by one.
            const QString shown = object ? object->property("title").toString() : at->property("title").toString();
            if (shown == title)
                return at;
        }
        for (QQuickItem *child : at->childItems()) {
            if (QQuickItem *found = walk(child))
                return found;
        }
        return nullptr;
    };
    return walk(m_window->contentItem());
}

UiStep TasksScreenshotTest::showKanban(TasksTab *tab, const QString &title)
{
    tab->setView(QStringLiteral("kanban"));
    // The card is looked up by a function and not passed as a pointer, since it may not exist yet
    // when the view has just been switched. The title is captured by value because the step is
    // handed back to the caller.
    return waitReady(m_window.get(), [this, title] { return kanbanCard(title); }, title);
}

// Leaves the button held, so the caller has to release it at the returned point. Six steps of (10,
// 4) end 60 px to the right and 24 px down.
QPoint TasksScreenshotTest::pressAndMove(QPoint at, QPoint step, int count)
{
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at);
    for (int i = 0; i < count; ++i) {
        at += step;
        QTest::mouseMove(m_window.get(), at);
        // Lets the event loop run between moves, so the page sees a series of small movements and
        // not one jump.
        QTest::qWait(16);
    }
    return at;
}

QPoint TasksScreenshotTest::moveAcross(QPoint at, int x)
{
    while (at.x() != x) {
        // Steps of at most 20 px, the last one cut short to land exactly on x, which ends the
        // loop: 100 to 150 goes by way of 120 and 140.
        at.setX(at.x() < x ? std::min(x, at.x() + 20) : std::max(x, at.x() - 20));
        QTest::mouseMove(m_window.get(), at);
        QTest::qWait(16);
    }
    return at;
}

bool TasksScreenshotTest::settledAfterDrop(TasksTab *tab)
{
    // The frames come first. Asked straight after the release, busy() could still be false because
    // the move had not yet begun, and a request sent in error would be missed.
    return waitFrames(m_window.get(), 10) && QTest::qWaitFor([tab] { return !tab->screenTasks()->busy(); });
}

QList<int> TasksScreenshotTest::tintedColumns() const
{
    QList<int> tinted;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
        if (at->objectName() == QLatin1String("kanbanColumn")) {
            QQuickItem *tint = findItem(at, QStringLiteral("columnTint"));
            // A column counts as tinted as soon as its tint is not fully transparent, so a fade
            // still running counts too; callers wait with QTRY_COMPARE.
            if (tint && tint->property("color").value<QColor>().alpha() > 0)
                tinted.append(at->property("index").toInt());
            // Columns do not hold further columns, so the cards inside need not be walked.
            return;
        }
        for (QQuickItem *child : at->childItems())
            walk(child);
    };
    walk(m_window->contentItem());
    return tinted;
}

bool TasksScreenshotTest::shot(const QString &name, bool dark)
{
    // Waits 300 ms before the grab. The directory macro must be a string literal given by the
    // build, since QStringLiteral wraps it directly.
    return saveScreenshot(grabAfter(m_window.get(), 300ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                          name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
}

// Also serves sortMenu() and tabReachesCardsAndEnterOpens() through their forwarders.
void TasksScreenshotTest::list_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TasksScreenshotTest::list()
{
    QFETCH(bool, dark);
    // Set before the window exists, so the page is drawn in the right theme from its first frame.
    m_system.setDark(dark);
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(item("tasksList") && item("tasksList")->isVisible());
    QTRY_COMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("taskCard")), 6);
    QVERIFY(item("createTaskButton")->isVisible());
    // The items are there in either case; the notice is hidden because this load came from the
    // server.
    QVERIFY(!item("tasksCachedNotice")->isVisible());
    QCOMPARE(item("chip_pending")->property("text").toString(), QStringLiteral("Pendientes 6"));
    QVERIFY(shot(QStringLiteral("tasks_list"), dark));
    // A message keeps clear of the create button.
    m_app->raiseSnackBar();
    UI_VERIFY(snackBarClearOfButtons(m_window.get()));
    m_app->messenger->clearSnackBars();
}

void TasksScreenshotTest::kanbanDragAndDrop_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TasksScreenshotTest::kanbanDragAndDrop()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // The answer holds a status and no step, so the new step in the model has to come from the
    // column dropped on.
    m_fake.on("PATCH", "/staff/tasks/6/step", FakeResponse::json({{"data", {{"status", "review"}}}}));
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    UI_VERIFY(showKanban(tab));
    QQuickItem *board = item("kanbanBoard");
    QQuickItem *card = kanbanCard();
    // Kept to show later that the drag did not scroll the board along with the card.
    const qreal boardBefore = board->property("contentX").toReal();

    // A held press moves the card: the column and the board do not flick.
    QPoint at = pressAndMove(centreOf(card), QPoint(10, 4), 6);
    QQuickItem *ghost = item("kanbanGhost");
    QTRY_VERIFY(ghost->isVisible());
    // The ghost is a translucent copy at a fixed width, while the card itself stays in place,
    // dimmed.
    QCOMPARE(ghost->width(), 250.0);
    QCOMPARE(ghost->opacity(), 0.86);
    QCOMPARE(card->opacity(), 0.35);
    QCOMPARE(board->property("contentX").toReal(), boardBefore);
    QVERIFY(shot(QStringLiteral("tasks_kanban_drag"), dark));

    // Held near the right edge, the board scrolls by itself to the last column.
    const int edgeX = int(board->mapToScene(QPointF(board->width() - 16, 0)).x());
    // Moves 30 px at a time and stops 16 px inside the board's right edge, near enough to start
    // the scrolling.
    while (at.x() < edgeX) {
        at.setX(std::min(edgeX, at.x() + 30));
        QTest::mouseMove(m_window.get(), at);
        QTest::qWait(16);
    }
    // The pointer rests here; the board has to go on scrolling without further mouse moves.
    QTRY_VERIFY(board->property("atXEnd").toBool());
    QTest::mouseMove(m_window.get(), at + QPoint(0, 2));
    // Only the column under the card that would take it is tinted: the last one.
    QTRY_COMPARE(tintedColumns(), QList<int>{2});
    // Released where the pointer last was, so the drop lands in the column that was just seen
    // tinted.
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at + QPoint(0, 2));
    QTRY_COMPARE(m_fake.requestsTo("/staff/tasks/6/step").size(), 1u);
    // Column index 2 is the step with id 3.
    QVERIFY(m_fake.requestsTo("/staff/tasks/6/step").front().json->at("step_id") == 3);
    // The request alone is not enough: the workspace row of task 6, the sixth sample, must have
    // changed as well.
    QTRY_COMPARE(tab->workspace()->tasks[5].stepId, 3);
}

void TasksScreenshotTest::dragCarriesItsTaskWhileCardsMove()
{
    // The first move ends done while the second card is held: it leaves the pending cards and
    // every later card moves up one place.
    m_fake.on("PATCH", "/staff/tasks/2/step",
              FakeResponse::json({{"data", {{"status", "realizada"}}}}).afterHeaders(250ms));
    m_fake.on("PATCH", "/staff/tasks/3/step", FakeResponse::json({{"data", {{"status", "en_progreso"}}}}));
    // Task 4 moves into the place task 3 had. A drag that remembered a position would move task 4,
    // and this route lets such a request be seen and counted.
    m_fake.on("PATCH", "/staff/tasks/4/step", FakeResponse::json({{"data", {{"status", "en_progreso"}}}}));
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    const QString held = QStringLiteral("Actualizar el catálogo de primavera");
    UI_VERIFY(showKanban(tab, held));
    // Moves task 2 through the model, without the mouse. Ids are passed as text, for the reason
    // dropCarriesAnIdPastDoublePrecision() shows.
    tab->dropOn(QStringLiteral("2"), QStringLiteral("2"));
    // The request must be out before the second card is picked up; its answer is still held back
    // by 250 ms.
    QTRY_COMPARE(m_fake.requestsTo("/staff/tasks/2/step").size(), 1u);

    UI_VERIFY(waitReady(m_window.get(), [this, held] { return kanbanCard(held); }, held));
    // The six moves take roughly 100 ms, so the card is normally in hand before the answer to the
    // first move arrives.
    QPoint at = pressAndMove(centreOf(kanbanCard(held)), QPoint(10, 4), 6);
    QTRY_VERIFY(item("kanbanGhost")->isVisible());
    // Waits, with the button still down, until the first move is done and the cards have closed
    // up.
    QTRY_VERIFY(tab->workspace()->tasks[1].isDone());
    // Six samples less the one now done.
    QCOMPARE(tab->visible().size(), 5u);
    // Over the second column ("En curso"), short of the edge where the board scrolls.
    const QQuickItem *board = item("kanbanBoard");
    // A point 318 px into the board as seen on screen. It falls in the second column only while
    // the board is not scrolled; the tint check below confirms it.
    const int target = int(board->mapToScene(QPointF(302 + 16, 0)).x());
    while (at.x() < target) {
        at.setX(std::min(target, at.x() + 20));
        QTest::mouseMove(m_window.get(), at);
        QTest::qWait(16);
    }
    QTRY_COMPARE(tintedColumns(), QList<int>{1});
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(m_fake.requestsTo("/staff/tasks/3/step").size(), 1u);
    QVERIFY(m_fake.requestsTo("/staff/tasks/3/step").front().json->at("step_id") == 2);
    // The card that took the held one's place was not touched.
    QVERIFY(m_fake.requestsTo("/staff/tasks/4/step").empty());
}

void TasksScreenshotTest::dropCarriesAnIdPastDoublePrecision()
{
    // 2^53 + 1: a QML number holds it as 2^53.
    const qint64 big = (qint64(1) << 53) + 1;
    Json tasks = sampleTasks();
    // Changes task 6, the default card of showKanban(), so the helpers work unchanged.
    tasks[5]["id"] = big;
    m_fake.on("GET", "/staff/tasks", FakeResponse::json({{"items", tasks}, {"steps", steps}}));
    m_fake.on("PATCH", "/staff/tasks/9007199254740993/step",
              FakeResponse::json({{"data", {{"status", "en_progreso"}}}}));
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    UI_VERIFY(showKanban(tab));
    QQuickItem *card = kanbanCard();
    // Dragged sideways onto "En curso".
    QPoint at = pressAndMove(centreOf(card), QPoint(10, 0), 3);
    QTRY_VERIFY(item("kanbanGhost")->isVisible());
    at = moveAcross(at, int(item("kanbanBoard")->mapToScene(QPointF(302 + 16, 0)).x()));
    QTRY_COMPARE(tintedColumns(), QList<int>{1});
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at);
    // An id rounded on its way through QML would end in 992 and reach another address, leaving
    // this count at 0.
    QTRY_COMPARE(m_fake.requestsTo("/staff/tasks/9007199254740993/step").size(), 1u);
    QVERIFY(m_fake.requestsTo("/staff/tasks/9007199254740993/step").front().json->at("step_id") == 2);
    QTRY_COMPARE(tab->workspace()->tasks[5].stepId, 2);
}

void TasksScreenshotTest::kanbanPulledReloads_data()
{
    QTest::addColumn<bool>("onCard");
    QTest::newRow("from the gap below the cards") << false;
    QTest::newRow("from a card") << true;
}

// Pulls the first column down far enough to reload, once from empty space and once from a card,
// and checks that the pull neither drags a card nor loses the board's sideways position.
void TasksScreenshotTest::kanbanPulledReloads()
{
    QFETCH(bool, onCard);
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    UI_VERIFY(showKanban(tab));
    // The load on opening; the pull must add exactly one more.
    QCOMPARE(m_fake.requestsTo("/staff/tasks").size(), 1u);
    // The first match in the tree, which is the first column's list.
    QQuickItem *column = item("columnCards");
    UI_VERIFY(waitReady(m_window.get(), column));
    // The board lies wider than the window: its sideways bar shows, below the columns.
    QQuickItem *bar = item("sidewaysScrollBar");
    QVERIFY(bar && bar->isVisible() && bar->height() > 0);
    const qreal barTop = bar->mapToScene(QPointF()).y();
    // The column ends above the scroll bar, so the bar does not cover the last card.
    QVERIFY(column->mapToScene(QPointF(0, column->height())).y() <= barTop);
    // Scrolled sideways one notch first: the first column still shows in part.
    QQuickItem *board = item("kanbanBoard");
    turnWheel(m_window.get(), QPointF(centreOf(board)), QPoint(-120, 0));
    QTRY_VERIFY(board->property("contentX").toReal() > 0);
    // The wheel's movement has to have ended before the position is noted, or the comparison at
    // the end would use a value still changing.
    UI_VERIFY(waitStill(board));
    const qreal sideways = board->property("contentX").toReal();
    QPoint from;
    if (onCard) {
        // The column's first card, which can be dragged: a pull that starts down is the column's.
        QQuickItem *card = findItem(column, QStringLiteral("kanbanCard"));
        QVERIFY(card && card->property("draggable").toBool());
        from = centreOf(card);
    } else {
        // Starts 20 px under the last card, but at least 200 px above the column's bottom, so that
        // the pull of 12 times 15, 180 px, stays inside the column.
        const qreal below = std::min(column->height() - 200, column->property("contentHeight").toReal() + 20);
        from = column->mapToScene(QPointF(column->width() / 2, below)).toPoint();
    }
    QPoint at = pressAndMove(from, QPoint(0, 15), 12);
    // The pull runs straight down, and the card's drag must not have started even when the press
    // was on a card.
    QVERIFY(!item("kanbanGhost")->isVisible());
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(m_fake.requestsTo("/staff/tasks").size(), 2u);
    QTRY_VERIFY(!tab->snapshot().waiting);
    // The reload makes the cards anew, so the earlier item pointers are not used after this; board
    // and card are looked up again.
    QTRY_VERIFY(kanbanCard());
    QCOMPARE(m_fake.requests().size(), 2u); // no card moved
    // The board made anew stands where the last one was left.
    UI_VERIFY(waitFrames(m_window.get(), 3));
    QCOMPARE(item("kanbanBoard")->property("contentX").toReal(), sideways);
}

void TasksScreenshotTest::kanbanWheelScrollsSideways_data()
{
    // The rows come from shared test support and fill the three columns fetched below.
    addBoardWheelRows();
}

void TasksScreenshotTest::kanbanWheelScrollsSideways()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, sideways);
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    UI_VERIFY(showKanban(tab));
    QQuickItem *board = item("kanbanBoard");
    // Without content wider than the view there would be nothing to scroll, and the rows that
    // expect no movement would pass for the wrong reason.
    QVERIFY(board->property("contentWidth").toReal() > board->width());
    QQuickItem *bar = item("sidewaysScrollBar");
    QVERIFY(bar && bar->isVisible() && bar->height() > 0);
    QCOMPARE(bar->property("position").toReal(), 0.0);

    // Over a card of the first column.
    turnWheel(m_window.get(), QPointF(centreOf(kanbanCard())), angleDelta, modifiers);
    if (sideways) {
        QTRY_VERIFY(board->property("contentX").toReal() > 0);
        QTRY_VERIFY(bar->property("position").toReal() > 0);
        // Back the other way to the start, and no further.
        for (int notch = 0; notch < 3; ++notch)
            turnWheel(m_window.get(), QPointF(centreOf(board)), -angleDelta, modifiers);
        QTRY_COMPARE(board->property("contentX").toReal(), 0.0);
    } else {
        // A plain wheel is the list's: some frames later the board has not moved.
        UI_VERIFY(waitFrames(m_window.get(), 5));
        // Absence of movement cannot be waited for, so a few frames are let pass before the check.
        QCOMPARE(board->property("contentX").toReal(), 0.0);
    }
}

void TasksScreenshotTest::createHiddenWhileReloading()
{
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    QQuickItem *create = item("createTaskButton");
    QVERIFY(create->isVisible());
    // The delay keeps the reload open long enough to look at the page in the middle of it.
    m_fake.on("GET", "/staff/tasks",
              FakeResponse::json({{"items", sampleTasks()}, {"steps", steps}}).afterHeaders(250ms));
    tab->retry();
    // Checked without waiting: retry() has to set the state, and the button has to follow, before
    // control returns here.
    QVERIFY(tab->snapshot().waiting);
    QVERIFY(!create->isVisible());
    QTRY_VERIFY(!tab->snapshot().waiting);
    // The same item as before the reload, so the button was hidden and shown and not made again.
    QVERIFY(create->isVisible());
}

void TasksScreenshotTest::offlineCreationShowsAtOnce()
{
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    // Only the creation is cut off; the list stays as loaded, so the new card can come only from
    // the queued task.
    m_fake.on("POST", "/staff/tasks", FakeResponse::close());
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("createTaskButton")));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("titleField")));
    // The name belongs to the field, and findInput() gives the part inside it that takes the text.
    UI_VERIFY(clickAndType(m_window.get(), findInput(m_window->contentItem(), QStringLiteral("titleField")),
                           QStringLiteral("Sin red")));
    // The button may lie below the visible part of the sheet, where a click would not reach it.
    UI_VERIFY(scrollIntoView(m_window.get(), item("saveButton")));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("saveButton")));
    // The sheet closes although the server was not reached, because a queued creation counts as
    // accepted.
    QTRY_COMPARE(m_app->sheets->depth(), 0);

    // In the first frames without the sheet, the queued task is in the list, where its
    // due date (none) sorts it.
    UI_VERIFY(waitFrames(m_window.get(), 2));
    QQuickItem *card = cardTitled(QStringLiteral("taskCard"), QStringLiteral("Sin red"));
    // Checked once and not retried: a card that turned up only after a later reload has to fail
    // here.
    QVERIFY(card);
    QCOMPARE(findItem(card, QStringLiteral("statusPill"))->property("label").toString(),
             QStringLiteral("Pendiente de envío"));
}

void TasksScreenshotTest::dropOnOwnColumnSendsNothing()
{
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    UI_VERIFY(showKanban(tab));
    QQuickItem *card = kanbanCard();
    // Held still first, the card moves up and down within its own column, in steps past the
    // lists' own drag threshold.
    QPoint at = centreOf(card);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at);
    QTest::qWait(700); // the user's hold, longer than the toolkit's
    // Three steps of 12 px, 36 px in all, straight down, so the pointer stays over the column the
    // card came from.
    for (int i = 0; i < 3; ++i) {
        at += QPoint(0, 12);
        QTest::mouseMove(m_window.get(), at);
        QTest::qWait(16);
    }
    QTRY_VERIFY(item("kanbanGhost")->isVisible());
    // The drag is on, but the card's own column is not tinted because it would not take the card.
    QCOMPARE(tintedColumns(), QList<int>{});
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at);
    QVERIFY(settledAfterDrop(tab));
    // The one request is the load made on opening.
    QCOMPARE(m_fake.requests().size(), 1u);
}

void TasksScreenshotTest::noDragWithoutRight()
{
    // The same page, opened without the right to complete tasks.
    TasksTab *tab = openTab(false);
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    UI_VERIFY(showKanban(tab));
    QQuickItem *card = kanbanCard();
    // 120 px sideways, about twice what starts a drag in kanbanDragAndDrop().
    QPoint at = pressAndMove(centreOf(card), QPoint(20, 0), 6);
    QVERIFY(!item("kanbanGhost")->isVisible());
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at);
    // Gives a wrongly started drag or a wrongly opened sheet time to show before the checks.
    UI_VERIFY(waitFrames(m_window.get(), 10));
    QCOMPARE(m_fake.requests().size(), 1u);
    // A press that travelled is no tap either.
    QCOMPARE(m_app->sheets->depth(), 0);

    // A tap still opens the detail.
    UI_VERIFY(clickItem(m_window.get(),
                        [this] { return kanbanCard(); },
                        QStringLiteral("the card")));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    // The cast gives null for another kind of sheet, so this also checks that the detail was
    // opened and not the creation form.
    QVERIFY(qobject_cast<TaskDetailSheet *>(m_app->sheets->topModel()));
}

void TasksScreenshotTest::planAndSheets()
{
    // A loop and not data rows, so init() and cleanup() run once for both themes; each pass
    // therefore has to close its own sheets and window.
    for (const bool dark : {false, true}) {
        m_system.setDark(dark);
        m_app->sheets->closeAll();
        TasksTab *tab = openTab();
        QVERIFY(show(tab));
        QTRY_VERIFY(tab->snapshot().showsContent());
        tab->setView(QStringLiteral("plan"));
        QTRY_COMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("planCard")) > 0, true);
        QVERIFY(shot(QStringLiteral("tasks_plan"), dark));

        // Opens the first of the visible tasks by position, with no click involved.
        tab->openAt(0);
        QTRY_COMPARE(m_app->sheets->depth(), 1);
        QTRY_VERIFY(item("detailTitle") && item("detailTitle")->isVisible());
        QVERIFY(item("completeButton")->isVisible());
        QVERIFY(shot(QStringLiteral("tasks_detail_sheet"), dark));
        // A message keeps clear of the sheet's actions; the page's button under the sheet
        // needs no room.
        m_app->raiseSnackBar();
        UI_VERIFY(snackBarClearOfButtons(m_window.get()));
        m_app->messenger->clearSnackBars();
        m_app->sheets->closeAll();

        // The detail sheet was closed just above, so a depth of 1 now means the creation sheet
        // alone.
        tab->startCreation();
        QTRY_COMPARE(m_app->sheets->depth(), 1);
        QTRY_VERIFY(item("saveButton") && item("saveButton")->isVisible());
        QVERIFY(shot(QStringLiteral("tasks_create_sheet"), dark));
        m_app->raiseSnackBar();
        UI_VERIFY(snackBarClearOfButtons(m_window.get()));
        m_app->messenger->clearSnackBars();
        // A QPointer turns null when its item is destroyed, which makes it possible to wait for
        // the real end of the sheet and not just for the depth to fall.
        const QPointer<QQuickItem> sheet(item("saveButton"));
        m_app->sheets->closeAll();
        QTRY_VERIFY(!sheet); // gone before its window
        // The next pass needs a window of its own, and show() expects to fill this member again.
        m_window.reset();
    }
}

void TasksScreenshotTest::offlineShowsNotice()
{
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    // The first load has already gone through, so a device copy exists when both routes start to
    // fail.
    m_fake.on("GET", "/staff/tasks", FakeResponse::close());
    m_fake.on("POST", "/staff/tasks", FakeResponse::close());
    tab->startCreation();
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    auto *sheet = qobject_cast<TaskCreateSheet *>(m_app->sheets->topModel());
    // Fills in the sheet's model directly; typing and clicking are covered by
    // offlineCreationShowsAtOnce().
    sheet->titleField()->setText(QStringLiteral("Llamar a la gestoría"));
    sheet->submit();
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    // First the card from the local creation; after the reload below it has to appear again,
    // merged into the device copy.
    QTRY_VERIFY(cardTitled(QStringLiteral("taskCard"), QStringLiteral("Llamar a la gestoría")));
    QMetaObject::invokeMethod(tab, [tab] { tab->retry(); });
    // The closed connection makes the load fall back on the copy, and the notice is tied to that
    // state.
    QTRY_VERIFY(tab->fromCache());
    QTRY_VERIFY(item("tasksCachedNotice") && item("tasksCachedNotice")->isVisible());
    QTRY_VERIFY(cardTitled(QStringLiteral("taskCard"), QStringLiteral("Llamar a la gestoría")));
    QVERIFY(shot(QStringLiteral("tasks_offline"), false));
}

void TasksScreenshotTest::sortMenu()
{
    // The sort button's tooltip under the pointer, then its menu with both entries whole.
    QFETCH(bool, dark);
    m_system.setDark(dark);
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("sortButton")));
    const QPoint button = centreOf(item("sortButton"));
    // The pointer is parked away from the button first, so that the next move enters it and brings
    // up the tooltip.
    QTest::mouseMove(m_window.get(), QPoint(5, 700));
    QTest::mouseMove(m_window.get(), button);
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Ordenar tareas"));
    UI_VERIFY(clickItem(m_window.get(), item("sortButton")));
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("sort_dueDate"))); // the menu open and laid out
    QQuickItem *entry = item("sort_dueDate");
    // The tooltip must be gone once the menu is open, or it would lie over the picture.
    QVERIFY(shownToolTip(m_window.get()).isEmpty());
    for (const char *name : {"sort_dueDate", "sort_priority"}) {
        QQuickItem *sortEntry = item(QLatin1String(name));
        // An entry narrower than its implicit width would show its text cut off.
        QVERIFY2(sortEntry->width() >= sortEntry->implicitWidth(), name);
    }
    QCOMPARE(entry->property("text").toString(), QStringLiteral("Vencimiento primero"));
    QVERIFY(shot(QStringLiteral("tasks_sort_menu"), dark));
}

void TasksScreenshotTest::tabReachesCardsAndEnterOpens()
{
    // Tab goes through the page's own controls, then card by card in the list's order, each with
    // its ring, then on to the create button; Enter opens the card as a tap does.
    QFETCH(bool, dark);
    m_system.setDark(dark);
    TasksTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(tab->snapshot().showsContent());
    QQuickItem *list = item(QStringLiteral("tasksList"));
    // Asks the list view for its row through the meta-object, since its class has no public C++
    // header. Gives null for a row the view has not created, so the checks test it first.
    const auto row = [list](int index) {
        QQuickItem *found = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, index));
        return found;
    };
    UI_VERIFY(waitReady(m_window.get(), [&row] { return row(0); }, QStringLiteral("the first card")));
    // Key presses reach the focused item only in an active window.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const auto focused = [this] { return m_window->activeFocusItem(); };
    // Accepts null, so it can be asked about whatever has the focus or about a row that is not
    // there.
    const auto ringShown = [](QQuickItem *card) {
        QQuickItem *ring = card ? findItem(card, QStringLiteral("focusRing")) : nullptr;
        return ring && ring->isVisible();
    };
    QStringList passed;
    // The limit of 30 presses ends the loop if the focus never reaches a card. The names passed on
    // the way are kept for the order checks and as the message of a failure.
    for (int press = 0; press < 30 && !(focused() && focused()->objectName() == QLatin1String("taskCard")); ++press) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        if (focused() && focused()->objectName() != QLatin1String("taskCard"))
            passed << focused()->objectName();
    }
    // The focus must land on the first card, not just on any card.
    QVERIFY2(focused() && focused() == row(0), qPrintable(passed.join(QLatin1Char(' '))));
    QVERIFY2(passed.contains(QStringLiteral("sortButton")) && passed.contains(QStringLiteral("chip_pending")),
             qPrintable(passed.join(QLatin1Char(' '))));
    // The create button lies over the list but comes after the cards in the Tab order.
    QVERIFY(!passed.contains(QStringLiteral("createTaskButton")));
    QTRY_VERIFY(ringShown(focused()));
    QVERIFY(shot(QStringLiteral("tasks_card_tab_focus"), dark));

    for (int index = 1; index < 6; ++index) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        // Retried because the list may have to scroll to the next card or create it before it can
        // take the focus.
        QTRY_VERIFY2(row(index) && focused() == row(index), qPrintable(QString::number(index)));
        QVERIFY(ringShown(focused()));
        // The ring moves along; the card just left must have lost it.
        QVERIFY(!ringShown(row(index - 1)));
    }
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("createTaskButton"));
    // Back from the create button the focus returns to the last card and does not start over at
    // the first.
    QTest::keyClick(m_window.get(), Qt::Key_Backtab);
    QTRY_VERIFY(focused() == row(5));

    // Enter opens the card, as a tap does: the detail of its task.
    const QString title = row(5)->property("row").value<QObject *>()->property("title").toString();
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QTRY_VERIFY(item(QStringLiteral("detailTitle")) && item(QStringLiteral("detailTitle"))->isVisible());
    QCOMPARE(item(QStringLiteral("detailTitle"))->property("text").toString(), title);
    m_app->sheets->closeAll();
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    // A press of the mouse takes the ring away.
    QTRY_VERIFY(focused() == row(5));
    // A corner of the window, away from the cards, so the click opens nothing.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!ringShown(row(5)));
}

// Unlike the guiless runner this starts a GUI application, which the windows need. The moc output
// is included because the class is declared in this source file.
QTEST_MAIN(TasksScreenshotTest)
#include "tasks_screenshot_test.moc"

// The tasks section with 5,000 tasks scrolled: the list, then a kanban column, against a plain
// ListView of rectangles scrolled the same way in the same run.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/tasks_scroll_bench
//
// Prints the 95th percentiles of the frame intervals and their ratios; exits 1 when either
// view's is above 1.5 times the plain list's.

#include "core/network/crm_api.h"
#include "features/tasks/tasks_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include "plain_list_floor.h"
#include "scroll_frames.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Measures scrolling in a real window and turns the result into an exit code. main serves
// generated tasks from a fake server, shows a TasksTab in a window, scrolls its list, switches the
// same tab to the kanban and scrolls a column, then closes that window and scrolls the plain list.
// The three runs share frame count and step, so their percentiles can be divided by one another.
// The imports here pull the statically linked QML modules into the program, and the tab's page
// needs them to load.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_TasksPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The plain list further down gets its row count as a literal 5000, so a change here has to be
// made there as well.
constexpr int taskCount = 5000;
// With the step below, a run asks for 600 * 24 = 14,400 logical pixels of travel.
constexpr int scrolledFrames = 600;
constexpr double scrollStep = 24; // logical pixels a frame


// The server's answer: the tasks under "items" and the kanban's steps under "steps". By index,
// 1,000 tasks are "en_progreso" (i % 5 == 0) and 1,667 are "alta" (i % 3 == 0).
Json workspace()
{
    Json items = Json::array();
    for (int i = 0; i < taskCount; ++i) {
        const int day = 1 + i % 28;
        const std::string date = "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        items.push_back(Json{
            {"id", i + 1},
            {"title", "Revisar la instalación del cliente " + std::to_string(i)},
            {"status", i % 5 ? "por_hacer" : "en_progreso"},
            {"priority", i % 3 ? "media" : "alta"},
            {"start_at", date + "T08:00:00Z"},
            {"due_at", date + "T18:30:00Z"},
            {"step_id", 10 + i % 3},
            {"step_name", i % 3 == 0 ? "Pendiente" : i % 3 == 1 ? "En curso" : "Revisión"},
            {"labels", Json::array({{{"name", "Mantenimiento"}, {"color", "#1E88E5"}}})},
            {"assignees", Json::array({{{"id", 7}, {"name", "Ana Martín"}}})},
        });
    }
    // The ids have to match the step_id values above, 10 + i % 3. That puts 1,667, 1,667 and 1,666
    // tasks in the three steps.
    const Json steps = Json::array({{{"id", 10}, {"name", "Pendiente"}}, {{"id", 11}, {"name", "En curso"}},
                                    {{"id", 12}, {"name", "Revisión"}}});
    return Json{{"items", items}, {"steps", steps}};
}

// Runs the event loop until an item of that name exists and is visible, since loading and building
// the page both take turns of the loop. Returns null after 60 s, which callers must check. The
// item stays owned by its window.
QQuickItem *waitForItem(QQuickWindow *window, const QString &name)
{
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 60000) {
        if (QQuickItem *found = findItem(window->contentItem(), name); found && found->isVisible())
            return found;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    prepareToolkit(engine);
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    // Registered before the tab exists, so its first load already finds an answer.
    fake.on("GET", "/staff/tasks", FakeResponse::raw(200, "application/json", QByteArray::fromStdString(workspace().dump())));

    TestAppContext context(QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::LocalTime));
    SectionLink link(SectionLink::Arguments{{QStringLiteral("canCreate"), true}, {QStringLiteral("canComplete"), true}},
                     std::nullopt, nullptr);
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = fake.baseUrl();
    section.session.email = QStringLiteral("ana@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.key = QStringLiteral("tasks");
    section.screen = QStringLiteral("TasksTab");
    // A plain pointer to a local of main, declared before the tab so that it is there for as long
    // as the tab uses it.
    section.link = &link;
    auto *tab = new TasksTab(context.context, section);
    context.navigator->replaceAll({TasksTab::pageSource(), tab});
    std::unique_ptr<QQuickWindow> window = createPageWindow(engine, "", TasksTab::pageSource(), tab, {});
    QQuickItem *list = window ? waitForItem(window.get(), QStringLiteral("tasksList")) : nullptr;
    // The item can be visible before the data has arrived, so the row count is tested as well; a
    // partly filled list would scroll more cheaply. Setup failures return 2, which keeps them
    // apart from the 1 of a missed limit.
    if (!list || tab->visible().size() < size_t(taskCount)) {
        std::fprintf(stderr, "tasks_scroll_bench: the list was not shown\n");
        return 2;
    }
    const std::vector<double> listed = bench::scrollFrames(window.get(), list, scrolledFrames, scrollStep);

    // Switches the view of the tab already loaded, so the kanban shows the same tasks without a
    // second window.
    tab->setView(QStringLiteral("kanban"));
    QQuickItem *column = waitForItem(window.get(), QStringLiteral("columnCards"));
    if (!column) {
        std::fprintf(stderr, "tasks_scroll_bench: the kanban was not shown\n");
        return 2;
    }
    const std::vector<double> board = bench::scrollFrames(window.get(), column, scrolledFrames, scrollStep);
    // Closes the tasks window first, so that it does not draw during the plain run. The list and
    // column pointers are dead from here on.
    window.reset();

    const std::optional<std::vector<double>> plain =
        bench::plainListFloor(engine, 5000, 96, true, scrolledFrames, scrollStep);
    if (!plain) {
        std::fprintf(stderr, "tasks_scroll_bench: the plain list did not load\n");
        return 2;
    }
    const std::vector<double> &floor = *plain;

    const double listP95 = bench::percentile(listed, 0.95);
    const double boardP95 = bench::percentile(board, 0.95);
    const double floorP95 = bench::percentile(floor, 0.95);
    // A floor of zero gives a ratio of 0 instead of a division by zero. Otherwise 20 ms against a
    // floor of 16 ms gives 1.25.
    const double listRatio = floorP95 > 0 ? listP95 / floorP95 : 0;
    const double boardRatio = floorP95 > 0 ? boardP95 / floorP95 : 0;
    std::printf("tasks: %d\n", taskCount);
    std::printf("scroll p95: list %.2f ms, kanban column %.2f ms, plain list %.2f ms (%zu, %zu and %zu frames)\n",
                listP95, boardP95, floorP95, listed.size(), board.size(), floor.size());
    std::printf("ratios: list %.2f, kanban %.2f (limit 1.50)\n", listRatio, boardRatio);
    // Compares the unrounded ratios, and exactly 1.5 still passes. A ratio of 1.504 prints as 1.50
    // and yet returns 1.
    return listRatio <= 1.5 && boardRatio <= 1.5 ? 0 : 1;
}

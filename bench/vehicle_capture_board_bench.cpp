// The vehicle-capture board with 5,000 captures in 10 columns: from the board answer's text to
// the grouped column models and the table's list (parse, cards, one grouping pass), against
// parsing the same answer alone in the same run. The goal is at most twice the parse.
//
// With --scroll (under xvfb-run) also the kanban page in a window already up: from opening it to
// its first frame (against a board of 20 captures, the sizes taken in turn), then flings across
// the columns and flings down one column of 500 cards, with the interval of every frame drawn and
// the cards made on the way, against a plain ListView of rectangles flung in the same run.
//
// --scroll-column adds twelve flings down and up one column of 500 cards.
//
//   vehicle_capture_board_bench [rounds] [--scroll | --scroll-column]
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/vehicle_capture_board_bench 15 --scroll

#include "core/models/json.h"
#include "core/network/crm_api.h"
#include "features/vehicle_capture/vehicle_capture_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "plain_list_floor.h"
#include "scroll_frames.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_VehicleCapturePlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int captureCount = 5000;
constexpr const char *states[] = {"nueva",      "contactada", "cita",      "inspeccionada", "oferta",
                                  "negociando", "comprada",   "rechazada", "archivada",     "liberada"};
constexpr const char *lights[] = {"rojo", "amarillo", "verde"};

std::string answerText(int captures = captureCount)
{
    Json items = Json::array();
    Json counts = Json::object();
    for (int i = 0; i < captures; ++i) {
        const char *state = states[i % 10];
        counts[state] = counts.value(state, 0) + 1;
        items.push_back(Json{{"id", i + 1},
                             {"estado", state},
                             {"estado_label", std::string("Estado ") + state},
                             {"vehiculo", json::ss(QStringLiteral("Seat León 1.5 TSI número %1").arg(i))},
                             {"propietario", json::ss(QStringLiteral("Propietario %1").arg(i % 700))},
                             {"matricula", json::ss(QStringLiteral("%1KLM").arg(1000 + i))},
                             {"comercial", i % 7 ? "Luis Ortega" : ""},
                             {"semaforo", lights[i % 3]}});
    }
    Json columns = Json::array();
    for (const char *state : states)
        columns.push_back(
            Json{{"value", state}, {"label", std::string("Estado ") + state}, {"count", counts[state]}});
    return Json{
        {"data", {{"items", items}, {"columns", columns}, {"counts", counts}, {"total", captures}}}}
        .dump();
}

template <typename Step> qint64 median(int rounds, Step step)
{
    std::vector<qint64> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

constexpr int smallBoard = 20;
constexpr int flings = 12;
// Pixels a second; a flick of the thumb, clamped by the list to its highest velocity.
constexpr double flingVelocity = 8000;

// The board is loaded into an empty page after the window is up, so the window's own making
// stays out of the first frame.
const char host[] = R"(
    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
    }
    function open(source, model) { page.setSource(source, { "model": model }) }
    function close() { page.source = "" }
)";

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// The capture cards alive under `item` (one title each); each one not met before is marked and
/// counted in `made`.
int liveCards(QQuickItem *item, int *made)
{
    int live = 0;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *child) {
        if (child->objectName() == QLatin1String("cardTitle")) {
            ++live;
            if (!child->property("benchSeen").toBool()) {
                child->setProperty("benchSeen", true);
                ++*made;
            }
            return;
        }
        for (QQuickItem *grandchild : child->childItems())
            visit(grandchild);
    };
    visit(item);
    return live;
}

struct Board
{
    QQuickWindow *window = nullptr;
    TestAppContext *context = nullptr;
    SectionLink *link = nullptr;
    SessionData session;
    VehicleCaptureScreen *screen = nullptr;

    struct Opening
    {
        double toFrameMs = -1;      // from making the screen (which asks for the board) to the frame
        double shownToFrameMs = -1; // from the board's arrival in the screen to the frame
    };

    /// Whether the kanban is laid out with its first cards; asked on the GUI thread just before
    /// each frame is synchronized.
    [[nodiscard]] bool kanbanReady() const
    {
        QQuickItem *kanban = findItem(window->contentItem(), QStringLiteral("captureKanban"));
        return kanban && findItem(kanban, QStringLiteral("cardTitle"));
    }

    Opening open()
    {
        std::atomic<bool> ready = false;
        std::atomic<qint64> frameNs = -1;
        qint64 shownNs = -1;
        QElapsedTimer clock;
        const auto animated = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
            if (!ready && shownNs >= 0 && kanbanReady())
                ready = true;
        });
        const auto swap = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (ready && frameNs < 0)
                    frameNs = clock.nsecsElapsed();
            },
            Qt::DirectConnection);
        clock.start();
        SectionContext section;
        section.session = session;
        section.key = QStringLiteral("module:captacion");
        section.screen = QStringLiteral("VehicleCaptureScreen");
        section.link = link;
        screen = new VehicleCaptureScreen(context->context, section);
        // Connected before the page, so the mark is taken before the page's bindings run.
        QObject::connect(screen, &VehicleCaptureScreen::boardChanged, screen, [&] {
            if (shownNs < 0 && screen->snapshot().showsContent())
                shownNs = clock.nsecsElapsed();
        });
        QMetaObject::invokeMethod(window, "open", Q_ARG(QVariant, QVariant(VehicleCaptureScreen::pageSource())),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(screen)));
        QElapsedTimer wait;
        wait.start();
        while (frameNs < 0 && wait.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            window->update();
        }
        QObject::disconnect(animated);
        QObject::disconnect(swap);
        if (frameNs < 0)
            return {};
        return {double(frameNs) / 1e6, double(frameNs - shownNs) / 1e6};
    }

    void close()
    {
        QMetaObject::invokeMethod(window, "close");
        delete screen;
        screen = nullptr;
        settle(100);
    }
};

struct Fling
{
    std::vector<double> intervals;
    int framesMaking = 0; // frames in which a card was made
    int mostLive = 0;
    int made = 0;
    double travelled = 0;
};

/// `flings` flings of `list` along `axis` ("contentX" or "contentY"), each given when the last one
/// has stopped, toward the end until it is reached and then back; every frame's interval and the
/// cards alive under `counted` and made.
Fling fling(QQuickWindow *window, QQuickItem *list, const char *axis, QQuickItem *counted)
{
    const bool across = std::strcmp(axis, "contentX") == 0;
    Fling result;
    liveCards(counted, &result.made);
    QElapsedTimer clock;
    bool counting = false;
    const auto swap = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const int before = result.made;
        result.mostLive = std::max(result.mostLive, liveCards(counted, &result.made));
        if (counting) {
            result.intervals.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (result.made > before)
                ++result.framesMaking;
        }
        clock.restart();
    });
    const char *atEnd = across ? "atXEnd" : "atYEnd";
    const char *atStart = across ? "atXBeginning" : "atYBeginning";
    bool forth = true;
    for (int i = 0; i < flings; ++i) {
        if (forth && list->property(atEnd).toBool())
            forth = false;
        else if (!forth && list->property(atStart).toBool())
            forth = true;
        // A negative velocity moves the content toward its end.
        const double velocity = forth ? -flingVelocity : flingVelocity;
        const double from = list->property(axis).toReal();
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, across ? velocity : 0),
                                  Q_ARG(qreal, across ? 0 : velocity));
        clock.restart();
        counting = true;
        QElapsedTimer limit;
        limit.start();
        settle(20);
        while (list->property("moving").toBool() && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        counting = false;
        result.travelled += std::abs(list->property(axis).toReal() - from);
    }
    QObject::disconnect(swap);
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void report(const char *name, const Fling &run)
{
    const auto over = [&run](double ms) {
        return std::count_if(run.intervals.begin(), run.intervals.end(), [ms](double v) { return v > ms; });
    };
    const double worst = run.intervals.empty() ? 0 : *std::max_element(run.intervals.begin(), run.intervals.end());
    std::printf("fling x%d, %s: %zu frames, %.0f px travelled; interval median %.2f ms, p95 %.2f ms, worst %.2f ms; "
                "over 16.7 ms: %td, over 33 ms: %td\n",
                flings, name, run.intervals.size(), run.travelled, median(run.intervals),
                bench::percentile(run.intervals, 0.95), worst, over(16.7), over(33.0));
}

/// The kanban page opened in a window already up, for 5,000 captures and for 20, then flung
/// across its columns and down one column, against a plain list flung the same way.
int frames(int rounds, const std::string &largeText, bool downColumn)
{
    QQmlEngine engine;
    prepareToolkit(engine);
    FakeCrm fake;
    const QByteArray large = QByteArray::fromStdString(largeText);
    const QByteArray small = QByteArray::fromStdString(answerText(smallBoard));
    TestAppContext context;
    SectionLink link({{QStringLiteral("moduleKey"), QStringLiteral("captacion")}}, std::nullopt, nullptr);
    Board board;
    board.context = &context;
    board.link = &link;
    board.session.destinationId = QStringLiteral("bench");
    board.session.crmUrl = fake.baseUrl() + QStringLiteral("/bench");
    board.session.accessToken = QStringLiteral("tok");
    std::unique_ptr<QQuickWindow> window =
        createWindow(engine, themedWindowQml(QSize(412, 860), host), QUrl(QStringLiteral("qrc:/capture_bench.qml")));
    if (!window) {
        std::fprintf(stderr, "vehicle_capture_board_bench: the window did not load\n");
        return 2;
    }
    board.window = window.get();
    const auto serve = [&fake](const QByteArray &answer) {
        fake.on("GET", QStringLiteral("/staff/modules/captacion/board"),
                FakeResponse::raw(200, "application/json", answer));
    };

    // A first opening of each compiles the page and its cards; not counted.
    for (const QByteArray *answer : {&small, &large}) {
        serve(*answer);
        board.open();
        board.close();
    }
    std::vector<double> smallOpen, smallShown, largeOpen, largeShown;
    for (int round = 0; round < rounds; ++round) {
        for (const bool many : {round % 2 == 0, round % 2 != 0}) {
            serve(many ? large : small);
            const Board::Opening opening = board.open();
            if (opening.toFrameMs < 0 || board.screen->rows()->rowCount() != (many ? captureCount : smallBoard)) {
                std::fprintf(stderr, "vehicle_capture_board_bench: the kanban was not shown\n");
                return 2;
            }
            (many ? largeOpen : smallOpen).push_back(opening.toFrameMs);
            (many ? largeShown : smallShown).push_back(opening.shownToFrameMs);
            board.close();
        }
    }

    serve(large);
    board.open();
    settle(300);
    QQuickItem *kanban = findItem(window->contentItem(), QStringLiteral("captureKanban"));
    QQuickItem *column = kanban ? findItem(kanban, QStringLiteral("columnCards")) : nullptr;
    // The card is the title's ancestor placed in the column's list.
    QQuickItem *card = column ? findItem(column, QStringLiteral("cardTitle")) : nullptr;
    const auto *cardsItem = column ? column->property("contentItem").value<QQuickItem *>() : nullptr;
    while (card && card->parentItem() != cardsItem)
        card = card->parentItem();
    if (!card) {
        std::fprintf(stderr, "vehicle_capture_board_bench: no kanban cards\n");
        return 2;
    }
    int madeAtFirst = 0;
    const int liveAtFirst = liveCards(kanban, &madeAtFirst);
    const double pitch = card->height() + column->property("spacing").toReal();
    const Fling acrossRun = fling(window.get(), kanban, "contentX", kanban);
    const double columnPitch = 280 + kanban->property("spacing").toReal();
    Fling downRun;
    // Back at the first column, whose 500 cards are flung down and up.
    kanban->setProperty("contentX", kanban->property("originX").toReal() - kanban->property("leftMargin").toReal());
    settle(300);
    if (downColumn) {
        // Pooled columns stay in the tree, hidden: the one flung is the first state's, on screen.
        QQuickItem *first = findItem(kanban, QStringLiteral("kanbanColumn_nueva"));
        column = first && first->isVisible() ? findItem(first, QStringLiteral("columnCards")) : nullptr;
        if (!column) {
            std::fprintf(stderr, "vehicle_capture_board_bench: the first column is not shown\n");
            return 2;
        }
        downRun = fling(window.get(), column, "contentY", kanban);
    }
    board.close();
    window.reset();

    std::unique_ptr<QQuickWindow> plainWindow = bench::plainListWindow(engine, captureCount, int(pitch) - 10, false);
    QQuickItem *plainList = plainWindow ? findItem(plainWindow->contentItem(), QStringLiteral("plainList")) : nullptr;
    if (!plainList) {
        std::fprintf(stderr, "vehicle_capture_board_bench: the plain list did not load\n");
        return 2;
    }
    settle(300);
    const Fling floor = fling(plainWindow.get(), plainList, "contentY", plainList);
    plainWindow.reset();

    std::printf("kanban page, open to first frame (median of %d): %d captures %.1f ms, %d captures %.1f ms\n", rounds,
                captureCount, median(largeOpen), smallBoard, median(smallOpen));
    std::printf("kanban page, board in the screen to first frame: %d captures %.1f ms, %d captures %.1f ms "
                "(ratio %.2f)\n",
                captureCount, median(largeShown), smallBoard, median(smallShown),
                median(smallShown) > 0 ? median(largeShown) / median(smallShown) : 0);
    std::printf("cards after the first frame: %d alive of %d captures\n", liveAtFirst, captureCount);
    report("across the columns", acrossRun);
    if (downColumn)
        report("down one column of 500", downRun);
    report("plain list", floor);
    const double floorP95 = bench::percentile(floor.intervals, 0.95);
    for (const auto &[name, run] :
         {std::pair<const char *, const Fling &>{"across", acrossRun}, {"down a column", downRun}}) {
        if (&run == &downRun && !downColumn)
            continue;
        std::printf("%s: p95 against the plain list %.2f; cards at most %d alive, %d made in all (%s %.0f passed), "
                    "%d frames making one\n",
                    name, floorP95 > 0 ? bench::percentile(run.intervals, 0.95) / floorP95 : 0, run.mostLive, run.made,
                    &run == &acrossRun ? "columns" : "rows",
                    run.travelled / (&run == &acrossRun ? columnPitch : pitch), run.framesMaking);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool downColumn = argc > 1 && QByteArray(argv[argc - 1]) == "--scroll-column";
    const bool scroll = downColumn || (argc > 1 && QByteArray(argv[argc - 1]) == "--scroll");
    const int rounds = argc > (scroll ? 2 : 1) ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string text = answerText();

    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    fake.on("GET", QStringLiteral("/staff/modules/captacion/board"),
            FakeResponse::raw(200, "application/json", QByteArray::fromStdString(text)));
    TestAppContext context;
    SessionData session;
    session.destinationId = QStringLiteral("bench");
    session.crmUrl = fake.baseUrl() + QStringLiteral("/bench");
    session.accessToken = QStringLiteral("tok");
    SectionLink link({{QStringLiteral("moduleKey"), QStringLiteral("captacion")}}, std::nullopt, nullptr);
    SectionContext section;
    section.session = session;
    section.key = QStringLiteral("module:captacion");
    section.screen = QStringLiteral("VehicleCaptureScreen");
    section.link = &link;
    VehicleCaptureScreen screen(context.context, section);
    while (!screen.snapshot().showsContent())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    const qint64 parse = median(rounds, [&] {
        const std::optional<Json> answer = json::parse(text);
        if (!answer)
            std::abort();
    });
    const qint64 board = median(rounds, [&] {
        const std::optional<Json> answer = json::parse(text);
        screen.show(answer->at("data"));
        if (screen.rows()->rowCount() != captureCount || screen.columns()->rowCount() != 10)
            std::abort();
    });
    std::printf("answer bytes:           %zu\n", text.size());
    std::printf("parse alone (median):   %.2f ms\n", double(parse) / 1e6);
    std::printf("answer to column models: %.2f ms\n", double(board) / 1e6);
    std::printf("ratio:                  %.2f (goal <= 2.00)\n", double(board) / double(parse));
    if (!scroll)
        return 0;
    return frames(std::min(rounds, 7), text, downColumn);
}

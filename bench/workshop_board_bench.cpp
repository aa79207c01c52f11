// The workshop board with 5,000 repair orders: from the dashboard answer's text to a filled
// order list (parse, cards, list model), against parsing the same answer alone in the same run.
// The goal is at most twice the parse. Prints the medians and the ratio.
//
// With --frames (under xvfb-run) also the board page: from opening it to its first frame
// (against a board of a dozen orders, the sizes taken in turn), then a run of flings down the
// list with the interval of every frame drawn and the order cards made on the way, against a
// plain ListView of rectangles flung the same way in the same run. Exits 1 when the answer takes
// more than twice the parse, or the fling's 95th percentile is above 1.5 times the plain list's.
//
//   workshop_board_bench [rounds]
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/workshop_board_bench [rounds] --frames

#include "core/models/json.h"
#include "core/network/crm_api.h"
#include "features/workshop/workshop_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include "plain_list_floor.h"
#include "scroll_frames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_WorkshopPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int orderCount = 5000;

std::string answerText(int orders = orderCount)
{
    Json items = Json::array();
    for (int i = 0; i < orders; ++i)
        items.push_back(Json{{"id", i + 1},
                             {"plate", json::ss(QStringLiteral("%1ABC").arg(1000 + i))},
                             {"client_name", json::ss(QStringLiteral("Cliente número %1").arg(i % 400))},
                             {"status_label", i % 3 ? "En reparación" : "Esperando piezas"},
                             {"vehicle_label", "Seat León 1.5 TSI"},
                             {"promised_delivery_at", "2026-03-09 18:00:00"},
                             {"priority_label", i % 5 ? "Media" : "Urgente"},
                             {"pending_parts_count", i % 4}});
    Json counters{{"active", orders}, {"waiting_parts", 1250}, {"ready_delivery", 300},
                  {"due_today", 42},      {"unassigned", 77},      {"overdue", 12}};
    return Json{{"data", {{"counters", counters}, {"items", items}}}}.dump();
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

constexpr int smallBoard = 12;
constexpr int flings = 12;
constexpr double flingVelocity = -8000; // pixels a second, down the list (clamped by the list)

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

StaffMobileModule everyOperation()
{
    Json operations = Json::array();
    for (const char *id : {"dashboard", "order", "reception_options"})
        operations.push_back(Json{{"id", id}, {"methods", Json::array({"GET"})}});
    for (const char *id : {"create_reception", "update_status", "update_planning", "add_note", "update_part_supply"})
        operations.push_back(Json{{"id", id}, {"methods", Json::array({"POST"})}});
    return StaffMobileModule::fromJson(
        Json{{"slug", "taller"}, {"screen_type", "workshop_v1"}, {"operations", operations}});
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// The order cards alive in `list`; each one not met before is marked and counted in `made`.
int liveCards(QQuickItem *list, int *made)
{
    int live = 0;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("orderCard")) {
            ++live;
            if (!item->property("benchSeen").toBool()) {
                item->setProperty("benchSeen", true);
                ++*made;
            }
            return;
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(list);
    return live;
}

struct Board
{
    QQuickWindow *window = nullptr;
    TestAppContext *context = nullptr;
    SectionLink *link = nullptr;
    SessionData session;
    WorkshopTab *tab = nullptr;

    struct Opening
    {
        double toFrameMs = -1;  // from making the tab (which asks for the board) to the frame
        double shownToFrameMs = -1; // from the board's arrival in the tab to the frame
    };

    Opening open()
    {
        std::atomic<bool> shown = false;
        std::atomic<bool> synced = false;
        std::atomic<qint64> frameNs = -1;
        qint64 shownNs = -1;
        QElapsedTimer clock;
        const auto sync = QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window, [&] { synced = synced || shown; },
            Qt::DirectConnection);
        const auto swap = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (synced && frameNs < 0)
                    frameNs = clock.nsecsElapsed();
            },
            Qt::DirectConnection);
        clock.start();
        SectionContext section;
        section.session = session;
        section.key = QStringLiteral("module:taller");
        section.screen = QStringLiteral("WorkshopTab");
        section.link = link;
        tab = new WorkshopTab(context->context, section);
        // Connected before the page, so the mark is taken before the page's bindings run.
        QObject::connect(tab, &WorkshopTab::boardChanged, tab, [&] {
            if (!shown && tab->snapshot().showsContent()) {
                shownNs = clock.nsecsElapsed();
                shown = true;
            }
        });
        QMetaObject::invokeMethod(window, "open", Q_ARG(QVariant, QVariant(WorkshopTab::pageSource())),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(tab)));
        QElapsedTimer wait;
        wait.start();
        while (frameNs < 0 && wait.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            window->update();
        }
        QObject::disconnect(sync);
        QObject::disconnect(swap);
        if (frameNs < 0)
            return {};
        return {double(frameNs) / 1e6, double(frameNs - shownNs) / 1e6};
    }

    void close()
    {
        QMetaObject::invokeMethod(window, "close");
        delete tab;
        tab = nullptr;
        settle(100);
    }
};

struct Fling
{
    std::vector<double> intervals;
    /// The render thread's time for each frame, drawing and swap.
    std::vector<double> renderMs;
    /// Frames in which a card was made.
    int framesMaking = 0;
    int mostLive = 0;
    int made = 0;
    double travelled = 0;
};

/// `flings` flings down `list`, each given when the last one has stopped, with every frame's
/// interval and the order cards alive and made.
Fling fling(QQuickWindow *window, QQuickItem *list)
{
    Fling result;
    liveCards(list, &result.made);
    QElapsedTimer clock;
    bool counting = false;
    const auto swap = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const int before = result.made;
        result.mostLive = std::max(result.mostLive, liveCards(list, &result.made));
        if (counting) {
            result.intervals.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (result.made > before)
                ++result.framesMaking;
        }
        clock.restart();
    });
    // Where a frame's time goes: the render thread's drawing up to the end of the swap (where a
    // software renderer does most of its work), timed on that thread.
    QElapsedTimer threads;
    threads.start();
    std::atomic<bool> measuring = false;
    std::atomic<qint64> renderStart = -1;
    std::vector<double> renderMs;
    const auto rendering = QObject::connect(
        window, &QQuickWindow::beforeRendering, window, [&] { renderStart = threads.nsecsElapsed(); },
        Qt::DirectConnection);
    const auto rendered = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (measuring && renderStart >= 0)
                renderMs.push_back(double(threads.nsecsElapsed() - renderStart) / 1e6);
        },
        Qt::DirectConnection);
    const double start = list->property("contentY").toReal();
    for (int i = 0; i < flings; ++i) {
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, flingVelocity));
        clock.restart();
        counting = true;
        measuring = true;
        QElapsedTimer limit;
        limit.start();
        settle(20);
        while (list->property("moving").toBool() && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        measuring = false;
        counting = false;
    }
    QObject::disconnect(swap);
    QObject::disconnect(rendering);
    QObject::disconnect(rendered);
    result.renderMs = std::move(renderMs);
    result.travelled = list->property("contentY").toReal() - start;
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int frames(int rounds)
{
    QQmlEngine engine;
    prepareToolkit(engine);
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    const QByteArray large = QByteArray::fromStdString(answerText());
    const QByteArray small = QByteArray::fromStdString(answerText(smallBoard));
    TestAppContext context(QDateTime(QDate(2026, 3, 7), QTime(12, 0)));
    SectionLink link(SectionLink::Arguments{{QStringLiteral("moduleKey"), QStringLiteral("taller")}}, everyOperation(),
                     nullptr);
    Board board;
    board.context = &context;
    board.link = &link;
    board.session.destinationId = QStringLiteral("d1");
    board.session.crmUrl = fake.baseUrl();
    board.session.email = QStringLiteral("ana@acme.es");
    board.session.accessToken = QStringLiteral("tok");
    board.session.audience = QStringLiteral("staff");
    std::unique_ptr<QQuickWindow> window =
        createWindow(engine, themedWindowQml(QSize(412, 860), host), QUrl(QStringLiteral("qrc:/workshop_bench.qml")));
    if (!window) {
        std::fprintf(stderr, "workshop_board_bench: the window did not load\n");
        return 2;
    }
    board.window = window.get();
    const auto serve = [&fake](const QByteArray &answer) {
        fake.on("GET", "/staff/modules/taller/dashboard", FakeResponse::raw(200, "application/json", answer));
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
            if (opening.toFrameMs < 0 || board.tab->orders()->rowCount() != (many ? orderCount : smallBoard)) {
                std::fprintf(stderr, "workshop_board_bench: the board was not shown\n");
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
    QQuickItem *list = findItem(window->contentItem(), QStringLiteral("workshopList"));
    if (!list) {
        std::fprintf(stderr, "workshop_board_bench: no order list\n");
        return 2;
    }
    int madeAtFirst = 0;
    const int liveAtFirst = liveCards(list, &madeAtFirst);
    QQuickItem *card = findItem(list, QStringLiteral("orderCard"));
    const double pitch = (card ? card->height() : 0) + list->property("spacing").toReal();
    const Fling flung = fling(window.get(), list);
    const int rowsPassed = pitch > 0 ? int(flung.travelled / pitch) : 0;
    board.close();
    window.reset();

    std::unique_ptr<QQuickWindow> plainWindow = bench::plainListWindow(engine, orderCount, int(pitch) - 10, false);
    QQuickItem *plainList = plainWindow ? findItem(plainWindow->contentItem(), QStringLiteral("plainList")) : nullptr;
    if (!plainList) {
        std::fprintf(stderr, "workshop_board_bench: the plain list did not load\n");
        return 2;
    }
    settle(300);
    const Fling floor = fling(plainWindow.get(), plainList);
    plainWindow.reset();

    const auto over = [](const Fling &run, double ms) {
        return std::count_if(run.intervals.begin(), run.intervals.end(), [ms](double v) { return v > ms; });
    };
    const auto worst = [](const Fling &run) {
        return run.intervals.empty() ? 0.0 : *std::max_element(run.intervals.begin(), run.intervals.end());
    };
    std::printf("board page, open to first frame (median of %d): %d orders %.1f ms, %d orders %.1f ms\n", rounds,
                orderCount, median(largeOpen), smallBoard, median(smallOpen));
    std::printf("board page, board in the tab to first frame: %d orders %.1f ms, %d orders %.1f ms\n", orderCount,
                median(largeShown), smallBoard, median(smallShown));
    std::printf("cards after the first frame: %d alive of %d orders\n", liveAtFirst, orderCount);
    for (const auto &[name, run] : {std::pair<const char *, const Fling &>{"board", flung}, {"plain list", floor}})
        std::printf("fling x%d, %s: %zu frames, %.0f px travelled; interval median %.2f ms, p95 %.2f ms, worst "
                    "%.2f ms; over 16.7 ms: %td, over 33 ms: %td\n",
                    flings, name, run.intervals.size(), run.travelled, median(run.intervals),
                    bench::percentile(run.intervals, 0.95), worst(run), over(run, 16.7), over(run, 33.0));
    for (const auto &[name, run] : {std::pair<const char *, const Fling &>{"board", flung}, {"plain list", floor}})
        std::printf("  %s: render thread (draw and swap) median %.2f ms, p95 %.2f ms\n", name, median(run.renderMs),
                    bench::percentile(run.renderMs, 0.95));
    const double p95Ratio = bench::percentile(floor.intervals, 0.95) > 0
                                ? bench::percentile(flung.intervals, 0.95) / bench::percentile(floor.intervals, 0.95)
                                : 0;
    std::printf("fling p95 against the plain list: %.2f (limit 1.50, as for the other lists)\n", p95Ratio);
    std::printf("cards during the fling: at most %d alive, %d made in all (about %d rows passed, %d frames making "
                "one)\n",
                flung.mostLive, flung.made, rowsPassed, flung.framesMaking);
    return p95Ratio <= 1.5 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool withFrames = argc > 1 && std::strcmp(argv[argc - 1], "--frames") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (withFrames)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    const int rounds = argc > (withFrames ? 2 : 1) ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string text = answerText();

    const qint64 parse = median(rounds, [&] {
        const std::optional<Json> answer = json::parse(text);
        if (!answer)
            std::abort();
    });
    const qint64 board = median(rounds, [&] {
        const std::optional<Json> answer = json::parse(text);
        const Json &items = answer->at("data").at("items");
        std::vector<WorkshopOrderRow> rows;
        rows.reserve(items.size());
        int position = 0;
        for (const Json &item : items)
            if (item.is_object())
                rows.push_back(WorkshopOrderRow::fromJson(item, position++));
        WorkshopOrderListModel model;
        model.setRows(std::move(rows));
        if (model.rowCount() != orderCount)
            std::abort();
    });
    std::printf("answer bytes:           %zu\n", text.size());
    std::printf("parse alone (median):   %.2f ms\n", double(parse) / 1e6);
    std::printf("answer to list model:   %.2f ms\n", double(board) / 1e6);
    const double ratio = double(board) / double(parse);
    std::printf("ratio:                  %.2f (goal <= 2.00)\n", ratio);
    const int framed = withFrames ? frames(std::min(rounds, 7)) : 0;
    return framed != 0 ? framed : ratio <= 2.0 ? 0 : 1;
}

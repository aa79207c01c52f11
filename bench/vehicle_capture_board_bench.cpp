// The vehicle-capture board with 5,000 captures in 10 columns: from the board answer's text to
// the grouped column models and the table's list (parse, cards, one grouping pass), against
// parsing the same answer alone in the same run. The goal is at most twice the parse. With
// --scroll (under xvfb-run), the kanban's first frame and a horizontal fling across its columns:
// the frame intervals' 95th percentile and the frames over 33 ms.
//
//   vehicle_capture_board_bench [rounds] [--scroll]
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/vehicle_capture_board_bench 15 --scroll

#include "core/models/json.h"
#include "core/network/crm_api.h"
#include "features/vehicle_capture/vehicle_capture_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "scroll_frames.h"

#include <algorithm>
#include <cstdio>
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

std::string answerText()
{
    Json items = Json::array();
    Json counts = Json::object();
    for (int i = 0; i < captureCount; ++i) {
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
        {"data", {{"items", items}, {"columns", columns}, {"counts", counts}, {"total", captureCount}}}}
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

/// The kanban's first frame, then a horizontal fling across its columns.
int scrollFigures(VehicleCaptureScreen *screen)
{
    QQmlEngine engine;
    prepareToolkit(engine);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QQuickWindow> window =
        createPageWindow(engine, "", VehicleCaptureScreen::pageSource(), screen, {});
    QQuickItem *board = window ? findItem(window->contentItem(), QStringLiteral("captureKanban")) : nullptr;
    if (!board) {
        std::fprintf(stderr, "vehicle_capture_board_bench: the kanban was not shown\n");
        return 2;
    }
    // The window is shown by the harness; its first frame has been presented once it returns.
    const double firstFrame = double(timer.nsecsElapsed()) / 1e6;
    constexpr int frames = 240;
    // Ten columns of 280 px and their spacing, across and back.
    const double across = std::max(1.0, board->property("contentWidth").toReal() - board->width());
    const double step = across / (frames / 2);
    std::vector<double> there = bench::scrollFrames(window.get(), board, frames / 2, step, "contentX");
    std::vector<double> back = bench::scrollFrames(window.get(), board, frames / 2, -step, "contentX");
    there.insert(there.end(), back.begin(), back.end());
    const auto slow = std::count_if(there.begin(), there.end(), [](double ms) { return ms > 33.0; });
    std::printf("kanban first frame:     %.1f ms (window, page and visible columns)\n", firstFrame);
    std::printf("horizontal fling:       p95 %.2f ms, worst %.2f ms, %td of %zu frames over 33 ms\n",
                bench::percentile(there, 0.95), *std::max_element(there.begin(), there.end()), slow,
                there.size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool scroll = argc > 1 && QByteArray(argv[argc - 1]) == "--scroll";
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
    return scrollFigures(&screen);
}

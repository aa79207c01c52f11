// A conversation of 2,000 messages: the time from the server's answer to the first frame that
// shows it, and the frame times while scrolling it, against a plain ListView of rectangles
// scrolled the same way in the same run.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/chat_bench
//
// Prints both 95th percentiles and their ratio; exits 1 when the conversation's is above 1.5
// times the plain list's.

#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/chat/topic_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include "plain_list_floor.h"
#include "scroll_frames.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_ChatPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int messageCount = 2000;
constexpr int scrolledFrames = 600;
constexpr double scrollStep = 24; // logical pixels a frame


Json conversation()
{
    Json messages = Json::array();
    for (int i = 0; i < messageCount; ++i) {
        Json message{{"body_text", "Mensaje " + std::to_string(i) +
                                       (i % 3 ? ": revisamos el presupuesto y la visita del jueves." : "")},
                     {"actor", {{"id", i % 2 ? 1 : 2}, {"name", i % 2 ? "Ana Martín" : "Luis Romero"}}}};
        if (i % 7 == 0)
            message["mentions"] = Json::array({Json{{"entity_type", "task"}, {"entity_id", i + 1}}});
        messages.push_back(message);
    }
    return Json{{"topic", {{"id", 8}, {"title", "Largo"}, {"permissions", {{"can_post", true}}}}},
                {"messages", messages}};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    prepareToolkit(engine);
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    const QByteArray body = QByteArray::fromStdString(conversation().dump());
    fake.on("GET", "/staff/talvora/topics/8", FakeResponse::raw(200, "application/json", body));

    TestAppContext context;
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = fake.baseUrl();
    session.email = QStringLiteral("ana@acme.es");
    session.accessToken = QStringLiteral("tok");
    session.userId = 1;
    ChatTopic topic;
    topic.id = 8;
    auto *screen = new TopicScreen(context.context, session, topic, true);
    context.navigator->replaceAll({TopicScreen::pageSource(), screen});
    std::unique_ptr<QQuickWindow> window = createPageWindow(engine, "", TopicScreen::pageSource(), screen, {});
    if (!window) {
        std::fprintf(stderr, "chat_bench: the page did not load\n");
        return 2;
    }

    // From the answer (the conversation shown by the view-model) to the first frame whose scene
    // was synchronised after it: the render thread reads the scene while the GUI thread waits,
    // so a frame already under way does not count.
    QElapsedTimer answered;
    std::atomic<bool> shown = false;
    std::atomic<bool> synced = false;
    std::atomic<qint64> firstFrameNs = -1;
    QObject::connect(screen, &TopicScreen::conversationChanged, screen, [&] {
        if (screen->snapshot().showsContent() && !shown) {
            answered.start();
            shown = true;
        }
    });
    QObject::connect(
        window.get(), &QQuickWindow::afterSynchronizing, window.get(), [&] { synced = synced || shown; },
        Qt::DirectConnection);
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(),
        [&] {
            if (synced && firstFrameNs < 0)
                firstFrameNs = answered.nsecsElapsed();
        },
        Qt::DirectConnection);
    QElapsedTimer limit;
    limit.start();
    while (firstFrameNs < 0 && limit.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window->update();
    }
    const double firstFrame = firstFrameNs < 0 ? -1 : double(firstFrameNs) / 1e6;
    QQuickItem *list = findItem(window->contentItem(), QStringLiteral("messagesList"));
    if (!list || firstFrame < 0) {
        std::fprintf(stderr, "chat_bench: the conversation was not shown\n");
        return 2;
    }
    list->setProperty("contentY", 0);
    const std::vector<double> chat = bench::scrollFrames(window.get(), list, scrolledFrames, scrollStep);
    window.reset();

    const std::optional<std::vector<double>> plain =
        bench::plainListFloor(engine, 2000, 56, true, scrolledFrames, scrollStep);
    if (!plain) {
        std::fprintf(stderr, "chat_bench: the plain list did not load\n");
        return 2;
    }
    const std::vector<double> &floor = *plain;

    const double chatP95 = bench::percentile(chat, 0.95);
    const double floorP95 = bench::percentile(floor, 0.95);
    const double ratio = floorP95 > 0 ? chatP95 / floorP95 : 0;
    std::printf("messages: %d\n", messageCount);
    std::printf("answer to first frame: %.1f ms\n", firstFrame);
    std::printf("scroll p95: conversation %.2f ms, plain list %.2f ms (%zu and %zu frames)\n", chatP95, floorP95,
                chat.size(), floor.size());
    std::printf("ratio: %.2f (limit 1.50)\n", ratio);
    return ratio <= 1.5 ? 0 : 1;
}

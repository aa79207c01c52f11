// Frame time of a sign-in-like screen with the drifting background, against the same screen
// with the background standing still (frames then forced, so both render as often).
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/login_background_bench [seconds]
//
// Per frame it takes the render side's work (synchronising, rendering and swapping) and the
// interval between presented frames.

#include "core/presentation/app_appearance.h"
#include "core/presentation/platform_feedback.h"
#include "core/theme/app_theme.h"
#include "features/auth/productivity_stack_painter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QMutex>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Measures how long a window's frames take while its background animates, while it is held still,
// and for a nearly empty window as the floor. The program builds the scene from an embedded
// string, lets it warm up, then for each theme flips a motion switch and samples frames through
// the window's render signals. Those signals may fire on the render thread while the main thread
// keeps pumping events, so the samples are shared under a mutex. The main window is reused for
// four runs, so each run must leave it with no forced animation and no handlers connected.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_AuthPlugin)

namespace {

// What the sign-in screen draws over the background: brand card, texts, destination card,
// two fields, the main and the Google button.
const char scene[] = R"(
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Auth
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
ApplicationWindow {
    width: 1280; height: 720; visible: true
    color: AppAppearance.theme.background
    Material.theme: AppAppearance.dark ? Material.Dark : Material.Light
    property bool pulse: false
    Rectangle {
        width: 1; height: 1; color: "transparent"
        NumberAnimation on rotation { running: pulse; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
    AppBackdrop {
        anchors.fill: parent
        LoginProductivityBackground { objectName: "background"; anchors.fill: parent }
        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 48
            ColumnLayout {
                id: column
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                width: Math.min(420, parent.width - 48)
                spacing: 14
                Rectangle {
                    Layout.fillWidth: true; implicitHeight: 84; radius: 24; color: "#04132D"
                    border.color: Qt.rgba(0x72 / 255, 0xB7 / 255, 0xD3 / 255, 0.34)
                    Row {
                        anchors.verticalCenter: parent.verticalCenter; x: 18; spacing: 14
                        Rectangle { width: 48; height: 48; radius: 12; color: Qt.rgba(1, 1, 1, 0.12) }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text { text: "Vantelia"; color: "white"; font.pixelSize: 20; font.weight: Font.ExtraBold }
                            Text { text: "Espacio operativo del equipo"; color: "#C8D8ED"; font.pixelSize: 13 }
                        }
                    }
                }
                Text { text: "Bienvenido"; font.pixelSize: 28; font.weight: Font.Bold; color: AppAppearance.theme.onSurface }
                Text { text: "Acceso del equipo."; color: AppAppearance.theme.onSurfaceVariant }
                Rectangle {
                    Layout.fillWidth: true; implicitHeight: 64; radius: 18
                    color: AppAppearance.theme.cardColor
                    Text { anchors.verticalCenter: parent.verticalCenter; x: 52; text: "Norte CRM" }
                }
                TextField { Layout.fillWidth: true; placeholderText: "Correo electrónico" }
                TextField { Layout.fillWidth: true; placeholderText: "Contraseña"; echoMode: TextInput.Password }
                AppButton { Layout.fillWidth: true; Layout.preferredHeight: 56; text: "Iniciar sesión" }
                AppButton { Layout.fillWidth: true; filled: false; text: "Continuar con Google" }
            }
        }
    }
}
)";

// Lets the benchmark switch motion off by itself instead of following the platform. `set` emits
// the signal even when the value stays the same, so listeners must cope with a repeated value.
class StillMotion : public MotionSetting
{
public:
    bool disabled = false;
    [[nodiscard]] bool animationsDisabled() const override { return disabled; }
    void set(bool value)
    {
        disabled = value;
        Q_EMIT changed();
    }
};

// The samples of one run, in milliseconds. The vectors are filled independently and may differ in
// length, so equal indexes need not belong to the same frame.
struct Figures
{
    std::vector<double> work;     // ms, render side per frame: synchronise, render, swap
    std::vector<double> sync;     // ms of it synchronising (the canvas is painted here)
    std::vector<double> render;   // ms of it rendering
    std::vector<double> interval; // ms between presented frames
};

// Takes the vector by value because it sorts it, leaving the caller's samples in arrival order.
// The result is a measured sample, never an interpolation.
double percentile(std::vector<double> values, double share)
{
    // Without this, `size() - 1` would wrap around on an empty vector. A run that recorded nothing
    // therefore prints as 0.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank: with 300 samples, a share of 0.95 gives 0.95 * 299 + 0.5 =
    // 284.55, so index 284. With an even count the median is the upper middle one, and a share of
    // 1.0 gives the maximum.
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

// The rate divides by the requested duration, so `seconds` must be the value that was passed to
// `measure`.
void print(const char *name, const Figures &figures, double seconds)
{
    std::printf("%-22s frames %5zu (%5.1f/s)  work median %6.2f ms  p95 %6.2f ms  max %6.2f ms  "
                "(sync %5.2f, render %5.2f)  interval median %6.2f ms\n",
                name, figures.work.size(), double(figures.work.size()) / seconds,
                percentile(figures.work, 0.5), percentile(figures.work, 0.95), percentile(figures.work, 1.0),
                percentile(figures.sync, 0.5), percentile(figures.render, 0.5),
                percentile(figures.interval, 0.5));
}

/// Records the render side of each frame of `window` for `seconds`.
Figures measure(QQuickWindow *window, double seconds, bool forceFrames)
{
    Figures figures;
    // With a threaded render loop the handlers below run on the render thread, while this thread
    // clears `collecting` and copies the result. Both sides take this lock.
    QMutex mutex;
    QElapsedTimer clock;
    clock.start();
    // Here and in the next three variables, -1 means that the moment has not been seen yet.
    qint64 frameStart = -1;
    qint64 syncEnd = -1;
    qint64 renderStart = -1;
    qint64 lastSwap = -1;
    bool collecting = true;
    // The connection has to be direct: the window lives in the main thread, so an automatic
    // connection would queue the call from the render thread and stamp the time when the event
    // loop got to it.
    const auto begin = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            QMutexLocker locker(&mutex);
            frameStart = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    const auto synced = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            QMutexLocker locker(&mutex);
            syncEnd = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    const auto rendering = QObject::connect(
        window, &QQuickWindow::beforeRendering, window,
        [&] {
            QMutexLocker locker(&mutex);
            renderStart = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    const auto rendered = QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [&] {
            QMutexLocker locker(&mutex);
            if (collecting && renderStart >= 0)
                figures.render.push_back(double(clock.nsecsElapsed() - renderStart) / 1e6);
        },
        Qt::DirectConnection);
    const auto end = QObject::connect(
        window, &QQuickWindow::afterFrameEnd, window,
        [&] {
            QMutexLocker locker(&mutex);
            const qint64 now = clock.nsecsElapsed();
            // Skips a frame whose start was not seen, such as one already under way when the
            // handlers were connected.
            if (!collecting || frameStart < 0)
                return;
            figures.work.push_back(double(now - frameStart) / 1e6);
            // A `syncEnd` older than `frameStart` belongs to an earlier frame and would give a
            // negative time.
            if (syncEnd >= frameStart)
                figures.sync.push_back(double(syncEnd - frameStart) / 1e6);
            // The first recorded frame has no predecessor, so 240 work samples come with 239
            // intervals.
            if (lastSwap >= 0)
                figures.interval.push_back(double(now - lastSwap) / 1e6);
            lastSwap = now;
            // Marks the frame as consumed, so a further frame end without a new synchronisation is
            // not counted with an old start.
            frameStart = -1;
        },
        Qt::DirectConnection);
    // A one-pixel item turning keeps frames coming while the background stands still.
    window->setProperty("pulse", forceFrames);
    // Asks for a first frame even if nothing in the scene is moving yet.
    window->update();
    QElapsedTimer wall;
    wall.start();
    // Events must keep running here, since animations advance on this thread and a non-threaded
    // render loop also draws from it.
    while (wall.elapsed() < qint64(seconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    {
        // Closes the sample set before the handlers are removed, so a frame ending during the
        // teardown adds nothing.
        QMutexLocker locker(&mutex);
        collecting = false;
    }
    // The same window may be measured again without forced frames, and a pulse left running would
    // keep producing them.
    window->setProperty("pulse", false);
    QObject::disconnect(synced);
    QObject::disconnect(rendering);
    QObject::disconnect(rendered);
    QObject::disconnect(begin);
    QObject::disconnect(end);
    QMutexLocker locker(&mutex);
    return figures;
}

/// For comparison: what clearing and painting the whole canvas in every frame would cost.
void measurePainting(QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    QElapsedTimer timer;
    for (int frame = 0; frame < 300; ++frame) {
        // Started before the fill, so clearing and setting up the painter count as part of the
        // cost.
        timer.start();
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintProductivityStack(painter, QSizeF(size), frame / 300.0, false);
        // Ending the painter explicitly puts its finishing work inside the measured time.
        painter.end();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("(whole canvas %dx%d painted per frame instead: median %.2f ms, p95 %.2f ms)\n", size.width(),
                size.height(), percentile(times, 0.5), percentile(times, 0.95));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    // Without an argument each run lasts 4 seconds. An argument below 1, or one that is not a
    // number and so converts to 0, becomes 1.
    const double seconds = argc > 1 ? std::max(1.0, QString::fromLocal8Bit(argv[1]).toDouble()) : 4.0;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    (void)iconFontFamily();
    // Declared before the engine and the window, so it is destroyed after them.
    StillMotion motion;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(scene, QUrl());
    // `create` hands ownership to the caller. The pointer is null both when the QML fails to load
    // and when its root is not a window.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    PlatformFeedback *feedback = &PlatformFeedback::instance();
    AppAppearance *appearance = &AppAppearance::instance();
    feedback->setMotionSetting(&motion);
    window->show();
    // Found through the `objectName` set in the scene string, so the two names must change
    // together. The painter below it supplies the counters read later.
    auto *background = window->findChild<QQuickItem *>(QStringLiteral("background"));
    auto *painter = background->findChild<ProductivityStackPainter *>();
    // Keeps first-frame costs, such as showing the window and filling caches, out of the samples.
    QElapsedTimer warmUp;
    warmUp.start();
    while (warmUp.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    std::printf("render loop: %s, graphics: %s, window %dx%d, %.0f s each\n",
                qgetenv("QSG_RENDER_LOOP").isEmpty() ? "default" : qgetenv("QSG_RENDER_LOOP").constData(),
                window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL ? "OpenGL"
                                                                                           : "other",
                window->width(), window->height(), seconds);
    // The window size is in logical pixels. Multiplied by the pixel ratio, 1280x720 at a ratio of
    // 2 paints a 2560x1440 canvas.
    measurePainting(window->size() * window->devicePixelRatio());
    for (const bool dark : {false, true}) {
        // Toggles only on a mismatch, so the order is light then dark whichever theme was active
        // at the start.
        if (appearance->dark() != dark)
            appearance->toggle();
        motion.set(false);
        // The counters run on from earlier work, so a run's share is the difference: 500 before
        // and 740 after mean 240 placements.
        const int placedBefore = painter->updateCount();
        const int texturesBefore = painter->texturePaintCount();
        // Frames are not forced here, so the rate shows what the scene's own motion asks for.
        const Figures running = measure(window.get(), seconds, false);
        const int placed = painter->updateCount() - placedBefore;
        const int textures = painter->texturePaintCount() - texturesBefore;
        motion.set(true);
        const Figures still = measure(window.get(), seconds, true);
        std::printf("%s theme:\n", dark ? "dark" : "light");
        print("  background running", running, seconds);
        std::printf("  %-22s card placements %d, card texture paints %d\n", "", placed, textures);
        print("  background still", still, seconds);
    }
    // The floor of this machine: an empty window of the same size, one pixel turning.
    QQmlComponent emptyComponent(&engine);
    // Declares the same `pulse` property as the main scene, because `measure` sets it by name.
    emptyComponent.setData(R"(
import QtQuick
Window {
    width: 1280; height: 720; visible: true; color: "white"
    property bool pulse: false
    Rectangle {
        width: 1; height: 1; color: "transparent"
        NumberAnimation on rotation { running: pulse; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
}
)",
                           QUrl());
    // Removes the first window so that its rendering does not weigh on the floor figure.
    // `background` and `painter` pointed into it and must not be used from here on.
    window.reset();
    std::unique_ptr<QQuickWindow> empty(qobject_cast<QQuickWindow *>(emptyComponent.create()));
    // If this window cannot be created, its line is left out and the program still exits with 0.
    if (empty) {
        empty->show();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        print("empty window", measure(empty.get(), seconds, true), seconds);
    }
    // `motion` is a local object, so the shared instance is detached from it before it goes out of
    // scope.
    feedback->setMotionSetting(nullptr);
    return 0;
}

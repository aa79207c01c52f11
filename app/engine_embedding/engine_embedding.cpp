#include "app/engine_embedding/engine_embedding.h"

#include "desktop_host/engine/vantelia_engine_abi.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QWindow>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

struct VanteliaView
{
    // Holds the view as a child window until the host adopts it. Declared
    // first so that it goes last, after the owner has deleted the window.
    std::unique_ptr<QWindow> parking;
    std::unique_ptr<QObject> owner;
    QPointer<QQuickWindow> window;
};

struct VanteliaPluginRegistrar
{
    VanteliaView *view = nullptr;
    VanteliaChannelHandler handler = nullptr;
    void *userData = nullptr;
};

struct VanteliaEngine
{
    // Only when the host process had no application object yet.
    std::unique_ptr<QGuiApplication> application;
    std::map<std::string, std::unique_ptr<VanteliaPluginRegistrar>> registrars;
    VanteliaView *view = nullptr;
    QMetaObject::Connection nextFrame;
};

struct VanteliaViewController
{
    // The view goes before the engine: the window must not outlive its application.
    std::unique_ptr<VanteliaEngine> engine;
    std::unique_ptr<VanteliaView> view;
};

namespace engine_embedding {
namespace {

EmbeddedAppEntry &installedEntry()
{
    static EmbeddedAppEntry entry;
    return entry;
}

std::function<void()> &installedEnd()
{
    static std::function<void()> end;
    return end;
}

std::vector<VanteliaEngine *> &liveEngines()
{
    static std::vector<VanteliaEngine *> engines;
    return engines;
}

// QGuiApplication keeps references to these for its whole life.
int applicationArgc = 1;
char applicationName[] = "Vantelia";
char *applicationArgv[] = {applicationName, nullptr};

QStringList argumentsOf(const VanteliaEngineProject &project)
{
    QStringList arguments;
    for (int32_t i = 0; i < project.entrypoint_argc; ++i) {
        const char *argument = project.entrypoint_argv ? project.entrypoint_argv[i] : nullptr;
        arguments.append(QString::fromUtf8(argument ? argument : ""));
    }
    return arguments;
}

std::unique_ptr<VanteliaView> startApp(const QStringList &arguments, int width, int height)
{
    const EmbeddedAppEntry &entry = installedEntry();
    if (!entry) {
        return nullptr;
    }
    EmbeddedApp app = entry(arguments);
    if (app.window == nullptr) {
        return nullptr;
    }
    auto view = std::make_unique<VanteliaView>();
    view->owner = std::move(app.owner);
    view->window = app.window;
#if defined(Q_OS_WIN)
    // A child of a hidden window of our own, so that the host can re-parent it.
    view->parking = std::make_unique<QWindow>();
    view->parking->create();
    view->window->setParent(view->parking.get());
#endif
    view->window->resize(width, height);
    view->window->show();
    return view;
}

VanteliaViewController *create(int32_t width, int32_t height, const VanteliaEngineProject *project)
{
    if (project == nullptr || project->struct_size < sizeof(VanteliaEngineProject) || width <= 0 ||
        height <= 0) {
        return nullptr;
    }
    auto controller = std::make_unique<VanteliaViewController>();
    controller->engine = std::make_unique<VanteliaEngine>();
    if (QGuiApplication::instance() == nullptr) {
        // The toolkit's plug-ins travel with the app library, not with the host program.
        if (project->aot_library_path != nullptr) {
            const QString libraryFolder =
                QFileInfo(QString::fromUtf8(project->aot_library_path)).absolutePath();
            QCoreApplication::addLibraryPath(libraryFolder + QStringLiteral("/plugins"));
        }
        controller->engine->application = std::make_unique<QGuiApplication>(applicationArgc, applicationArgv);
    }
    // Only the default entry exists; a named one is not ours to run.
    if (project->entrypoint == nullptr) {
        controller->view = startApp(argumentsOf(*project), width, height);
    }
    controller->engine->view = controller->view.get();
    liveEngines().push_back(controller->engine.get());
    return controller.release();
}

void release(VanteliaViewController *controller)
{
    if (controller == nullptr) {
        return;
    }
    auto &engines = liveEngines();
    std::erase(engines, controller->engine.get());
    if (controller->view) {
        if (controller->view->window && !controller->view->owner) {
            delete controller->view->window.data();
        }
        controller->view.reset();
    }
    delete controller;
}

VanteliaEngine *engineOf(VanteliaViewController *controller)
{
    return controller->engine.get();
}

VanteliaView *viewOf(VanteliaViewController *controller)
{
    return controller->view.get();
}

void forceRedraw(VanteliaViewController *controller)
{
    if (controller->view && controller->view->window) {
        controller->view->window->update();
    }
}

int32_t handleTopLevelMessage(VanteliaViewController *, void *, uint32_t, uintptr_t, intptr_t, intptr_t *)
{
    // Qt's own window receives its messages directly; the host's frame has
    // nothing for the scene.
    return 0;
}

void *nativeWindow(VanteliaView *view)
{
    if (view == nullptr || !view->window) {
        return nullptr;
    }
    return reinterpret_cast<void *>(view->window->winId());
}

void setNextFrameCallback(VanteliaEngine *engine, VanteliaNextFrameCallback callback, void *userData)
{
    QObject::disconnect(engine->nextFrame);
    if (callback == nullptr || engine->view == nullptr || !engine->view->window) {
        return;
    }
    // frameSwapped may come from the render thread; the callback belongs on the UI thread.
    engine->nextFrame = QObject::connect(
        engine->view->window, &QQuickWindow::frameSwapped, engine->view->window,
        [callback, userData]() { callback(userData); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void reloadSystemFonts(VanteliaEngine *)
{
    // Qt 6.4 cannot rescan the system's fonts while running; fonts installed
    // meanwhile appear after a restart.
}

VanteliaPluginRegistrar *pluginRegistrar(VanteliaEngine *engine, const char *pluginName)
{
    if (pluginName == nullptr) {
        return nullptr;
    }
    auto &registrar = engine->registrars[pluginName];
    if (!registrar) {
        registrar = std::make_unique<VanteliaPluginRegistrar>();
        registrar->view = engine->view;
    }
    return registrar.get();
}

void *registrarViewWindow(VanteliaPluginRegistrar *registrar)
{
    return nativeWindow(registrar->view);
}

void setChannelHandler(VanteliaPluginRegistrar *registrar, VanteliaChannelHandler handler, void *userData)
{
    registrar->handler = handler;
    registrar->userData = userData;
}

void resyncOutputStreams()
{
#if defined(Q_OS_WIN)
    // This library has its own C runtime: point its streams at the new console too.
    if (GetConsoleWindow() != nullptr) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

void shutDown()
{
    // Once: the host calls it at its end, and nothing of the app runs after it.
    if (auto end = std::exchange(installedEnd(), nullptr)) {
        end();
    }
}

constexpr VanteliaEngineInterface engineInterface = {
    VANTELIA_ENGINE_ABI_VERSION,
    sizeof(VanteliaEngineInterface),
    &create,
    &release,
    &engineOf,
    &viewOf,
    &forceRedraw,
    &handleTopLevelMessage,
    &nativeWindow,
    &setNextFrameCallback,
    &reloadSystemFonts,
    &pluginRegistrar,
    &registrarViewWindow,
    &setChannelHandler,
    &resyncOutputStreams,
    &shutDown,
};

} // namespace

void setEmbeddedAppEntry(EmbeddedAppEntry entry)
{
    installedEntry() = std::move(entry);
}

void setEmbeddedAppEnd(std::function<void()> end)
{
    installedEnd() = std::move(end);
}

bool callPluginNativeHalf(const QByteArray &pluginName, const QByteArray &method, const QByteArray &message)
{
    const auto &engines = liveEngines();
    if (engines.empty()) {
        return false;
    }
    const auto &registrars = engines.back()->registrars;
    const auto found = registrars.find(pluginName.toStdString());
    if (found == registrars.end() || found->second->handler == nullptr) {
        return false;
    }
    const VanteliaPluginRegistrar &registrar = *found->second;
    return registrar.handler(registrar.userData, method.constData(),
                             reinterpret_cast<const uint8_t *>(message.constData()),
                             static_cast<size_t>(message.size())) != 0;
}

} // namespace engine_embedding

extern "C" VANTELIA_ENGINE_EXPORT const VanteliaEngineInterface *vantelia_engine_interface(void)
{
    return &engine_embedding::engineInterface;
}

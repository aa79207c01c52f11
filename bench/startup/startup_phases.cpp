// The app's start step by step, with a timestamp after each step on stdout ("phase <name>
// <steady clock in ns>"), ending at the root view's first frame. The steps are those of the
// app's entry (startVanteliaApp and the root view's constructor), taken apart: the application
// object, the toolkit's set-up, the fonts, the platform's facilities, the QML engine, the QML
// modules' imports, the root view, the facilities with the gate's page, and the first frame.
// startup_bench runs it.
#include "app/app_context_factory.h"
#include "app/app_root.h"
#include "app/brivanta_mobile_app.h"
#include "core/presentation/app_appearance.h"
#include "core/presentation/app_messenger.h"
#include "core/services/platform/app_lifecycle.h"
#include "core/services/platform/system_theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <chrono>
#include <memory>
#include <cstdio>
#include <unistd.h>

namespace {

void mark(const char *phase)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("phase %s %lld\n", phase,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// What the root view and the gate's page import.
const QByteArray importsOnly = "import QtQuick\n"
                               "import QtQuick.Controls.Material\n"
                               "import QtQuick.Layouts\n"
                               "import Vantelia.App\n"
                               "import Vantelia.Core.Presentation\n"
                               "import Vantelia.Core.Widgets\n"
                               "import Vantelia.Bootstrap\n"
                               "QtObject {}\n";

} // namespace

int main(int argc, char **argv)
{
    mark("main");
    QGuiApplication application(argc, argv);
    mark("application");
    initialiseToolkit();
    mark("toolkit");
    static_cast<void>(QFontDatabase::families());
    mark("fonts");
    QtAppLifecycle lifecycle;
    PlatformSystemTheme systemTheme;
    AppAppearance::instance().setSystemTheme(&systemTheme);
    mark("platform");
    // As the root view builds itself, with the imports first.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    mark("qml-engine");
    {
        QQmlComponent imports(&engine);
        imports.setData(importsOnly, QUrl());
        delete imports.create();
    }
    mark("imports");
    AppRoot root(&lifecycle);
    appMessengerKey().attach(root.messenger());
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantelia/App/BrivantaMobileApp.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{QStringLiteral("root"), QVariant::fromValue(&root)}})));
    if (!window)
        return 4;
    mark("root-view");
    const std::shared_ptr<AppContext> context = makeDeviceContext(root, window.get());
    root.navigator()->replaceAll(startPage(*context));
    mark("gate-page");
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(),
        [] {
            mark("first-frame");
            std::fflush(stdout);
            _exit(0);
        },
        Qt::QueuedConnection);
    window->show();
    return QGuiApplication::exec();
}

#include "app_entry.h"

#include "app/app_context_factory.h"
#include "app/brivanta_mobile_app.h"
#include "app/engine_embedding/engine_embedding.h"
#include "core/webauth/app_instance_channel.h"
#include "core/webauth/desktop_scheme_handler.h"
#include "core/webauth/web_auth_callback_inbox.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <cstdlib>

namespace {

/// Brings the window to the front: through the Windows host's plug-in when it has one (only the
/// host's frame may take the foreground there), else by Qt.
void bringToFront(QWindow *window)
{
    if (!engine_embedding::callPluginNativeHalf(QByteArrayLiteral("VanteliaWindowToFrontPlugin"),
                                                QByteArrayLiteral("bringToFront")))
        raiseWindow(window);
}

/// Later starts of the app reach this one: their addresses go to Google sign-in, and the window
/// comes to the front.
void serveLaterStartsOf(AppInstanceChannel &channel, QWindow *window)
{
    const QPointer<QWindow> shown(window);
    serveLaterStarts(channel, WebAuthCallbackInbox::forProcess(), [shown] {
        if (shown)
            bringToFront(shown);
    });
}

// The Windows host starts the same root view through the engine interface, and ends the app
// through it; the entry and the end are installed once, when this library is loaded.
const bool embeddedEntryInstalled = [] {
    // The host runs no Qt event loop of its own, so nothing quits one: it calls this at its end.
    engine_embedding::setEmbeddedAppEnd([] { finishDevicePreferences(); });
    engine_embedding::setEmbeddedAppEntry([](const QStringList &arguments) -> engine_embedding::EmbeddedApp {
        auto channel = std::make_unique<AppInstanceChannel>();
        switch (channel->claim(AppInstanceChannel::callbackArgument(arguments))) {
        case AppInstanceChannel::Claim::handedOver:
            // The running instance took this start over. The host has shown nothing yet and
            // holds nothing that must be closed; without a view it would end with a failure.
            std::_Exit(0);
        case AppInstanceChannel::Claim::unanswered:
            return {};
        case AppInstanceChannel::Claim::first:
            break;
        }
        engine_embedding::EmbeddedApp app = startVanteliaApp();
        if (app.window == nullptr)
            return app;
        serveLaterStartsOf(*channel, app.window);
        channel.release()->setParent(app.owner.get());
        return app;
    });
    return true;
}();

} // namespace

int vantelia_app_main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    AppInstanceChannel channel;
    switch (channel.claim(AppInstanceChannel::callbackArgument(QCoreApplication::arguments().mid(1)))) {
    case AppInstanceChannel::Claim::handedOver:
        return 0;
    case AppInstanceChannel::Claim::unanswered:
        return 1;
    case AppInstanceChannel::Claim::first:
        break;
    }
    engine_embedding::EmbeddedApp app = startVanteliaApp();
    if (app.window == nullptr)
        return 1;
    serveLaterStartsOf(channel, app.window);
#if defined(Q_OS_LINUX)
    // The browser's callback comes back through the desktop's handler of the scheme: this
    // runner. Written after the first frame, which does not need it; failures change nothing.
    QObject::connect(
        app.window, &QQuickWindow::frameSwapped, &channel,
        [] {
            QTimer::singleShot(0, [] {
                static_cast<void>(desktop_scheme_handler::install(QCoreApplication::applicationFilePath()));
            });
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
#endif
    app.window->show();
    const int code = QGuiApplication::exec();
    app.owner.reset();
    return code;
}

#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QQuickWindow;

/// The app's side of the engine interface that the Windows host loads from
/// data\app.so (desktop_host/engine/vantelia_engine_abi.h): a view controller
/// is a Qt Quick root window started through the app's embedded entry.
namespace engine_embedding {

/// What the app's embedded entry started: the root window that becomes the
/// engine's view, and whatever keeps it alive (for instance its QML engine).
/// Releasing the view controller deletes the owner, or the window itself when
/// there is no owner.
struct EmbeddedApp
{
    std::unique_ptr<QObject> owner;
    QQuickWindow *window = nullptr;
};

/// Builds the app's root window for the host's arguments (program name left
/// out). An app without a window (nullptr) counts as a failed start.
using EmbeddedAppEntry = std::function<EmbeddedApp(const QStringList &arguments)>;

/// Installs the entry that view controllers start; the app installs its own
/// once, when its library is loaded. Without one no view can be created.
void setEmbeddedAppEntry(EmbeddedAppEntry entry);

/// Installs what the app does at its end when the host ends it (its last
/// writes, its own threads); the app installs its own with its entry.
void setEmbeddedAppEnd(std::function<void()> end);

/// Hands a message to the native half that the host installed for a platform
/// plug-in of the newest live engine. False when there is none or it declined.
bool callPluginNativeHalf(const QByteArray &pluginName, const QByteArray &method,
                          const QByteArray &message = {});

} // namespace engine_embedding

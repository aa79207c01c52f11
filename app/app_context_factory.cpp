#include "app_context_factory.h"

#include "core/presentation/camera_capture.h"
#include "core/presentation/dialog_file_picker.h"
#include "core/services/platform/encrypted_file_storage.h"
#include "core/services/platform/keychain_master_key.h"
#include "core/services/platform/owner_only_files.h"
#include "core/services/platform/settings_preferences.h"
#include "core/webauth/system_browser_auth_session.h"
#include "feature_routes.h"
#include "features/bootstrap/bootstrap_gate.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>

namespace {

// The user's alone, also when an earlier run left it open to others.
QString dataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    owner_only::makeFolder(folder);
    return folder;
}

std::shared_ptr<SettingsPreferences> &madePreferences()
{
    static std::shared_ptr<SettingsPreferences> preferences;
    return preferences;
}

} // namespace

std::shared_ptr<Preferences> devicePreferences()
{
    std::shared_ptr<SettingsPreferences> &preferences = madePreferences();
    if (!preferences) {
        preferences =
            std::make_shared<SettingsPreferences>(dataFolder() + QStringLiteral("/preferences.ini"));
        // A quit ends the event loop and then the program: what waits is written before.
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             &finishDevicePreferences);
    }
    return preferences;
}

void finishDevicePreferences()
{
    if (const std::shared_ptr<SettingsPreferences> &preferences = madePreferences())
        preferences->finish();
}

std::shared_ptr<AppContext> makeDeviceContext(AppRoot &root, QWindow *window)
{
    auto context = std::make_shared<AppContext>();
    context->navigator = root.navigator();
    context->dialogs = root.dialogs();
    context->sheets = root.sheets();
    context->messenger = root.messenger();
    context->lifecycle = root.lifecycle();
    context->preferences = devicePreferences();
    context->secureStorage = std::make_shared<EncryptedFileStorage>(dataFolder() + QStringLiteral("/secure"),
                                                                    std::make_shared<KeychainMasterKey>());
    context->clock = std::make_shared<SystemClock>();
    context->urlLauncher = std::make_shared<DesktopUrlLauncher>();
    const auto privateFolder = std::make_shared<PrivateTempFolder>();
    // A photo or PDF of an earlier run is nobody's business now.
    privateFolder->removeLeftovers();
    context->privateFiles = privateFolder;
    context->share = std::make_shared<DesktopShare>(context->urlLauncher, privateFolder);
    context->filePicker = std::make_shared<DialogFilePicker>(root.dialogs());
    context->cameraImagePicker = std::make_shared<DialogCameraImagePicker>(root.dialogs(), privateFolder);
    context->webAuth = std::make_shared<SystemBrowserAuthSession>(context->urlLauncher, root.dialogs(),
                                                                  WebAuthCallbackInbox::forProcess());
    // Leaving is what the platform's close does: the Linux runner quits, the Windows host hides.
    QPointer<QWindow> shown(window);
    context->leaveApplication = [shown] {
        if (shown)
            shown->close();
    };

    // Each feature puts its screens into the shared context's routes, so that every screen they
    // open sees the same routes.
    installFeatureRoutes(*context);
    return context;
}

NavigatorPage startPage(const AppContext &context)
{
    return {BootstrapGate::pageSource(), new BootstrapGate(context)};
}

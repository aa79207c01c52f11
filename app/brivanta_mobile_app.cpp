#include "brivanta_mobile_app.h"
#include "qml_pages/vantelia_app_root.h"

#include "app_context_factory.h"

#include "core/presentation/app_appearance.h"
#include "core/services/app_update_service.h"
#include "core/services/mobile_push_service.h"
#include "core/services/platform/settings_preferences.h"
#include "core/services/platform/system_theme.h"
#include "core/theme/app_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WebAuthPlugin)
// Every feature's QML module.
#include "feature_plugins.h"

namespace {

const QUrl rootViewSource = qml_pages::app_root::BrivantaMobileApp();

/// The platform's facilities of one run of the app, and the root view over them.
class AppRuntime : public QObject
{
public:
    AppRuntime()
    {
        m_lifecycle = new QtAppLifecycle(this);
        m_systemTheme = new PlatformSystemTheme(this);
        AppAppearance::instance().setSystemTheme(m_systemTheme);
        m_view = new BrivantaMobileApp(m_lifecycle, this);
        if (m_view->window() == nullptr)
            return;
        m_context = makeDeviceContext(m_view->root(), m_view->window());
        startOver(*m_context, startPage(*m_context));
    }
    ~AppRuntime() override
    {
        delete m_view; // the window goes before the facilities it uses
        AppAppearance::instance().setSystemTheme(nullptr);
    }

    [[nodiscard]] QQuickWindow *window() const { return m_view->window(); }

private:
    QtAppLifecycle *m_lifecycle = nullptr;
    PlatformSystemTheme *m_systemTheme = nullptr;
    BrivantaMobileApp *m_view = nullptr;
    std::shared_ptr<AppContext> m_context;
};

} // namespace

BrivantaMobileApp::BrivantaMobileApp(AppLifecycle *lifecycle, QObject *parent)
    : QObject(parent), m_engine(std::make_unique<QQmlEngine>()), m_root(new AppRoot(lifecycle, this))
{
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // With a file selector the toolkit's own dialogs (the file dialog) come in the style's
    // variant, whose colours are the theme's, not in the plain one's fixed palette.
    new QQmlFileSelector(m_engine.get(), m_engine.get());
    appMessengerKey().attach(m_root->messenger());

    QQmlComponent component(m_engine.get(), rootViewSource);
    // Creating from a component that failed to load would crash inside the toolkit.
    QObject *created =
        component.isReady()
            ? component.createWithInitialProperties({{QStringLiteral("root"), QVariant::fromValue(m_root)}})
            : nullptr;
    m_window.reset(qobject_cast<QQuickWindow *>(created));
    if (!m_window) {
        delete created;
        m_errorText = component.errorString();
        return;
    }
}

BrivantaMobileApp::~BrivantaMobileApp()
{
    m_window.reset();
}

QUrl BrivantaMobileApp::placeholderPageSource()
{
    return qml_pages::app_root::StartPlaceholderPage();
}

void initialiseToolkit()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vantelia"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantelia"));
    // The app's own text is Spanish; the toolkit's own labels and pickers stay in English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    (void)iconFontFamily();
}

engine_embedding::EmbeddedApp startVanteliaApp()
{
    initialiseToolkit();

    AppUpdateSettings updates = AppUpdateService::instance().settings();
    updates.preferences = devicePreferences();
    AppUpdateService::instance().configure(std::move(updates));

    auto runtime = std::make_unique<AppRuntime>();
    QQuickWindow *window = runtime->window();
    if (window == nullptr)
        return {};
    // An empty step, not waited for.
    static_cast<void>(MobilePushService::instance().start());
    return {std::move(runtime), window};
}

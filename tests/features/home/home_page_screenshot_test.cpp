#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/theme/app_theme.h"
#include "features/home/home_screen.h"
#include "home_test_capabilities.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_HomePlugin)

using namespace test_support;
using namespace std::chrono_literals;

using home_test::fullCapabilities;

namespace {

// A phone-sized window with the page, the sheets, the dialogs and the snack bars over it.
const char harness[] = R"(
import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

ApplicationWindow {
    id: window
    required property url pageSource
    required property QtObject pageModel
    required property SheetHost sheets
    required property DialogHost dialogs
    required property AppMessenger messenger
    width: 412
    height: 860
    visible: true
    color: AppAppearance.theme.background
    font.family: AppAppearance.theme.fontFamily
    Material.theme: AppAppearance.dark ? Material.Dark : Material.Light
    Material.primary: AppAppearance.theme.primary
    Material.accent: AppAppearance.theme.primary
    Material.foreground: AppAppearance.theme.onSurface
    Material.background: AppAppearance.theme.surface

    AppBackdrop {
        anchors.fill: parent
        Loader {
            objectName: "page"
            anchors.fill: parent
            Component.onCompleted: setSource(window.pageSource, { "model": window.pageModel })
        }
    }
    AppSnackBarHost { messenger: window.messenger }
    AppSheetHost { host: window.sheets }
    AppDialogHost { host: window.dialogs }
}
)";

QStringList qmlWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/")))
        qmlWarnings << message;
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

int countVisible(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return 0;
    int count = item->objectName() == name ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += countVisible(child, name);
    return count;
}

QQuickItem *findTitled(QQuickItem *item, const QString &name, const QString &title)
{
    if (item->objectName() == name && item->property("title").toString() == title)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findTitled(child, name, title))
            return found;
    }
    return nullptr;
}

} // namespace

/// Renders the home shell under a display server, full and minimal, light and dark, online and
/// offline, with the drawer open, and keeps the pictures for a person to look at.
class HomePageScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fullOnlineLight();
    void minimalOnlineLight();
    void fullOfflineDark();
    void minimalOfflineDark();

private:
    HomeScreen *open(Json capabilities, bool offline);
    bool show(HomeScreen *shell);
    QQuickItem *item(const char *name) const
    {
        return findItem(m_window->contentItem(), QLatin1String(name));
    }
    int visible(const char *name) const { return countVisible(m_window->contentItem(), QLatin1String(name)); }
    bool shoot(const QString &name);
    void setDark(bool dark);

    FakeCrm m_fake;
    QQmlEngine m_engine;
    Navigator m_navigator;
    SheetHost m_sheets;
    DialogHost m_dialogs;
    AppMessenger m_messenger;
    FakeAppLifecycle m_lifecycle;
    std::unique_ptr<QQuickWindow> m_window;
    int m_counter = 0;
};

void HomePageScreenshotTest::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    (void)iconFontFamily();
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 2ms});
    qInstallMessageHandler(collectWarnings);
}

void HomePageScreenshotTest::init()
{
    qmlWarnings.clear();
    m_fake.reset();
    m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json({{"data", {{"id", 7}}}}));
    m_fake.on("POST", QStringLiteral("/staff/auth/heartbeat"), FakeResponse::json(Json::object()));
    m_fake.on("GET", QStringLiteral("/staff/modules"),
              FakeResponse::json({{"items",
                                   {{{"slug", "fichaje"},
                                     {"title", "Fichaje"},
                                     {"icon", "schedule"},
                                     {"screen_type", "time_clock_v1"}},
                                    {{"slug", "taller"},
                                     {"title", "Taller"},
                                     {"icon", "car_repair"},
                                     {"screen_type", "workshop_v1"}}}}}));
}

void HomePageScreenshotTest::cleanup()
{
    m_sheets.closeAll();
    m_dialogs.closeAll();
    m_messenger.clearSnackBars();
    m_window.reset();
    m_navigator.replaceAll({QUrl(QStringLiteral("qrc:/login.qml")), nullptr});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(qmlWarnings.isEmpty(), qPrintable(qmlWarnings.join(QLatin1Char('\n'))));
}

void HomePageScreenshotTest::setDark(bool dark)
{
    if (AppAppearance::instance().dark() != dark)
        AppAppearance::instance().toggle();
}

HomeScreen *HomePageScreenshotTest::open(Json capabilities, bool offline)
{
    AppContext context;
    context.navigator = &m_navigator;
    context.sheets = &m_sheets;
    context.dialogs = &m_dialogs;
    context.messenger = &m_messenger;
    context.lifecycle = &m_lifecycle;
    context.preferences = std::make_shared<MemoryPreferences>();
    context.secureStorage = std::make_shared<MemorySecureStorage>();
    context.clock = std::make_shared<FixedClock>();
    context.leaveApplication = [] {};
    context.routes.login = [](std::optional<QString>) {
        return NavigatorPage{QUrl(QStringLiteral("qrc:/login.qml")), nullptr};
    };
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    // Offline the shell sends nothing: a tenant address shows how the card reads it.
    session.crmUrl = offline ? QStringLiteral("https://acme.vantelia.cloud")
                             : m_fake.baseUrl() + QStringLiteral("/s%1").arg(++m_counter);
    session.email = QStringLiteral("ana.perez@acme.es");
    session.accessToken = QStringLiteral("t");
    session.displayName = QStringLiteral("Ana Pérez");
    session.capabilities = std::move(capabilities);
    HomeScreenTiming timing;
    timing.checkInterval = 10min;
    auto *shell = new HomeScreen(std::move(context), std::move(session), offline, timing);
    m_navigator.replaceAll({HomeScreen::pageSource(), shell});
    if (!offline) {
        QSignalSpy loaded(shell, &HomeScreen::modulesLoaded);
        if (!loaded.wait(5000))
            return nullptr;
    }
    return shell;
}

bool HomePageScreenshotTest::show(HomeScreen *shell)
{
    QQmlComponent component(&m_engine);
    component.setData(harness, QUrl(QStringLiteral("qrc:/home_harness.qml")));
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return false;
    }
    QObject *created = component.createWithInitialProperties(
        {{QStringLiteral("pageSource"), HomeScreen::pageSource()},
         {QStringLiteral("pageModel"), QVariant::fromValue(shell)},
         {QStringLiteral("sheets"), QVariant::fromValue(&m_sheets)},
         {QStringLiteral("dialogs"), QVariant::fromValue(&m_dialogs)},
         {QStringLiteral("messenger"), QVariant::fromValue(&m_messenger)}});
    m_window.reset(qobject_cast<QQuickWindow *>(created));
    if (!m_window || !QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    QQuickItem *page = item("page");
    if (!page || !page->property("item").value<QObject *>()) {
        qWarning("%s", qPrintable(qmlWarnings.join(QLatin1Char('\n'))));
        return false;
    }
    return true;
}

bool HomePageScreenshotTest::shoot(const QString &name)
{
    QTest::qWait(450); // the drawer slides, the tile reads
    const QImage image = m_window->grabWindow();
    QDir().mkpath(QStringLiteral(VANTELIA_SCREENSHOT_DIR));
    return !image.isNull() && image.save(QStringLiteral(VANTELIA_SCREENSHOT_DIR "/%1.png").arg(name));
}

void HomePageScreenshotTest::fullOnlineLight()
{
    setDark(false);
    HomeScreen *shell = open(fullCapabilities(), false);
    QVERIFY(shell);
    QVERIFY(show(shell));
    QVERIFY(item("quickBar")->isVisible());
    QCOMPARE(visible("quickEntry"), 5);
    QVERIFY(!item("connectionButton")->isVisible());
    QVERIFY(shoot(QStringLiteral("home_full_light_online")));

    shell->selectResource(QStringLiteral("tasks"));
    QCOMPARE(visible("sectionBody"), 1);
    QVERIFY(shoot(QStringLiteral("home_full_light_online_tasks")));

    shell->openDrawer();
    QVERIFY(item("moreToolsHeading")->isVisible());
    QCOMPARE(visible("drawerTile"), 9);
    QVERIFY(shoot(QStringLiteral("home_full_light_online_drawer")));

    // A tile closes the drawer and shows its section.
    QQuickItem *tile =
        findTitled(item("drawerList"), QStringLiteral("drawerTile"), QStringLiteral("Fichaje"));
    QVERIFY(tile);
    QMetaObject::invokeMethod(tile, "clicked");
    QVERIFY(!shell->drawerOpen());
    QCOMPARE(shell->title(), QStringLiteral("Fichaje"));
    QVERIFY(shoot(QStringLiteral("home_full_light_online_module")));
}

void HomePageScreenshotTest::minimalOnlineLight()
{
    setDark(false);
    HomeScreen *shell = open(Json::object(), false);
    QVERIFY(shell);
    QVERIFY(show(shell));
    QVERIFY(!item("quickBar")->isVisible());
    QVERIFY(shoot(QStringLiteral("home_minimal_light_online")));
    shell->openDrawer();
    // Modules are always visible; with none of them only "Inicio" would be there.
    QCOMPARE(visible("drawerTile"), 2);
    QVERIFY(shoot(QStringLiteral("home_minimal_light_online_drawer")));
}

void HomePageScreenshotTest::fullOfflineDark()
{
    setDark(true);
    HomeScreen *shell = open(fullCapabilities(), true);
    QVERIFY(show(shell));
    QVERIFY(item("connectionButton")->isVisible());
    shell->selectResource(QStringLiteral("proposals"));
    QVERIFY(item("financeBackButton")->isVisible());
    QVERIFY(shoot(QStringLiteral("home_full_dark_offline")));
    shell->openDrawer();
    QVERIFY(item("connectionCardRetry")->isVisible());
    QVERIFY(shoot(QStringLiteral("home_full_dark_offline_drawer")));
    shell->closeDrawer();
    QMetaObject::invokeMethod(item("accountButton"), "clicked");
    QVERIFY(shoot(QStringLiteral("home_full_dark_offline_account_menu")));
    setDark(false);
}

void HomePageScreenshotTest::minimalOfflineDark()
{
    setDark(true);
    HomeScreen *shell = open(Json::object(), true);
    QVERIFY(show(shell));
    QVERIFY(!item("quickBar")->isVisible());
    shell->openDrawer();
    QCOMPARE(visible("drawerTile"), 0);
    QVERIFY(!item("moreToolsHeading")->isVisible());
    QCOMPARE(visible("homeTile"), 1);
    QVERIFY(shoot(QStringLiteral("home_minimal_dark_offline_drawer")));
    setDark(false);
}

QTEST_MAIN(HomePageScreenshotTest)
#include "home_page_screenshot_test.moc"

#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/theme/app_theme.h"
#include "features/portal/portal_home_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/platform_fakes.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_PortalPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// A phone-sized window with the page over the backdrop and the snack bars.
const char harness[] = R"(
import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

ApplicationWindow {
    id: window
    required property url pageSource
    required property QtObject pageModel
    required property AppMessenger messenger
    width: 412
    height: 860
    visible: true
    color: AppAppearance.theme.background
    font.family: AppAppearance.theme.fontFamily
    Material.theme: AppAppearance.dark ? Material.Dark : Material.Light
    Material.primary: AppAppearance.theme.primary
    Material.accent: AppAppearance.theme.primary

    AppBackdrop {
        anchors.fill: parent
        Loader {
            objectName: "page"
            anchors.fill: parent
            Component.onCompleted: setSource(window.pageSource, { "model": window.pageModel })
        }
    }
    AppSnackBarHost { messenger: window.messenger }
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

} // namespace

/// Renders the portal home under a display server, loaded in both themes and failed, and keeps
/// the pictures for a person to look at.
class PortalHomeScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void loaded_data();
    void loaded();
    void loadError();

private:
    PortalHomeScreen *openHome();
    bool show(PortalHomeScreen *home);
    QQuickItem *item(const char *name) const
    {
        return findItem(m_window->contentItem(), QLatin1String(name));
    }
    bool shoot(const QString &name);

    FakeCrm m_fake;
    FakeSystemTheme m_system{false};
    QQmlEngine m_engine;
    Navigator m_navigator;
    AppMessenger m_messenger;
    std::unique_ptr<QQuickWindow> m_window;
    QString m_base;
    int m_counter = 0;
};

void PortalHomeScreenshotTest::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    (void)iconFontFamily();
    AppAppearance::instance().setSystemTheme(&m_system);
    CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    qInstallMessageHandler(collectWarnings);
}

void PortalHomeScreenshotTest::init()
{
    qmlWarnings.clear();
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
}

void PortalHomeScreenshotTest::cleanup()
{
    m_window.reset();
    m_navigator.replaceAll({QUrl(QStringLiteral("qrc:/login.qml")), nullptr});
    m_system.setDark(false);
    QVERIFY2(qmlWarnings.isEmpty(), qPrintable(qmlWarnings.join(QLatin1Char('\n'))));
}

void PortalHomeScreenshotTest::cleanupTestCase()
{
    AppAppearance::instance().setSystemTheme(nullptr);
}

PortalHomeScreen *PortalHomeScreenshotTest::openHome()
{
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = m_base;
    session.email = QStringLiteral("ana.ruiz@cliente.es");
    session.displayName = QStringLiteral("Ana Ruiz");
    session.accessToken = QStringLiteral("tok");
    session.audience = QStringLiteral("portal");
    AppContext context;
    context.navigator = &m_navigator;
    context.messenger = &m_messenger;
    context.secureStorage = std::make_shared<MemorySecureStorage>();
    context.preferences = std::make_shared<MemoryPreferences>();
    auto *home = new PortalHomeScreen(std::move(context), session);
    m_navigator.replaceAll({PortalHomeScreen::pageSource(), home});
    return home;
}

bool PortalHomeScreenshotTest::show(PortalHomeScreen *home)
{
    QQmlComponent component(&m_engine);
    component.setData(harness, QUrl(QStringLiteral("qrc:/portal_harness.qml")));
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return false;
    }
    QObject *created = component.createWithInitialProperties(
        {{QStringLiteral("pageSource"), PortalHomeScreen::pageSource()},
         {QStringLiteral("pageModel"), QVariant::fromValue(static_cast<QObject *>(home))},
         {QStringLiteral("messenger"), QVariant::fromValue(&m_messenger)}});
    m_window.reset(qobject_cast<QQuickWindow *>(created));
    return m_window && QTest::qWaitForWindowExposed(m_window.get());
}

bool PortalHomeScreenshotTest::shoot(const QString &name)
{
    QTest::qWait(400); // the cards' entry settles
    const QImage image = m_window->grabWindow();
    QDir().mkpath(QStringLiteral(VANTELIA_SCREENSHOT_DIR));
    return !image.isNull() && image.save(QStringLiteral(VANTELIA_SCREENSHOT_DIR "/%1.png").arg(name));
}

void PortalHomeScreenshotTest::loaded_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void PortalHomeScreenshotTest::loaded()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on(
        "GET", "/portal/summary",
        FakeResponse::json(
            {{"data", {{"tickets", {{"open", 3}, {"answered_staff", "1"}}}, {"upcoming_meetings", 2}}}}));
    PortalHomeScreen *home = openHome();
    PortalRoutes routes;
    routes.tickets = [](SessionData) {
        return NavigatorPage{QUrl(QStringLiteral("qrc:/tickets.qml")), new QObject};
    };
    home->setRoutes(routes);
    QVERIFY(show(home));
    QTRY_VERIFY(item("portalContent") && item("portalContent")->isVisible());
    QVERIFY(!item("loadError")->isVisible());
    QVERIFY(!item("loadingSpinner")->isVisible());
    QCOMPARE(item("refreshAction")->property("text").toString(), QStringLiteral("Actualizar"));
    QCOMPARE(item("signOutAction")->property("text").toString(), QStringLiteral("Cerrar sesión"));
    QTRY_VERIFY(item("openTicketsCard"));
    QCOMPARE(findItem(item("openTicketsCard"), QStringLiteral("summaryValue"))->property("text").toString(),
             QStringLiteral("3"));
    QVERIFY(item("ticketsButton")->isEnabled());
    QVERIFY(!item("meetingsButton")->isEnabled());
    QVERIFY(!item("upcomingMeetingsCard")->isEnabled());
    QVERIFY(
        shoot(dark ? QStringLiteral("portal_home_loaded_dark") : QStringLiteral("portal_home_loaded_light")));

    // "Actualizar datos" loads again.
    QMetaObject::invokeMethod(item("reloadButton"), "clicked");
    QTRY_COMPARE(m_fake.requestsTo(QStringLiteral("/portal/summary")).size(), std::size_t(2));
    QTRY_VERIFY(!home->loading());
}

void PortalHomeScreenshotTest::loadError()
{
    m_fake.on("GET", "/portal/summary",
              FakeResponse::json({{"message", "El portal no está disponible."}}, 422));
    PortalHomeScreen *home = openHome();
    QVERIFY(show(home));
    QTRY_VERIFY(item("loadError") && item("loadError")->isVisible());
    QVERIFY(!item("portalContent")->isVisible());
    QCOMPARE(item("loadErrorMessage")->property("text").toString(),
             QStringLiteral("El portal no está disponible."));
    QVERIFY(shoot(QStringLiteral("portal_home_error")));

    m_fake.on("GET", "/portal/summary", FakeResponse::json({{"data", {{"upcoming_meetings", 1}}}}));
    QMetaObject::invokeMethod(item("loadErrorRetry"), "clicked");
    QTRY_VERIFY(item("portalContent")->isVisible());
    QVERIFY(!item("loadError")->isVisible());
}

QTEST_MAIN(PortalHomeScreenshotTest)
#include "portal_home_screenshot_test.moc"

/*
 * Opens the portal home page in a real window against a fake CRM, checks what shows after a
 * successful and a failed load, and saves a picture of each. A test registers the server's answers
 * first; openHome() then puts the screen model on the navigator, and show() builds the window that
 * item() and shoot() read from. init() gives each run a new app context and base URL, and
 * cleanup() fails the run if QML gave a warning.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/portal/portal_home_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins have to be named in the program itself; otherwise the linker may
// leave them out and the QML imports fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_PortalPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The snack bars over the page.
const char hosts[] = R"(
    required property AppMessenger messenger
    AppSnackBarHost { messenger: window.messenger }
)";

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
    PortalHomeScreen *openHome(AppRoutes routes = {});
    bool show(PortalHomeScreen *home);
    // Looks the item up anew on each call, so it also finds items the page creates late. It starts
    // from m_window, so show() must have run.
    QQuickItem *item(const char *name) const
    {
        return findItem(m_window->contentItem(), QLatin1String(name));
    }
    bool shoot(const QString &name);

    FakeCrm m_fake;
    // AppAppearance is given a pointer to this member in initTestCase() and loses it in
    // cleanupTestCase(), so it must live through the whole run.
    FakeSystemTheme m_system{false};
    QQmlEngine m_engine;
    std::unique_ptr<TestAppContext> m_app;
    std::unique_ptr<QQuickWindow> m_window;
    QString m_base;
    int m_counter = 0;
};

void PortalHomeScreenshotTest::initTestCase()
{
    prepareToolkit(m_engine);
    AppAppearance::instance().setSystemTheme(&m_system);
    CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});
    collectQmlWarnings();
}

void PortalHomeScreenshotTest::init()
{
    clearQmlWarnings();
    m_app = std::make_unique<TestAppContext>();
    m_fake.reset();
    // The counter goes up before it is used, so a full run takes /t1 for the light row, /t2 for
    // the dark row and /t3 for loadError().
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

void PortalHomeScreenshotTest::cleanup()
{
    // The window goes first because its page still uses the messenger of the app context and the
    // model on its navigator.
    m_window.reset();
    m_app.reset();
    m_system.setDark(false);
    // Checked last: a failed check returns from the function, and warnings raised while the window
    // closes count too.
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

void PortalHomeScreenshotTest::cleanupTestCase()
{
    AppAppearance::instance().setSystemTheme(nullptr);
}

PortalHomeScreen *PortalHomeScreenshotTest::openHome(AppRoutes routes)
{
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = m_base;
    session.email = QStringLiteral("ana.ruiz@cliente.es");
    session.displayName = QStringLiteral("Ana Ruiz");
    session.accessToken = QStringLiteral("tok");
    session.audience = QStringLiteral("portal");
    // A copy, so the routes given here reach this screen and leave the shared context as it was.
    AppContext context = m_app->context;
    context.routes = std::move(routes);
    auto *home = new PortalHomeScreen(std::move(context), session);
    m_app->navigator->replaceAll({PortalHomeScreen::pageSource(), home});
    return home;
}

bool PortalHomeScreenshotTest::show(PortalHomeScreen *home)
{
    m_window = createPageWindow(m_engine, hosts, PortalHomeScreen::pageSource(), home,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    return m_window != nullptr;
}

bool PortalHomeScreenshotTest::shoot(const QString &name)
{
    // The cards' entry settles.
    return saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR), name);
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
    // Set before the page exists, so the picture cannot catch a change of theme half way.
    m_system.setDark(dark);
    m_fake.on(
        "GET", "/portal/summary",
        FakeResponse::json(
            {{"data", {{"tickets", {{"open", 3}, {"answered_staff", "1"}}}, {"upcoming_meetings", 2}}}}));
    AppRoutes routes;
    // Tickets get a route and meetings get none, which is why ticketsButton is expected to be
    // enabled below, and meetingsButton and upcomingMeetingsCard disabled.
    routes.portalTickets = [](SessionData) {
        return NavigatorPage{QUrl(QStringLiteral("qrc:/tickets.qml")), new QObject};
    };
    PortalHomeScreen *home = openHome(routes);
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
    UI_VERIFY(scrollIntoView(m_window.get(), item("reloadButton")));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("reloadButton")));
    // One request from opening the page and one from the button make two.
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
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // Registered again for the same path, this answer takes the place of the refusal. It has no
    // ticket counts, and the page must still show its content.
    m_fake.on("GET", "/portal/summary", FakeResponse::json({{"data", {{"upcoming_meetings", 1}}}}));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("loadErrorRetry")));
    QTRY_VERIFY(item("portalContent") && item("portalContent")->isVisible());
    QVERIFY(!item("loadError")->isVisible());
}

QTEST_MAIN(PortalHomeScreenshotTest)
#include "portal_home_screenshot_test.moc"

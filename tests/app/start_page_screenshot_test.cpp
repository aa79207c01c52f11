/*
 * Runs the real root view once for the whole case and puts a new start-up gate in it for each
 * test. initTestCase builds the view, points the context at the view's hosts and installs the
 * routes; openGate relies on all of that. Each test waits for the gate to settle on a kind of
 * content, checks items found by name in the window, saves a screenshot and fails on collected QML
 * warnings.
 */
#include "app/brivanta_mobile_app.h"
#include "core/presentation/app_appearance.h"
#include "core/services/destination_store.h"
#include "features/auth/destination_settings_screen.h"
#include "features/auth/login_screen.h"
#include "features/bootstrap/bootstrap_gate.h"
#include "feature_routes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQuickItem>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;


/// The start-up gate inside the real root view: its failure view and the sign-in screen it shows
/// as its own content load and render.
class StartPageScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void failureView();
    void signInScreenAsContent();
    void destinationDialogOverTheSettings();

private:
    BootstrapGate *openGate();
    // Looks the name up again on each call, so a wait can pick up an item that QML creates later.
    // Waiting callers test the result for null first.
    QQuickItem *item(const char *name) const
    {
        return findItem(m_view->window()->contentItem(), QLatin1String(name));
    }
    [[nodiscard]] bool shoot(const QString &name);

    FakeSystemTheme m_system{false};
    // Must be declared before m_context, which is bound to its context member, and before m_view,
    // which gets its lifecycle pointer.
    TestAppContext m_app{QDateTime::currentDateTime()};
    std::unique_ptr<BrivantaMobileApp> m_view;
    AppContext &m_context = m_app.context;
};

void StartPageScreenshotTest::initTestCase()
{
    initialiseToolkit();
    collectQmlWarnings();
    // The appearance object is a singleton and gets a pointer to a member of this test, so
    // cleanupTestCase has to take it back.
    AppAppearance::instance().setSystemTheme(&m_system);
    refuseUpdateChecks();

    m_view = std::make_unique<BrivantaMobileApp>(m_app.lifecycle.get());
    QVERIFY2(m_view->window() != nullptr, qPrintable(m_view->errorText()));
    m_view->window()->resize(412, 860);
    m_view->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view->window()));

    // The screens live in the root view's own hosts.
    m_context.navigator = m_view->root().navigator();
    // Has to follow the creation of the view and precede the first gate, which is built from this
    // context.
    m_context.dialogs = m_view->root().dialogs();
    m_context.sheets = m_view->root().sheets();
    m_context.messenger = m_view->root().messenger();
    // The gate's sign-in and PIN screens come through the app's real routes.
    installFeatureRoutes(m_context);
}

void StartPageScreenshotTest::cleanupTestCase()
{
    // The view goes first, while the fake theme is still attached.
    m_view.reset();
    AppAppearance::instance().setSystemTheme(nullptr);
}

BootstrapGate *StartPageScreenshotTest::openGate()
{
    // A new gate for each test means that no test sees the content state another one left behind.
    auto *gate = new BootstrapGate(m_context);

    m_view->root().navigator()->replaceAll({BootstrapGate::pageSource(), gate});
    return gate;
}

bool StartPageScreenshotTest::shoot(const QString &name)
{
    return saveScreenshot(grabAfter(m_view->window(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR), name);
}

void StartPageScreenshotTest::failureView()
{
    // Set before the gate opens, so its first read of the preferences fails. It is cleared once
    // the failure shows, because the later tests share these preferences.
    m_app.preferences->failReads = true;
    BootstrapGate *gate = openGate();
    QTRY_COMPARE(gate->content(), BootstrapGate::Content::Failure);
    m_app.preferences->failReads = false;
    QTRY_VERIFY(item("failureTitle") && item("failureTitle")->isVisible());
    QCOMPARE(item("failureTitle")->property("text").toString(), QStringLiteral("No se pudo recuperar la sesión"));
    QVERIFY(item("retryButton")->isVisible());
    QVERIFY(!item("clearButton")->isVisible()); // the destination could not be read
    QVERIFY(shoot(QStringLiteral("start_gate_failure")));
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

void StartPageScreenshotTest::signInScreenAsContent()
{
    BootstrapGate *gate = openGate();
    QTRY_COMPARE(gate->content(), BootstrapGate::Content::Login);
    QVERIFY(qobject_cast<LoginScreen *>(gate->contentModel()));
    QQuickItem *content = item("gateContent");
    QVERIFY(content);
    // The enum value is read as a plain int. A Loader that failed would stay at 3 (Error) and the
    // wait would time out.
    QTRY_COMPARE(content->property("status").toInt(), 1); // Loader.Ready
    // The spinner has to be hidden before the grab, or it would be in the picture.
    QTRY_VERIFY(item("gateSpinner") && !item("gateSpinner")->isVisible());
    QVERIFY(shoot(QStringLiteral("start_gate_sign_in")));
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

void StartPageScreenshotTest::destinationDialogOverTheSettings()
{
    BootstrapGate *gate = openGate();
    QTRY_COMPARE(gate->content(), BootstrapGate::Content::Login);
    auto *login = qobject_cast<LoginScreen *>(gate->contentModel());
    login->openSettings();
    QTRY_VERIFY(qobject_cast<DestinationSettingsScreen *>(m_view->root().navigator()->topModel()));
    // The wait above yields no value, so the cast is repeated once the settings are known to be on
    // top.
    auto *settings = qobject_cast<DestinationSettingsScreen *>(m_view->root().navigator()->topModel());
    // The empty list's button is tapped next, and the list is known to be empty only after
    // loading.
    QTRY_VERIFY(!settings->loading());
    // A real tap on the empty list's "Añadir URL manual", once the push has brought it in.
    UI_VERIFY(clickNamed(m_view->window(), QStringLiteral("emptyAddButton")));
    QTRY_COMPARE(m_view->root().dialogs()->depth(), 1);
    QTRY_VERIFY(item("nameField") && item("nameField")->isVisible());
    QVERIFY(shoot(QStringLiteral("start_destination_dialog")));
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    // The view is shared by the whole case, so the dialog is closed and its end awaited.
    m_view->root().dialogs()->dismiss();
    QTRY_COMPARE(m_view->root().dialogs()->depth(), 0);
}

QTEST_MAIN(StartPageScreenshotTest)
#include "start_page_screenshot_test.moc"

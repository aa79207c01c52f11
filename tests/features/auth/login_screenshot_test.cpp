/*
 * Shows the real sign-in page in a window, with a scripted fake server behind it, checks what the
 * page displays and saves pictures of its states. The engine, the window and the app context are
 * made once and shared by the whole run, while the preferences and the model are made anew for a
 * test. A test gets its model from screen(), hands it to the page through the harness functions in
 * the window, then reads items by name or clicks them. After the test the page is unloaded before
 * the model it is bound to, and a QML warning collected meanwhile fails the test.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/services/destination_store.h"
#include "core/webauth/system_browser_auth_session.h"
#include "features/auth/login_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/ui_input.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QQmlEngine>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// These QML modules are linked statically, so their plugins have to be imported by name here;
// otherwise the engine would not find the types the harness and the page use.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WebAuthPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// A phone-sized window over the backdrop. The page is shown as the start-up gate shows it
// (a Loader) or as the root view does (a StackView page).
const char harness[] = R"(
    required property DialogHost dialogs
    AppBackdrop {
        anchors.fill: parent
        Loader { id: loader; objectName: "loader"; anchors.fill: parent }
        StackView { id: stack; objectName: "stack"; anchors.fill: parent }
    }
    AppDialogHost { host: window.dialogs }

    function showInLoader(source, model) { loader.setSource(source, { "model": model }) }
    function showInStack(source, model) { stack.push(source, { "model": model }, StackView.Immediate) }
    function clear() { loader.source = ""; stack.clear(StackView.Immediate) }
)";

} // namespace

/// The sign-in page as the toolkit draws it, staff and portal, credentials and code step, in
/// both themes; pictures go to build/screenshots for a person to look at.
class LoginScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void staffAndPortal_data();
    void staffAndPortal();
    void codeStep();
    void refusedSubmit();
    void asAStackPage();
    void googleWaitsForTheBrowser();

private:
    // The model returned stays owned by m_model and is valid until cleanup(). A second call
    // destroys the first model, so call it before a page is shown.
    LoginScreen *screen(CrmAudience audience, std::optional<QString> message = std::nullopt);
    void showInLoader(LoginScreen *model);
    QQuickItem *item(const char *name) const
    {
        return findItem(m_window->contentItem(), QLatin1String(name));
    }
    bool shoot(const QString &name);
    void setDark(bool dark) { m_system.setDark(dark); }

    // AppAppearance gets a plain pointer to this member, which is why cleanupTestCase() takes it
    // back.
    FakeSystemTheme m_system{false};
    FakeCrm m_fake;
    // Counts the calls of screen() over the whole run and is not reset between tests.
    int m_counter = 0;
    // Members are destroyed in reverse order, so the engine and the app context, declared before
    // the window, outlive it.
    QQmlEngine m_engine;
    TestAppContext m_app{QDateTime::currentDateTime()};
    // Replaced by init(), so a destination saved by one test is not there for the next.
    std::shared_ptr<MemoryPreferences> m_preferences;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<LoginScreen> m_model;
};

void LoginScreenshotTest::initTestCase()
{
    prepareToolkit(m_engine);
    AppAppearance::instance().setSystemTheme(&m_system);
    // Static set-up that holds for the whole run, so it comes before the first screen is made and
    // sends a request.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});
    // Before warnings are collected: a window that cannot be made says why in the output.
    m_window = createWindow(m_engine, themedWindowQml(QSize(412, 900), harness),
                            QUrl(QStringLiteral("qrc:/login_harness.qml")),
                            {{QStringLiteral("dialogs"), QVariant::fromValue(m_app.dialogs.get())}});
    QVERIFY(m_window);
    collectQmlWarnings();
}

void LoginScreenshotTest::cleanupTestCase()
{
    m_window.reset();
    // The appearance object is a singleton and would keep pointing at m_system after this test
    // object is gone. The window goes first, as its items follow the theme.
    AppAppearance::instance().setSystemTheme(nullptr);
}

void LoginScreenshotTest::init()
{
    // Warnings and scripted answers left from the test before must not count in this one.
    clearQmlWarnings();
    m_fake.reset();
    m_preferences = std::make_shared<MemoryPreferences>();
    // The navigator belongs to the shared context, so it is put back to a single known entry.
    m_app.navigator->replaceAll({QUrl(QStringLiteral("qrc:/gate.qml")), nullptr});
}

void LoginScreenshotTest::cleanup()
{
    // The cleared page goes before its model.
    const QPointer<QQuickItem> page(item("brandCard"));
    // The pointer turns null when the item is destroyed, which may take a turn of the event loop;
    // hence the wait below. If the test failed before a page appeared, the pointer is null from
    // the start and the wait ends at once.
    QMetaObject::invokeMethod(m_window.get(), "clear");
    QTRY_VERIFY(!page);
    m_model.reset();
    setDark(false);
    // Checked last, so that warnings raised while the page is taken down count too. A failure here
    // is reported against the test that has just run.
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

// Saves one destination for the given audience, then builds a model whose context has the same
// preferences and lets it load that destination. Both steps are waited for, so the model is ready
// when the caller gets it. A message, if given, goes to the model as it is made.
LoginScreen *LoginScreenshotTest::screen(CrmAudience audience, std::optional<QString> message)
{
    // A base address of its own for each call: the first ends in "/s1", the next in "/s2". Two
    // models thus do not share a destination address, even within one run.
    const QString base = m_fake.baseUrl() + QStringLiteral("/s%1").arg(++m_counter);
    const QString label = audience == CrmAudience::portal ? QStringLiteral("Portal de clientes Acme")
                                                          : QStringLiteral("Acme Taller");
    syncWait(DestinationStore(m_preferences)
                 .saveAll({{QStringLiteral("d"), base, label, audience}}, QStringLiteral("d")));
    // Only this copy gets the new stores and browser session; the shared context stays as it was
    // for later tests.
    AppContext context = m_app.context;
    context.preferences = m_preferences;
    context.secureStorage = std::make_shared<MemorySecureStorage>();
    // Given the same dialog host that the harness window draws, so the waiting dialog appears over
    // the page, where googleWaitsForTheBrowser() can find and click it.
    context.webAuth = std::make_shared<SystemBrowserAuthSession>(context.urlLauncher, m_app.dialogs.get(),
                                                                 std::make_shared<WebAuthCallbackInbox>());
    m_model = std::make_unique<LoginScreen>(std::move(context), std::move(message));
    syncWait(m_model->loadDestination());
    return m_model.get();
}

void LoginScreenshotTest::showInLoader(LoginScreen *model)
{
    // QML functions with untyped parameters take QVariant, and the argument types must match or
    // the call does nothing. The model is cast to QObject so that the variant holds a plain object
    // pointer, and the Loader sets it as an initial property, before the page is complete.
    QMetaObject::invokeMethod(m_window.get(), "showInLoader", Q_ARG(QVariant, LoginScreen::pageSource()),
                              Q_ARG(QVariant, QVariant::fromValue(static_cast<QObject *>(model))));
}

bool LoginScreenshotTest::shoot(const QString &name)
{
    // The theme change and the background settle.
    return saveScreenshot(grabAfter(m_window.get(), 300ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR), name);
}

void LoginScreenshotTest::staffAndPortal_data()
{
    // Each row runs the test once; "name" also goes into the picture names, so the staff row
    // writes login_staff_light and login_staff_dark.
    QTest::addColumn<CrmAudience>("audience");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("staff") << CrmAudience::staff << "staff"
                           << "Equipo";
    QTest::newRow("portal") << CrmAudience::portal << "portal"
                            << "Portal cliente";
}

void LoginScreenshotTest::staffAndPortal()
{
    QFETCH(CrmAudience, audience);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    LoginScreen *model = screen(audience);
    model->setEmail(QStringLiteral("ana@acme.es"));
    showInLoader(model);
    QTRY_VERIFY(item("passwordField"));
    // The email is set on the model but the password on its field, since the field is what holds
    // it.
    item("passwordField")->setProperty("text", QStringLiteral("secreto"));

    QVERIFY(item("brandCard")->isVisible());
    QTRY_COMPARE(item("logo")->property("status").toInt(), 1); // Image.Ready: the asset is bundled
    QCOMPARE(item("brandSubtitle")->property("text").toString(), model->brandSubtitle());
    QCOMPARE(item("destinationCaption")->property("text").toString(), caption);
    QVERIFY(item("emailField")->isVisible());
    QVERIFY(item("googleButton")->isVisible());
    QVERIFY(!item("codeField")->isVisible());
    QVERIFY(!item("leaveCodeStepButton")->isVisible());
    QVERIFY(!item("errorMessage")->isVisible());
    QVERIFY(item("settingsButton")->isEnabled());
    QCOMPARE(item("loginBackground")->width(), m_window->contentItem()->width());
    QVERIFY(shoot(QStringLiteral("login_%1_light").arg(name)));
    // The page stays loaded across the switch, so the dark picture also shows that its colours
    // follow a theme change while it is open.
    setDark(true);
    QVERIFY(shoot(QStringLiteral("login_%1_dark").arg(name)));
}

void LoginScreenshotTest::codeStep()
{
    // Two answers, used in turn: the first asks for a code, the second refuses it. The first is
    // held back 700 ms, which leaves room for the loading checks and for the 300 ms that shoot()
    // waits before its picture.
    m_fake.on(
        "POST", "/staff/auth/login",
        {FakeResponse::json({{"message", "Introduce el código"}, {"error_code", "two_factor_required"}}, 401)
             .afterHeaders(700ms),
         FakeResponse::json({{"message", "El código no es válido."}}, 422)});
    LoginScreen *model = screen(CrmAudience::staff);
    model->setEmail(QStringLiteral("ana@acme.es"));
    showInLoader(model);
    QTRY_VERIFY(item("passwordField"));
    item("passwordField")->setProperty("text", QStringLiteral("secreto"));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("submitButton")));
    // Checked without a retry: the model has to be loading by the time the click returns.
    QVERIFY(model->loading());
    QTRY_VERIFY(item("submitSpinner")->isVisible());
    QVERIFY(!item("submitButton")->isEnabled());
    QVERIFY(!item("googleButton")->isEnabled());
    QVERIFY(!item("settingsButton")->isEnabled());
    QVERIFY(!item("destinationCard")->isEnabled());
    QVERIFY(shoot(QStringLiteral("login_loading_light")));
    QTRY_VERIFY(model->codeStep());
    // Waited for separately, because the step may change a moment before the request is fully
    // over.
    QTRY_VERIFY(!model->loading());
    QVERIFY(item("codeField")->isVisible());
    QVERIFY(!item("emailField")->isVisible());
    QVERIFY(!item("googleButton")->isVisible());
    QVERIFY(item("leaveCodeStepButton")->isVisible());
    QVERIFY(shoot(QStringLiteral("login_code_step_light")));

    // The code's submit still sends the password typed before, which only its field holds.
    model->setCode(QStringLiteral("123456"));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("submitButton")));
    QTRY_COMPARE(model->error(), QStringLiteral("El código no es válido."));
    const auto logins = m_fake.requestsTo(QStringLiteral("/staff/auth/login"));
    // Also guards the indexing below, since a failed comparison leaves the test here.
    QCOMPARE(logins.size(), size_t(2));
    QCOMPARE(json::textOf(*logins[0].json, "password"), QStringLiteral("secreto"));
    QCOMPARE(json::textOf(*logins[1].json, "password"), QStringLiteral("secreto"));
    QCOMPARE(json::textOf(*logins[1].json, "otp"), QStringLiteral("123456"));
    setDark(true);
    QVERIFY(shoot(QStringLiteral("login_code_step_dark")));
}

void LoginScreenshotTest::refusedSubmit()
{
    // The message handed to the model is what the page shows as its error on opening. No server
    // answer is scripted, as the empty fields are to be refused before a request.
    LoginScreen *model =
        screen(CrmAudience::staff,
               QStringLiteral("La sesión ha caducado o el CRM la ha reiniciado. Inicia sesión de nuevo."));
    showInLoader(model);
    QTRY_VERIFY(item("errorMessage"));
    QVERIFY(item("errorMessage")->isVisible());
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("submitButton")));
    QTRY_COMPARE(model->emailError(), QStringLiteral("Indica tu correo."));
    // Read without a retry, so one submit has to report both fields together and not one after the
    // other.
    QCOMPARE(model->passwordError(), QStringLiteral("Indica tu contraseña."));
    // The search starts at the email field, so an error text in another field cannot answer for
    // it.
    QTRY_VERIFY(findItem(item("emailField"), QStringLiteral("errorText"))->isVisible());
    QVERIFY(shoot(QStringLiteral("login_refused_light")));
    setDark(true);
    QVERIFY(shoot(QStringLiteral("login_refused_dark")));
}

void LoginScreenshotTest::asAStackPage()
{
    LoginScreen *model = screen(CrmAudience::staff);
    QMetaObject::invokeMethod(m_window.get(), "showInStack", Q_ARG(QVariant, LoginScreen::pageSource()),
                              Q_ARG(QVariant, QVariant::fromValue(static_cast<QObject *>(model))));
    QTRY_VERIFY(item("brandCard"));
    // In a StackView the page gets its size from the stack, so this waits until the background
    // fills the window's height.
    QTRY_COMPARE(item("loginBackground")->height(), m_window->contentItem()->height());
    QVERIFY(item("submitButton")->isVisible());
}

void LoginScreenshotTest::googleWaitsForTheBrowser()
{
    // The start request answers with the address for the browser; from then on the sign-in stays
    // open until it is cancelled below.
    m_fake.on("POST", "/staff/auth/google/start",
              FakeResponse::json({{"data", {{"authorize_url", "https://accounts.example.com/o/oauth2/auth?state=x"}}}}));
    LoginScreen *model = screen(CrmAudience::staff);
    showInLoader(model);
    QTRY_VERIFY(item("googleButton"));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("googleButton")));
    // The browser has the page; the dialog over the sign-in screen says so.
    QTRY_VERIFY(item("waitMessage") && item("waitMessage")->isVisible());
    QCOMPARE(item("waitMessage")->property("text").toString(), QStringLiteral("Continúa el acceso en el navegador."));
    QCOMPARE(item("cancelButton")->property("text").toString(), QStringLiteral("Cancelar"));
    QVERIFY(model->loading());
    QVERIFY(shoot(QStringLiteral("login_google_waiting_light")));
    setDark(true);
    QVERIFY(shoot(QStringLiteral("login_google_waiting_dark")));

    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("cancelButton")));
    QTRY_COMPARE(model->error(), QStringLiteral("No fue posible completar el acceso con Google."));
    // The dialog host is shared by all tests, so a dialog left open would cover the next page.
    QTRY_COMPARE(m_app.dialogs->depth(), 0);
    QTRY_VERIFY(item("errorMessage") && item("errorMessage")->isVisible());
    QVERIFY(!model->loading());
}

// Makes the application object and runs the private slots. The moc include after it is needed
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(LoginScreenshotTest)
#include "login_screenshot_test.moc"

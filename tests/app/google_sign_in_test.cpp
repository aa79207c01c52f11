// Google sign-in end to end with real processes. This test is the running app: the sign-in screen
// with the browser session, the waiting dialog's host and the single-instance channel. A stand-in
// for the browser fetches the authorisation address from the fake CRM and follows its redirect to
// the callback; the desktop's part, starting the app again with that address, is played by
// starting the real runner, which hands it over. Everything runs in temporary XDG folders.
#include "core/network/crm_api.h"
#include "core/services/destination_store.h"
#include "core/services/session_store.h"
#include "core/webauth/app_instance_channel.h"
#include "core/webauth/desktop_scheme_handler.h"
#include "core/webauth/system_browser_auth_session.h"
#include "core/webauth/web_auth_wait_dialog.h"
#include "features/auth/app_lock_setup_screen.h"
#include "features/auth/login_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_tls.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QWindow>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Saved by init as the destination and used again to load the stored session, so both sides have
// to name the same id.
const QString destinationId = QStringLiteral("dest-1");
const QString pin = QStringLiteral("135790");

// The S256 transform of PKCE: the SHA-256 digest of the UTF-8 text in the URL alphabet, without
// padding. The 32 digest bytes give 43 characters, where plain base64 would end in one "=".
QString base64UrlSha256(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A request without a JSON body gives a null string, so the handlers can compare fields without
// checking for a body first.
QString bodyText(const RecordedRequest &request, std::string_view key)
{
    return request.json ? json::textOf(*request.json, key) : QString();
}

/// Starts the Linux runner with `arguments` and records how each start ended.
class Runner
{
public:
    // In the order the processes ended, not the order they were started. Tests compare the whole
    // list, so an unexpected extra start fails them too.
    QList<int> exitCodes;
    // Counts attempts, failed ones included; cleanup waits until exitCodes has as many entries.
    int started = 0;

    // Returns at once: the runner hands its address to this very process, which can only answer
    // while its event loop turns, so blocking here would stall both. With an empty `environment`
    // the child inherits this process's variables, which initTestCase has pointed at the temporary
    // folders.
    void start(const QStringList &arguments, const QProcessEnvironment &environment = {})
    {
        ++started;
        // Without a parent, the process is released by whichever handler below sees its end. They
        // use deleteLater because they run inside the process's own signal.
        auto *process = new QProcess();
        if (!environment.isEmpty())
            process->setProcessEnvironment(environment);
        QObject::connect(process, &QProcess::finished, process, [this, process](int code, QProcess::ExitStatus) {
            exitCodes.append(code);
            process->deleteLater();
        });
        // QProcess does not emit `finished` when the program cannot start, so that case needs its
        // own entry or cleanup would wait in vain. Other errors are left out: a crash also emits
        // `finished` and would be counted twice.
        QObject::connect(process, &QProcess::errorOccurred, process, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                // Keeps the count balanced while still failing every comparison with exit code 0.
                exitCodes.append(-1);
                process->deleteLater();
            }
        });
        process->start(QStringLiteral(VANTELIA_RUNNER), arguments);
    }
};

/// The user's browser: records what it was asked to open, fetches it from the fake CRM without
/// following redirects, and has the desktop start the app with the address it was sent to.
class BrowserStandIn : public UrlLauncher
{
public:
    // Keeps a reference, so the runner must outlive the browser; the test class declares m_runner
    // before m_browser for the same order.
    explicit BrowserStandIn(Runner &runner) : m_runner(runner) {}

    // Filled even while `hold` is set, since proceed() takes the held address from here.
    QList<QUrl> opened;
    /// The user stays on the provider's page (the sign-in waits).
    bool hold = false;
    /// Changes the callback address before the app gets it.
    std::function<QString(QString)> rewrite;

    /// The user goes on from the provider's page that was held.
    void proceed()
    {
        // Later launches are followed straight away. Calling proceed() again fetches the last
        // address once more without adding to `opened`, which is how a test sends a second
        // callback for the same sign-in.
        hold = false;
        if (!opened.isEmpty())
            follow(opened.last());
    }

protected:
    // Reports only that the browser took the address; the fetch and the start of the runner come
    // later, from the event loop.
    bool launch(const QUrl &url) override
    {
        opened.append(url);
        if (!hold)
            follow(url);
        return true;
    }

private:
    void follow(const QUrl &url)
    {
        QNetworkRequest request(url);
        request.setSslConfiguration(clientTlsConfiguration());
        // The redirect leads to the app's own scheme, which the network manager cannot fetch. The
        // Location header itself is what is needed here.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            QString location = QString::fromUtf8(reply->rawHeader("Location"));
            // An empty function counts as false, so the address passes unchanged unless a test
            // sets one.
            if (rewrite)
                location = rewrite(location);
            m_runner.start({location});
        });
    }

    Runner &m_runner;
    QNetworkAccessManager m_network;
};

} // namespace

// The folders, channel, inbox, window, fake and runner last for the whole run, while init gives
// each test, and each data row, a new browser, storage, navigator and dialog host. Sign-in tests
// then call open(), which needs all of these in place.
class GoogleSignInTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void signsInThroughTheBrowser();
    void forgedCallbackKeepsTheWait_data();
    void forgedCallbackKeepsTheWait();
    void strayCallbackIsIgnoredThenCancelar();
    void timeOut();
    void plainSecondStartRaisesTheWindow();
    void xdgOpenReachesTheRunningInstance();
    void runnerIsTheFirstInstance();

private:
    /// The tenant's Google side: the start gives an authorisation address on the fake itself,
    /// which redirects to the callback; the completion checks PKCE as a server would.
    void installGoogle();
    LoginScreen *open(WebAuthSettings settings = {});
    [[nodiscard]] AppLockSetupScreen *pinPage() const;
    // Null when no dialog is open or another kind is on top, so callers can poll it until the wait
    // begins or use it to check that it still goes on.
    [[nodiscard]] WebAuthWaitDialog *waitDialog() const
    {
        return qobject_cast<WebAuthWaitDialog *>(m_dialogs->topModel());
    }
    [[nodiscard]] QProcessEnvironment environmentWith(const QString &home) const;

    // Declared first and so destroyed last: the folders are removed only after the channel that
    // was opened in them.
    QTemporaryDir m_root;
    std::unique_ptr<AppInstanceChannel> m_channel;
    // The meeting point of both halves: serveLaterStarts connects it to the channel, and open()
    // gives the same inbox to the session.
    std::shared_ptr<WebAuthCallbackInbox> m_inbox = std::make_shared<WebAuthCallbackInbox>();
    QWindow m_window;

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    // Intent and challenge come from the latest start request; the completion handler checks its
    // own request against them.
    QString m_intent;
    QString m_challenge;
    QStringList m_completions; ///< the verifier of each well-formed completion
    Runner m_runner;
    std::shared_ptr<BrowserStandIn> m_browser;
    std::shared_ptr<MemoryPreferences> m_preferences;
    std::shared_ptr<MemorySecureStorage> m_storage;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<DialogHost> m_dialogs;
    std::shared_ptr<SystemBrowserAuthSession> m_session;
    // Which home routes were taken, in order; a sign-in that opened a home twice would show here.
    QStringList m_homes;
    QPointer<LoginScreen> m_screen;
};

void GoogleSignInTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Nothing here may touch the real user's desktop settings or reach a running app.
    const QString home = m_root.filePath(QStringLiteral("home"));
    const QString runtime = m_root.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
    // The XDG rules ask for a runtime folder that only its owner can access.
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The variables must be set before the channel is claimed and before any runner starts:
    // children inherit them, and they have to meet this process in the same folders.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qunsetenv("XDG_CURRENT_DESKTOP");

    CrmApi::configure({FakeCrm::transport(), {5000ms, 5000ms}, 5ms});
    m_channel = std::make_unique<AppInstanceChannel>();
    // This process has to be the first instance, or later runners would hand their addresses to
    // some other one.
    QCOMPARE(m_channel->claim(std::nullopt), AppInstanceChannel::Claim::first);
    QVERIFY(m_channel->isListening());
    serveLaterStarts(*m_channel, m_inbox, [this] { raiseWindow(&m_window); });
}

void GoogleSignInTest::init()
{
    m_fake.reset();
    // Each test has its own base path, "/t1", "/t2" and so on. The counter is raised before
    // installGoogle reads it, so the authorisation path gets the same number.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_intent.clear();
    m_challenge.clear();
    m_completions.clear();
    // Starts with nothing opened, no hold and no rewrite, so tests can count its addresses from
    // zero.
    m_browser = std::make_shared<BrowserStandIn>(m_runner);
    m_preferences = std::make_shared<MemoryPreferences>();
    m_storage = std::make_shared<MemorySecureStorage>();
    m_navigator = std::make_unique<Navigator>();
    m_dialogs = std::make_unique<DialogHost>();
    m_homes.clear();
    // Has to be stored before open(), whose loadDestination() reads it through the same
    // preferences.
    syncWait(DestinationStore(m_preferences)
                 .saveAll({{destinationId, m_base, QStringLiteral("Acme"), CrmAudience::staff}}, destinationId));
    installGoogle();
}

void GoogleSignInTest::cleanup()
{
    // No start of the runner outlives its test.
    QTRY_COMPARE_WITH_TIMEOUT(m_runner.exitCodes.size(), m_runner.started, 20000);
    // Cleared only after the wait above; an exit arriving later would land in the next test's
    // list.
    m_runner.exitCodes.clear();
    m_runner.started = 0;
    // The pages go first, then the session, then the dialog host, to which the session was given a
    // plain pointer.
    m_navigator.reset();
    m_session.reset();
    m_dialogs.reset();
}

void GoogleSignInTest::installGoogle()
{
    const QString authorizePath = QStringLiteral("/t%1/o/oauth2/auth").arg(m_counter);
    m_fake.onHandler("POST", QStringLiteral("/staff/auth/google/start"), [this, authorizePath](const RecordedRequest &r) {
        m_intent = bodyText(r, "intent");
        m_challenge = bodyText(r, "code_challenge");
        const QString url = m_fake.baseUrl() + authorizePath + QStringLiteral("?client_id=acme&state=") + m_intent;
        return FakeResponse::json({{"data", {{"authorize_url", json::ss(url)}}}});
    });
    m_fake.onHandler("GET", authorizePath, [](const RecordedRequest &r) {
        // Read from the request instead of m_intent, so the callback carries what the browser
        // really brought.
        const QString state =
            QUrlQuery(QUrl(QString::fromUtf8(r.target))).queryItemValue(QStringLiteral("state"));
        FakeResponse redirect = FakeResponse::raw(302, "text/html", "<html></html>");
        redirect.headers.append({"Location", ("vantelia://callback?intent=" + state + "&code=4%2F0Ab").toUtf8()});
        return redirect;
    });
    m_fake.onHandler("POST", QStringLiteral("/staff/auth/google/complete"), [this](const RecordedRequest &r) {
        const QString verifier = bodyText(r, "code_verifier");
        // The verifier is hashed again and compared with the challenge from the start; a mismatch
        // in either value gets a 400 and is not recorded as a completion.
        if (bodyText(r, "intent") != m_intent || base64UrlSha256(verifier) != m_challenge)
            return FakeResponse::json({{"message", "PKCE no válido"}}, 400);
        m_completions << verifier;
        return FakeResponse::json({{"data", {{"access_token", "tok-g"}, {"user", {{"name", "Ana"}}}}}});
    });
    m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json({{"data", {{"id", "42"}, {"name", "Ana"}}}}));
}

LoginScreen *GoogleSignInTest::open(WebAuthSettings settings)
{
    // `settings` reaches only the session, so a test can shorten the wait without touching the
    // rest.
    m_session = std::make_shared<SystemBrowserAuthSession>(m_browser, m_dialogs.get(), m_inbox, settings);
    AppContext context;
    context.navigator = m_navigator.get();
    context.dialogs = m_dialogs.get();
    context.preferences = m_preferences;
    context.secureStorage = m_storage;
    context.clock = std::make_shared<FixedClock>();
    context.urlLauncher = m_browser;
    context.webAuth = m_session;
    context.appLock.hashPasses = 3;
    // The home routes only note that they were asked for and return a page without a model, so no
    // real home is built.
    context.routes.staffHome = [this](SessionData, bool) {
        m_homes << QStringLiteral("staff");
        return NavigatorPage{QUrl(QStringLiteral("qrc:/home.qml")), nullptr};
    };
    context.routes.portalHome = [this](SessionData) {
        m_homes << QStringLiteral("portal");
        return NavigatorPage{QUrl(QStringLiteral("qrc:/portal.qml")), nullptr};
    };
    m_screen = new LoginScreen(context, std::nullopt);
    m_navigator->replaceAll({LoginScreen::pageSource(), m_screen});
    // Waited for here, so the caller gets a screen that already has its destination and can start
    // the sign-in at once.
    syncWait(m_screen->loadDestination());
    return m_screen;
}

// Keeps the event loop turning for up to 20 seconds while the callback and completion arrive. The
// result of the wait is dropped because the cast below gives the same answer.
AppLockSetupScreen *GoogleSignInTest::pinPage() const
{
    // A null page fails the caller's check.
    static_cast<void>(QTest::qWaitFor(
        [this] { return qobject_cast<AppLockSetupScreen *>(m_navigator->topModel()) != nullptr; }, 20000));
    return qobject_cast<AppLockSetupScreen *>(m_navigator->topModel());
}

QProcessEnvironment GoogleSignInTest::environmentWith(const QString &home) const
{
    // Starts from this process's variables as initTestCase left them and replaces only the four
    // folders. The caller has to create the runtime folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    return environment;
}

void GoogleSignInTest::signsInThroughTheBrowser()
{
    LoginScreen *screen = open();
    // Set before the sign-in starts; otherwise the address would be followed at once and the
    // dialog might be gone before it is checked.
    m_browser->hold = true;
    // The task is kept and awaited only after the PIN page is answered, since the test has to act
    // while the sign-in is under way.
    auto attempt = screen->signInWithGoogleAsync();
    // The dialog waits over the screen while the browser and the second start do their part.
    QTRY_VERIFY(waitDialog() != nullptr);
    QCOMPARE(waitDialog()->message(), QStringLiteral("Continúa el acceso en el navegador."));
    m_browser->proceed();
    AppLockSetupScreen *setup = pinPage();
    QVERIFY(setup != nullptr);
    setup->submit(pin, pin);
    syncWait(std::move(attempt), 20s);

    // The runner is a separate process and may end after the sign-in does, so its exit is polled
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(m_runner.exitCodes, QList<int>{0}, 20000);
    QCOMPARE(m_browser->opened.size(), 1);
    const QUrl opened = m_browser->opened.first();
    QCOMPARE(opened.scheme(), QStringLiteral("https"));
    QCOMPARE(QUrlQuery(opened).queryItemValue(QStringLiteral("state")), m_intent);
    QCOMPARE(m_completions.size(), 1);
    // The verifier never left the app but for the completion: not in the browser's address.
    QVERIFY(!opened.toString().contains(m_completions.first()));
    QCOMPARE(m_challenge, base64UrlSha256(m_completions.first()));
    QCOMPARE(m_homes, QStringList{QStringLiteral("staff")});
    QCOMPARE(m_dialogs->depth(), 0);
    QCOMPARE(screen->error(), QString());
    // A new store over the same memory shows that the session was really saved, not just held by
    // the screen.
    QVERIFY(syncWait(SessionStore(m_storage, m_preferences).load(destinationId)).has_value());
}

void GoogleSignInTest::forgedCallbackKeepsTheWait_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    // The pattern stops at "&", so "intent=abc&code=x" becomes "intent=otro&code=x" and only the
    // intent is wrong.
    QTest::newRow("another intent") << "intent=[^&]*" << "intent=otro";
    // In this row and the next the intent stays right, so only the host or the path can be the
    // reason to refuse the address.
    QTest::newRow("another host") << "^vantelia://callback" << "vantelia://elsewhere";
    QTest::newRow("a path") << "^vantelia://callback" << "vantelia://callback/other";
}

void GoogleSignInTest::forgedCallbackKeepsTheWait()
{
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    // A link that a page or another program opens reaches the app as the desktop's callback does.
    m_browser->rewrite = [pattern, replacement](QString location) {
        return location.replace(QRegularExpression(pattern), replacement);
    };
    m_browser->hold = true;
    // Shows that the altered address did arrive here; without it, a wait that goes on could just
    // mean that nothing came.
    QSignalSpy received(m_channel.get(), &AppInstanceChannel::callbackReceived);
    LoginScreen *screen = open();
    auto attempt = screen->signInWithGoogleAsync();
    QTRY_VERIFY(waitDialog() != nullptr);
    m_browser->proceed();
    QTRY_COMPARE_WITH_TIMEOUT(m_runner.exitCodes, QList<int>{0}, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    // Not this sign-in's answer: it goes on waiting, and nothing is shown.
    QVERIFY(waitDialog() != nullptr);
    QVERIFY(screen->loading());
    QCOMPARE(screen->error(), QString());
    // The address is turned down before any completion request is sent.
    QVERIFY(m_fake.requestsTo(QStringLiteral("/staff/auth/google/complete")).empty());

    // Its own answer still ends it.
    m_browser->rewrite = nullptr;
    // Fetches the same authorisation address again, so the callback now carries the intent still
    // being waited for.
    m_browser->proceed();
    AppLockSetupScreen *setup = pinPage();
    QVERIFY(setup != nullptr);
    setup->submit(pin, pin);
    syncWait(std::move(attempt), 20s);
    QTRY_COMPARE_WITH_TIMEOUT(m_runner.exitCodes, (QList<int>{0, 0}), 20000);
    QCOMPARE(m_completions.size(), 1);
    QCOMPARE(m_homes, QStringList{QStringLiteral("staff")});
    QCOMPARE(m_dialogs->depth(), 0);
    QCOMPARE(screen->error(), QString());
}

void GoogleSignInTest::strayCallbackIsIgnoredThenCancelar()
{
    // An address while no sign-in waits is taken (the start ends well) and dropped.
    m_runner.start({QStringLiteral("vantelia://callback?intent=stray&code=x")});
    // Exit code 0 shows that the address was handed over; the sign-in below then has to wait as
    // usual despite it.
    QTRY_COMPARE_WITH_TIMEOUT(m_runner.exitCodes, QList<int>{0}, 20000);

    m_browser->hold = true;
    LoginScreen *screen = open();
    auto attempt = screen->signInWithGoogleAsync();
    QTRY_VERIFY(waitDialog() != nullptr);
    QVERIFY(screen->loading());
    waitDialog()->cancel();
    syncWait(std::move(attempt), 5s);
    QCOMPARE(screen->error(), QStringLiteral("No fue posible completar el acceso con Google."));
    QCOMPARE(m_dialogs->depth(), 0);
    QVERIFY(!screen->loading());
    // Covers both parts: neither the stray address nor the cancelled sign-in led to a completion
    // request.
    QVERIFY(m_fake.requestsTo(QStringLiteral("/staff/auth/google/complete")).empty());
}

void GoogleSignInTest::timeOut()
{
    m_browser->hold = true;
    LoginScreen *screen = open(WebAuthSettings{400ms});
    // The browser is held and never goes on, so only the 400 ms limit can end the attempt; the 10
    // seconds merely stop a test that hangs.
    syncWait(screen->signInWithGoogleAsync(), 10s);
    QCOMPARE(screen->error(), QStringLiteral("No fue posible completar el acceso con Google."));
    QCOMPARE(m_dialogs->depth(), 0);
    QCOMPARE(m_browser->opened.size(), 1);
}

void GoogleSignInTest::plainSecondStartRaisesTheWindow()
{
    m_window.resize(320, 240);
    // Shown once and hidden again, so that being visible later can only come from the raise
    // request.
    m_window.show();
    m_window.hide();
    QSignalSpy raised(m_channel.get(), &AppInstanceChannel::raiseRequested);
    m_runner.start({});
    QTRY_COMPARE_WITH_TIMEOUT(m_runner.exitCodes, QList<int>{0}, 20000);
    QTRY_COMPARE(raised.count(), 1);
    QTRY_VERIFY(m_window.isVisible());
    // The window is shared by all tests, so it is left hidden.
    m_window.hide();
}

void GoogleSignInTest::xdgOpenReachesTheRunningInstance()
{
    // The runner's own registration, as it writes it after its first frame.
    QCOMPARE(desktop_scheme_handler::install(QStringLiteral(VANTELIA_RUNNER)), desktop_scheme_handler::Outcome::written);
    // Installing the same runner again finds the entry as it should be and leaves it alone.
    QCOMPARE(desktop_scheme_handler::install(QStringLiteral(VANTELIA_RUNNER)),
             desktop_scheme_handler::Outcome::unchanged);
    QSignalSpy received(m_channel.get(), &AppInstanceChannel::callbackReceived);
    const QString callback = QStringLiteral("vantelia://callback?intent=via-xdg&code=4%2F0Ab");
    QProcess open;
    open.start(QStringLiteral("xdg-open"), {callback});
    // Not waited for blocking: this instance must answer the runner that xdg-open starts.
    QVERIFY2(open.waitForStarted(5000), "xdg-open (xdg-utils) starts");
    QTRY_COMPARE_WITH_TIMEOUT(open.state(), QProcess::NotRunning, 20000);
    QCOMPARE(open.exitCode(), 0);
    // xdg-open starts this runner itself, so m_runner does not count it; the arrival of the
    // address is the proof that it ran.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    // Compared in encoded form, so a "%2F" decoded to "/" anywhere on the way through xdg-open,
    // the runner and the channel would fail.
    QCOMPARE(received.first().first().toUrl().toEncoded(), callback.toUtf8());
}

void GoogleSignInTest::runnerIsTheFirstInstance()
{
    // A runner of its own user folders: it listens, and registers itself after its first frame.
    const QString home = m_root.filePath(QStringLiteral("runner-home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/runtime")));
    QVERIFY(QFile::setPermissions(home + QStringLiteral("/runtime"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QProcessEnvironment environment = environmentWith(home);
    // Started outside m_runner because it keeps running: cleanup would otherwise wait for an exit
    // that is not due.
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(VANTELIA_RUNNER), QStringList());
    const QString entry = home + QStringLiteral("/.local/share/applications/vantelia.desktop");
    // The entry appears only after the first frame, so once it exists the runner is up and the
    // later starts can reach it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(entry), 30000);
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "%u" is where the desktop puts the address it opens; without it the runner would start with
    // no callback.
    QVERIFY(file.readAll().contains("Exec=" + QByteArray(VANTELIA_RUNNER) + " %u\n"));

    // These share the first runner's runtime folder, so they reach that runner and not this test's
    // channel. One brings no address and the other a callback, and both should end with 0 while
    // the first goes on.
    m_runner.start({}, environment);
    m_runner.start({QStringLiteral("vantelia://callback?intent=abc")}, environment);
    QTRY_COMPARE_WITH_TIMEOUT(m_runner.exitCodes, (QList<int>{0, 0}), 20000);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // Made before the test object, whose QWindow member needs a running QGuiApplication.
    QGuiApplication application(argc, argv);
    GoogleSignInTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "google_sign_in_test.moc"

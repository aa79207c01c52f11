/*
 * Runs the sign-in inside an embedded browser window, with the real web engine loading pages from
 * a local fake HTTPS server. A test registers a page on the fake, starts authenticate() with that
 * page's address and the callback scheme, and waits for either the redirected callback address or
 * a failure. Afterwards no visible window may remain. The program has its own main() because the
 * scheme and the engine's flags must be in place before the engine starts.
 */
#include "core/webauth/web_auth_scheme.h"
#include "core/webauth/web_engine_auth_session.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_tls.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QSslKey>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

// Pulls in the plugin of a statically linked QML module, which the linker would otherwise leave
// out and the QML engine would then not find.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WebAuthPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The web engine trusts the fake's certificate by its key alone, and only in this test.
QByteArray fakeCertificatePin()
{
    // The engine's flag takes the base64 of a SHA-256 over the public key in DER form, not over
    // the whole certificate. If the file can't be read the pin is empty, and the pages on the fake
    // won't load.
    QFile file(testCertificateDirectory() + QStringLiteral("/server.crt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QSslCertificate certificate(&file, QSsl::Pem);
    return QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256).toBase64();
}

// Only visible windows count, because a closed window may stay in Qt's list until its object is
// deleted.
int openWindows()
{
    int count = 0;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        count += window->isVisible() ? 1 : 0;
    return count;
}

QQuickWindow *openWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
            return quick;
    }
    return nullptr;
}

} // namespace

/// The identity window over the real web engine, against pages of the fake HTTPS server.
class WebEngineAuthSessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void completesOnTheCallbackRedirect();
    void refusesAnythingButHttps_data();
    void refusesAnythingButHttps();
    void closedWindowCancels();
    void timeOutCancels();

private:
    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
};

void WebEngineAuthSessionTest::init()
{
    m_fake.reset();
    // Each test and data row gets a path prefix of its own, /w1, /w2 and so on, so an address
    // loaded earlier is never asked for again. Pages must be registered under the same counter.
    m_base = m_fake.baseUrl() + QStringLiteral("/w%1").arg(++m_counter);
}

void WebEngineAuthSessionTest::completesOnTheCallbackRedirect()
{
    const QByteArray callback = "vantelia://callback?intent=abc-_123&code=xyz";
    FakeResponse redirect = FakeResponse::raw(302, "text/html", "<html></html>");
    redirect.headers.append({"Location", callback});
    const QString page = QStringLiteral("/w%1/authorize").arg(m_counter);
    m_fake.on("GET", page + QStringLiteral("?client=app"), redirect);

    WebEngineAuthSession session;
    // The limit is generous because this is the first test to run and includes starting the
    // engine.
    const QUrl url = syncWait(session.authenticate(QUrl(m_base + QStringLiteral("/authorize?client=app")),
                                                   QStringLiteral("vantelia")),
                              30s);
    QCOMPARE(url, QUrl(QString::fromLatin1(callback)));
    QCOMPARE(m_fake.requestsTo(page).size(), size_t(1));
    // The window is gone once the flow has ended.
    QTRY_COMPARE(openWindows(), 0);
}

void WebEngineAuthSessionTest::refusesAnythingButHttps_data()
{
    QTest::addColumn<QString>("address");
    // The placeholder takes the fake's port, so this row points at the fake server itself. In the
    // other rows the number is mere filler.
    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:%1/authorize");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(%1)");
    QTest::newRow("file") << QStringLiteral("file:///tmp/%1");
    QTest::newRow("no host") << QStringLiteral("https:///%1");
}

void WebEngineAuthSessionTest::refusesAnythingButHttps()
{
    QFETCH(QString, address);
    WebEngineAuthSession session;
    const auto refused = failureOf<WebAuthAddressRefused>(
        session.authenticate(QUrl(address.arg(m_fake.port())), QStringLiteral("vantelia")), 5s);
    QVERIFY(refused.has_value());
    QCOMPARE(openWindows(), 0);
    QVERIFY(m_fake.requests().empty());
}

void WebEngineAuthSessionTest::closedWindowCancels()
{
    m_fake.on("GET", QStringLiteral("/w%1/login").arg(m_counter),
              FakeResponse::raw(200, "text/html", "<html><body>Acceso</body></html>"));
    WebEngineAuthSession session;
    auto task = session.authenticate(QUrl(m_base + QStringLiteral("/login")), QStringLiteral("vantelia"));
    QTRY_VERIFY(openWindow() != nullptr);
    // Closing only after the page was asked for puts the cancel in the middle of a sign-in and not
    // before its start. The engine may need seconds to get there.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.requests().size(), size_t(1), 20000);
    openWindow()->close();
    QVERIFY(failureOf<WebAuthCancelled>(std::move(task), 5s).has_value());
    QTRY_COMPARE(openWindows(), 0);
}

void WebEngineAuthSessionTest::timeOutCancels()
{
    m_fake.on("GET", QStringLiteral("/w%1/login").arg(m_counter),
              FakeResponse::raw(200, "text/html", "<html><body>Acceso</body></html>"));
    // The page never redirects, so only the 300 ms limit can end this; the 10 s below merely bound
    // the test.
    WebEngineAuthSession session(WebAuthSettings{300ms});
    QVERIFY(
        failureOf<WebAuthCancelled>(
            session.authenticate(QUrl(m_base + QStringLiteral("/login")), QStringLiteral("vantelia")), 10s)
            .has_value());
    QTRY_COMPARE(openWindows(), 0);
}

int main(int argc, char **argv)
{
    // Qt WebEngine wants custom schemes registered before the application object is created, so
    // this line must stay first.
    registerWebAuthScheme();
    QGuiApplication application(argc, argv);
    // Read when the engine first starts, after the application object exists.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Chromium won't start as root with its sandbox on, as happens in many containers. The flags
    // are appended, so those already set in the environment still apply.
    if (geteuid() == 0)
        flags += " --no-sandbox";
    flags += " --ignore-certificate-errors-spki-list=" + fakeCertificatePin();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    WebEngineAuthSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "web_engine_auth_session_test.moc"

/*
 * Drives a sign-in that leaves for the system browser and returns through a callback address.
 * authenticate() hands the address to the launcher, shows a wait dialog and listens on the inbox;
 * the tests then play the outside world by delivering addresses, cancelling, dismissing or letting
 * time pass. Each way out must leave the same state behind: no dialog on the host and nobody
 * waiting on the inbox. The launcher, host and inbox are made anew for every test and shared with
 * the session under test.
 */
#include "core/webauth/system_browser_auth_session.h"
#include "core/webauth/web_auth_wait_dialog.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

const QUrl authorize(QStringLiteral("https://accounts.example.com/o/oauth2/auth?client_id=acme&state=abc"));

/// The answer of the sign-in whose intent is `intent`.
WebAuthCallback awaited(const QString &intent = QStringLiteral("abc"))
{
    return {QStringLiteral("vantelia"), QStringLiteral("callback"), QString(), {{QStringLiteral("intent"), intent}}};
}

} // namespace

/// The browser sign-in against a recording launcher, the root's dialog host and an inbox.
class SystemBrowserAuthSessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void completesWithTheCallback();
    void ignoresAnyOtherAnswer_data();
    void ignoresAnyOtherAnswer();
    void endsWithoutResult_data();
    void endsWithoutResult();
    void refusesAnythingButHttps_data();
    void refusesAnythingButHttps();
    void noBrowser();
    void aNewSignInEndsTheEarlierOne();

private:
    // Gives null both when the host shows nothing and when its top model is of another type.
    [[nodiscard]] WebAuthWaitDialog *shownDialog() const
    {
        return qobject_cast<WebAuthWaitDialog *>(m_dialogs->topModel());
    }

    std::shared_ptr<RecordingUrlLauncher> m_launcher;
    std::unique_ptr<DialogHost> m_dialogs;
    std::shared_ptr<WebAuthCallbackInbox> m_inbox;
};

// Sessions hold a bare pointer to the dialog host. They are local to each test, so they are gone
// before the next call here replaces it.
void SystemBrowserAuthSessionTest::init()
{
    m_launcher = std::make_shared<RecordingUrlLauncher>();
    m_dialogs = std::make_unique<DialogHost>();
    m_inbox = std::make_shared<WebAuthCallbackInbox>();
}

void SystemBrowserAuthSessionTest::completesWithTheCallback()
{
    SystemBrowserAuthSession session(m_launcher, m_dialogs.get(), m_inbox);
    // Nobody is signing in yet, so the inbox turns the address down instead of keeping it for the
    // sign-in that follows.
    QVERIFY(!m_inbox->deliver(QUrl(QStringLiteral("vantelia://callback?intent=early"))));
    auto task = session.authenticate(authorize, awaited());

    // No event loop has run since the call, so authenticate() must open the browser and show the
    // dialog before it hands back the task.
    QCOMPARE(m_launcher->opened, QList<QUrl>{authorize});
    WebAuthWaitDialog *dialog = shownDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->message(), QStringLiteral("Continúa el acceso en el navegador."));
    QCOMPARE(dialog->cancelLabel(), QStringLiteral("Cancelar"));
    QCOMPARE(m_dialogs->topModel(), dialog);

    // Only the callback scheme ends the flow.
    QVERIFY(m_inbox->deliver(QUrl(QStringLiteral("https://elsewhere.example/callback?intent=abc"))));
    // The match must not hang on spelling: QUrl lowers the case of scheme and host, and a bare
    // slash counts as no path.
    const QUrl callback(QStringLiteral("VANTELIA://Callback/?intent=abc&code=4%2F0Ab"));
    QVERIFY(m_inbox->deliver(callback));
    QCOMPARE(syncWait(std::move(task), 5s), callback);
    QCOMPARE(m_dialogs->depth(), 0);
    QVERIFY(!m_inbox->isWaiting());
}

void SystemBrowserAuthSessionTest::ignoresAnyOtherAnswer_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("another intent") << "vantelia://callback?intent=forged&code=x";
    QTest::newRow("no intent") << "vantelia://callback?code=x";
    // The right value comes first here, so a check that read only the first item would let this
    // through.
    QTest::newRow("the intent twice") << "vantelia://callback?intent=abc&intent=forged&code=x";
    // The value must match in full; having abc as a prefix is not enough.
    QTest::newRow("the intent with a tail") << "vantelia://callback?intent=abcd";
    QTest::newRow("another host") << "vantelia://elsewhere?intent=abc&code=x";
    // Without the two slashes, callback is parsed as the path and the host is empty.
    QTest::newRow("no host") << "vantelia:callback?intent=abc&code=x";
    QTest::newRow("a path") << "vantelia://callback/other?intent=abc&code=x";
    QTest::newRow("a user part") << "vantelia://ana@callback?intent=abc&code=x";
}

void SystemBrowserAuthSessionTest::ignoresAnyOtherAnswer()
{
    QFETCH(QString, address);
    SystemBrowserAuthSession session(m_launcher, m_dialogs.get(), m_inbox);
    auto task = session.authenticate(authorize, awaited());
    QVERIFY(shownDialog() != nullptr);
    // Taken by the waiting sign-in, which drops it and goes on waiting.
    QVERIFY(m_inbox->deliver(QUrl(address)));
    // The wrong answer must not use up the sign-in: the same task still completes with the right
    // callback below.
    QVERIFY(m_inbox->isWaiting());
    QVERIFY(shownDialog() != nullptr);
    const QUrl callback(QStringLiteral("vantelia://callback?intent=abc&code=4%2F0Ab"));
    QVERIFY(m_inbox->deliver(callback));
    QCOMPARE(syncWait(std::move(task), 5s), callback);
    QCOMPARE(m_dialogs->depth(), 0);
}

void SystemBrowserAuthSessionTest::endsWithoutResult_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancelar") << "cancel";
    QTest::newRow("the dialog closed (back key, tap outside)") << "dismiss";
    QTest::newRow("the time runs out") << "timeout";
}

void SystemBrowserAuthSessionTest::endsWithoutResult()
{
    QFETCH(QString, how);
    // The short limit is there for the timeout row, where the test does nothing and the 5 s wait
    // outlasts the 300 ms.
    SystemBrowserAuthSession session(m_launcher, m_dialogs.get(), m_inbox, WebAuthSettings{300ms});
    auto task = session.authenticate(authorize, awaited());
    QVERIFY(shownDialog() != nullptr);
    if (how == QLatin1String("cancel"))
        shownDialog()->cancel();
    else if (how == QLatin1String("dismiss"))
        QVERIFY(m_dialogs->dismiss());
    // All three endings surface as the same exception, so a caller can't tell a timeout from a
    // cancel by its type.
    QVERIFY(failureOf<WebAuthCancelled>(std::move(task), 5s).has_value());
    QCOMPARE(m_dialogs->depth(), 0);
    QVERIFY(!m_inbox->isWaiting());
    // A callback that comes late is nobody's.
    QVERIFY(!m_inbox->deliver(QUrl(QStringLiteral("vantelia://callback?intent=abc"))));
}

void SystemBrowserAuthSessionTest::refusesAnythingButHttps_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("http") << "http://accounts.example.com/auth";
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("file") << "file:///tmp/x";
    QTest::newRow("the callback scheme") << "vantelia://callback?intent=abc";
    // The scheme alone would pass here; the address is refused for its empty host.
    QTest::newRow("no host") << "https:///auth";
}

void SystemBrowserAuthSessionTest::refusesAnythingButHttps()
{
    QFETCH(QString, address);
    SystemBrowserAuthSession session(m_launcher, m_dialogs.get(), m_inbox);
    QVERIFY(failureOf<WebAuthAddressRefused>(session.authenticate(QUrl(address), awaited()), 5s)
                .has_value());
    // The refusal must come before any side effect: no browser, no dialog, no wait on the inbox.
    QVERIFY(m_launcher->opened.isEmpty());
    QCOMPARE(m_dialogs->depth(), 0);
    QVERIFY(!m_inbox->isWaiting());
}

void SystemBrowserAuthSessionTest::noBrowser()
{
    // The launcher now reports failure, and whatever the session had set up by then must be
    // undone.
    m_launcher->succeed = false;
    SystemBrowserAuthSession session(m_launcher, m_dialogs.get(), m_inbox);
    QVERIFY(failureOf<WebAuthBrowserUnavailable>(session.authenticate(authorize, awaited()), 5s)
                .has_value());
    QCOMPARE(m_dialogs->depth(), 0);
    QVERIFY(!m_inbox->isWaiting());
}

void SystemBrowserAuthSessionTest::aNewSignInEndsTheEarlierOne()
{
    // Held by pointer so that it can be destroyed below while a sign-in still waits.
    auto session = std::make_unique<SystemBrowserAuthSession>(m_launcher, m_dialogs.get(), m_inbox);
    auto first = session->authenticate(authorize, awaited(QStringLiteral("first")));
    auto second = session->authenticate(authorize, awaited(QStringLiteral("second")));
    QVERIFY(failureOf<WebAuthCancelled>(std::move(first), 5s).has_value());
    // One dialog is left, the second sign-in's. Clean-up of the first must not close it or take
    // the inbox from it, which the delivery below confirms.
    QCOMPARE(m_dialogs->depth(), 1);
    const QUrl callback(QStringLiteral("vantelia://callback?intent=second"));
    QVERIFY(m_inbox->deliver(callback));
    QCOMPARE(syncWait(std::move(second), 5s), callback);

    // A session that goes while its sign-in waits ends it.
    auto third = session->authenticate(authorize, awaited());
    // The task outlives its session here, so it has to finish by itself with the cancelled failure
    // and not hang.
    session.reset();
    QVERIFY(failureOf<WebAuthCancelled>(std::move(third), 5s).has_value());
    QCOMPARE(m_dialogs->depth(), 0);
}

QTEST_GUILESS_MAIN(SystemBrowserAuthSessionTest)
#include "system_browser_auth_session_test.moc"

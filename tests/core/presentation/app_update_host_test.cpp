/*
 * Runs AppUpdateHost against a fake server, a settable clock and in-memory preferences, and
 * watches which update notices reach an AppMessenger. The tests serve a manifest, start a check
 * directly, through a lifecycle change or through a window's first frame, and then read the snack
 * bar, the stored build number or the number of requests. init() rebuilds the service, messenger
 * and host before every test function and data row, while the fake server and the counter live on
 * for the whole run. The counter gives each run its own path, so requests counted in one test
 * never include those of another.
 */
#include "core/presentation/app_messenger.h"
#include "core/presentation/app_update_host.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Lets the optional duration travel through a QTest data column, which stores its values by
// metatype.
Q_DECLARE_METATYPE(std::optional<std::chrono::milliseconds>)

namespace {
const QString noticeBuildKey = QString::fromLatin1(AppUpdateService::lastNoticeBuildKey);
}

class AppUpdateHostTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void showsTheNotice_data();
    void showsTheNotice();
    void actionOpensTheDownload();
    void repeatsOnlyBelowTheMinimum_data();
    void repeatsOnlyBelowTheMinimum();
    void withoutMessengerNothingIsRecorded();
    void runsOneCheckAtATime();
    void checksOnReturnToResumed();
    void checksAfterTheFirstFrame();

private:
    void serve(const Json &manifest, std::chrono::milliseconds delay = 0ms);
    QString path() const
    {
        // Has to agree with the base address built in init(): on the third run both start with
        // /h3, and the service's manifest path follows.
        return QStringLiteral("/h%1%2").arg(m_counter).arg(AppUpdateService::manifestPath);
    }

    FakeCrm m_fake;
    std::shared_ptr<MemoryPreferences> m_preferences;
    std::shared_ptr<FixedClock> m_clock;
    std::shared_ptr<RecordingUrlLauncher> m_launcher;
    std::unique_ptr<AppUpdateService> m_service;
    std::unique_ptr<AppMessenger> m_messenger;
    std::unique_ptr<AppUpdateHost> m_host;
    int m_counter = 0;
};

void AppUpdateHostTest::init()
{
    ++m_counter;
    m_preferences = std::make_shared<MemoryPreferences>();
    m_clock = std::make_shared<FixedClock>();
    m_launcher = std::make_shared<RecordingUrlLauncher>();
    AppUpdateSettings settings;
    settings.manifestBaseUrl = m_fake.baseUrl() + QStringLiteral("/h%1").arg(m_counter);
    settings.transport = FakeCrm::transport();
    settings.preferences = m_preferences;
    settings.clock = m_clock;
    // The installed build is 57, so a manifest with build 58 is newer by one, and a minimum of 58
    // puts this installation below the minimum.
    settings.packageInfo = std::make_shared<FixedPackageInfo>(QStringLiteral("1.0.0"), QStringLiteral("57"));
    settings.launcher = m_launcher;
    settings.fetchTimeout = 1s;
    m_service = std::make_unique<AppUpdateService>(settings);
    m_messenger = std::make_unique<AppMessenger>();
    // The host is never handed the messenger. It finds it through this shared key, so the key must
    // be attached before a check runs.
    appMessengerKey().attach(m_messenger.get());
    m_host = std::make_unique<AppUpdateHost>();
    m_host->setService(m_service.get());
    // The two times differ so that a test can tell which was used: 2000 ms for a notice below the
    // minimum build, 1000 ms for an ordinary one without an action.
    m_host->setTiming({2000ms, 1000ms});
}

void AppUpdateHostTest::cleanup()
{
    // The host holds a plain pointer to the service, so it goes before the service does.
    m_host.reset();
    m_messenger.reset();
    m_service.reset();
}

void AppUpdateHostTest::serve(const Json &manifest, std::chrono::milliseconds delay)
{
    m_fake.on("GET", path(), FakeResponse::json(manifest).afterHeaders(delay));
}

void AppUpdateHostTest::showsTheNotice_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    QTest::addColumn<std::optional<std::chrono::milliseconds>>("duration");

    using Duration = std::optional<std::chrono::milliseconds>;
    // With a usable address the notice carries an action and has no duration of its own. The
    // message is shown as it came, outer spaces included.
    QTest::newRow("message and address")
        << QByteArray(
               R"({"build":58,"version":"2.0.0","message":" ¡Nueva versión! ","url":"https://dl.example/a"})")
        << " ¡Nueva versión! "
        << "Actualizar" << Duration();
    QTest::newRow("blank message") << QByteArray(R"({"build":58,"version":"2.0.0","message":"   "})")
                                   << "Hay una nueva versión de Vantelia (2.0.0)."
                                   << "" << Duration(1000ms);
    // Installed build 57 is under the minimum of 58, hence the longer time. The version 2.1 is
    // taken from the linux block, not the 3 of the windows block.
    QTest::newRow("below the minimum")
        << QByteArray(R"({"build":58,"minimum_build":58,"windows":{"version":"3"},
        "linux":{"version":"2.1"}})")
        << "Hay una nueva versión de Vantelia (2.1)."
        << "" << Duration(2000ms);
    // A plain http address is dropped, not the whole notice: the text still appears, without an
    // action and with the ordinary time.
    QTest::newRow("address not https")
        << QByteArray(R"({"build":58,"version":"2.0.0","url":"http://dl.example/a"})")
        << "Hay una nueva versión de Vantelia (2.0.0)."
        << "" << Duration(1000ms);
}

void AppUpdateHostTest::showsTheNotice()
{
    QFETCH(QByteArray, manifest);
    QFETCH(std::optional<std::chrono::milliseconds>, duration);
    serve(*json::parse(std::string_view(manifest.constData())));
    // Puts another snack bar on screen first, so that the notice has something to replace.
    m_messenger->showSnackBar({QStringLiteral("otra"), {}, {}, std::nullopt});

    syncWait(m_host->checkForUpdate());
    QVERIFY(m_messenger->current().has_value());
    QTEST(m_messenger->text(), "text");
    QTEST(m_messenger->actionLabel(), "action");
    QCOMPARE(m_messenger->current()->duration, duration);
    QVERIFY(m_messenger->floating());
    QCOMPARE(m_preferences->values.value(noticeBuildKey).toLongLong(), 58);
    // The snack bar shown before was hidden, not queued behind the notice.
    m_messenger->hideCurrentSnackBar();
    QVERIFY(!m_messenger->visible());
}

void AppUpdateHostTest::actionOpensTheDownload()
{
    // Only the linux block carries an address, so the action proves that the host's platform block
    // was read. The build 99 in the windows block plays no part in what is checked here.
    serve(Json{
        {"build", 58}, {"windows", {{"build", 99}}}, {"linux", {{"download_url", "https://dl.example/l"}}}});
    syncWait(m_host->checkForUpdate());
    QCOMPARE(m_messenger->actionLabel(), QStringLiteral("Actualizar"));
    m_messenger->triggerAction();
    QCOMPARE(m_launcher->opened, QList<QUrl>{QUrl(QStringLiteral("https://dl.example/l"))});
    QVERIFY(!m_messenger->visible());
}

void AppUpdateHostTest::repeatsOnlyBelowTheMinimum_data()
{
    QTest::addColumn<int>("minimumBuild");
    QTest::addColumn<int>("notices");
    QTest::newRow("newer build: once a day") << 0 << 1;
    QTest::newRow("below the minimum: every check") << 58 << 2;
}

// Checks twice with a small step of the clock between. With minimum 0 the installed build 57 is
// not below it, so the second check stays quiet; with minimum 58 it is, and the notice comes
// again.
void AppUpdateHostTest::repeatsOnlyBelowTheMinimum()
{
    QFETCH(int, minimumBuild);
    serve(Json{{"build", 58}, {"minimum_build", minimumBuild}});
    int notices = 0;
    // The signal also fires when a snack bar is hidden, so only changes that leave one visible are
    // counted.
    connect(m_messenger.get(), &AppMessenger::currentChanged, this, [&notices, this] {
        if (m_messenger->visible())
            ++notices;
    });
    syncWait(m_host->checkForUpdate());
    m_messenger->hideCurrentSnackBar();
    m_clock->advance(3600 * 1000);
    syncWait(m_host->checkForUpdate());
    QTEST(notices, "notices");
    // The second check is answered from the manifest already read, even when it shows the notice
    // again.
    QCOMPARE(m_fake.requestsTo(path()).size(), size_t(1));
}

void AppUpdateHostTest::withoutMessengerNothingIsRecorded()
{
    serve(Json{{"build", 58}});
    appMessengerKey().attach(nullptr);
    syncWait(m_host->checkForUpdate());
    QCOMPARE(m_fake.requestsTo(path()).size(), size_t(1));
    // The manifest was fetched, but a notice that nobody could see must not count as shown, or it
    // would be held back once a messenger is there.
    QVERIFY(!m_preferences->values.contains(noticeBuildKey));
}

void AppUpdateHostTest::runsOneCheckAtATime()
{
    // The delay keeps the first check in flight while the second call is made.
    serve(Json{{"build", 58}}, 150ms);
    QSignalSpy shown(m_messenger.get(), &AppMessenger::currentChanged);
    auto first = m_host->checkForUpdate();
    auto second = m_host->checkForUpdate();
    QVERIFY(second.isReady()); // ignored while the first runs
    syncWait(std::move(first));
    QCOMPARE(shown.count(), 1);
}

void AppUpdateHostTest::checksOnReturnToResumed()
{
    serve(Json{{"build", 58}, {"minimum_build", 58}});
    FakeAppLifecycle lifecycle;
    m_host->setLifecycle(&lifecycle);
    QSignalSpy finished(m_host.get(), &AppUpdateHost::checkFinished);

    // Becoming active once more without having been away is no return.
    lifecycle.setResumed(true);
    QTest::qWait(50);
    QCOMPARE(finished.count(), 0);

    // Only a change from away to resumed starts a check, so both steps are needed.
    lifecycle.setResumed(false);
    lifecycle.setResumed(true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QVERIFY(m_messenger->visible());
    m_messenger->hideCurrentSnackBar();
    // Below the minimum build every return shows the notice again, from the last reading.
    lifecycle.setResumed(false);
    lifecycle.setResumed(true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
    QVERIFY(m_messenger->visible());
    QCOMPARE(m_fake.requestsTo(path()).size(), size_t(1));
}

void AppUpdateHostTest::checksAfterTheFirstFrame()
{
    serve(Json{{"build", 58}});
    QQuickWindow window;
    window.resize(200, 200);
    QSignalSpy finished(m_host.get(), &AppUpdateHost::checkFinished);
    // Being in a window is not enough. The check waits until the window has drawn, which can't
    // happen before show().
    m_host->setParentItem(window.contentItem());
    QTest::qWait(50);
    QCOMPARE(finished.count(), 0);
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QVERIFY(m_messenger->visible());
    // Asks for a further frame, which must not start a second check.
    window.update();
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    // The window ends with this function but the host lives until cleanup(), so it leaves the
    // scene first.
    m_host->setParentItem(nullptr);
}

QTEST_MAIN(AppUpdateHostTest)
#include "app_update_host_test.moc"

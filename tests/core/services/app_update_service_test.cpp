/*
 * Exercises the update check end to end: a service built on a fake HTTP server, in-memory
 * preferences and a clock that moves when a test moves it reads a JSON manifest, compares builds
 * and decides whether to announce, notify or open a download address. Qt Test calls init() before
 * every row, which renews the fakes and the route, and settings() then wires them into a service.
 * The tests keep the same shared pointers, so they can seed stored values before a call and
 * inspect or change them afterwards. The manifest reader is also tested alone, without a service.
 */
#include "core/services/app_update_service.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"

#include <QElapsedTimer>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// A fixed UTC instant, so ages such as startTime minus 11 hours come out the same on any machine
// and in any time zone.
const QDateTime startTime = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);
constexpr qint64 hourMs = 3600 * 1000;
const QString checkKey = QString::fromLatin1(AppUpdateService::lastCheckAtKey);
const QString noticeAtKey = QString::fromLatin1(AppUpdateService::lastNoticeAtKey);
const QString noticeBuildKey = QString::fromLatin1(AppUpdateService::lastNoticeBuildKey);

// Dereferences the parse result, so the text must be valid JSON; rows with broken bodies go
// through the fake server instead.
Json parsed(const char *text)
{
    return *json::parse(std::string_view(text));
}

} // namespace

class AppUpdateServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void readsTheRelease_data();
    void readsTheRelease();
    void decidesOnTheManifest_data();
    void decidesOnTheManifest();
    void noAnswerDelaysNothing_data();
    void noAnswerDelaysNothing();
    void throttleAnswersTheLastReading();
    void hostSettingTakesOnlyAHostAndPort_data();
    void hostSettingTakesOnlyAHostAndPort();
    void concurrentChecksShareOneFetch();
    void unreadablePreferencesGiveNoResult();
    void notices_data();
    void notices();
    void markNotifiedStoresBuildAndTime();
    void opensOnlyHttpsAddresses_data();
    void opensOnlyHttpsAddresses();

private:
    AppUpdateSettings settings(const QString &platform = QStringLiteral("linux"));
    // Gives each row its own path on the fake server, so answers and request counts of earlier
    // rows do not mix with those of the current one. hostSettingTakesOnlyAHostAndPort() needs a
    // path without this prefix and resets the server instead.
    QString route() const { return QStringLiteral("/m%1").arg(m_counter); }

    // Lives as long as the test object, unlike the pointers below, which init() replaces for each
    // row.
    FakeCrm m_fake;
    std::shared_ptr<MemoryPreferences> m_preferences;
    std::shared_ptr<FixedClock> m_clock;
    std::shared_ptr<FixedPackageInfo> m_package;
    std::shared_ptr<RecordingUrlLauncher> m_launcher;
    // Raised by init(), so the first row works under /m1 and the next under /m2.
    int m_counter = 0;
};

// Runs before each data row as well as each plain test, so seeded preferences, clock moves and
// recorded launches do not carry over.
void AppUpdateServiceTest::init()
{
    ++m_counter;
    m_preferences = std::make_shared<MemoryPreferences>();
    m_clock = std::make_shared<FixedClock>(startTime);
    // Build 57 lies one below the 58 served in many tests, so an update is available unless a row
    // or test changes the package.
    m_package = std::make_shared<FixedPackageInfo>(QStringLiteral("1.0.0"), QStringLiteral("57"));
    m_launcher = std::make_shared<RecordingUrlLauncher>();
}

// Passes on the pointers the test itself holds, so a later m_clock->advance() or a change to
// m_package->info reaches a service that is already built.
AppUpdateSettings AppUpdateServiceTest::settings(const QString &platform)
{
    AppUpdateSettings settings;
    // The service appends manifestPath to this base, which is why tests that fetch from here
    // register their answers at route() + manifestPath.
    settings.manifestBaseUrl = m_fake.baseUrl() + route();
    settings.platform = platform;
    settings.transport = FakeCrm::transport();
    settings.preferences = m_preferences;
    settings.clock = m_clock;
    settings.packageInfo = m_package;
    settings.launcher = m_launcher;
    // Far above a loaded machine's handshake: only the test of the limit itself sets a short one.
    settings.fetchTimeout = 10s;
    return settings;
}

// The expected columns use 0 for a missing build and an empty string for a missing version or
// address.
void AppUpdateServiceTest::readsTheRelease_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("build");
    QTest::addColumn<qint64>("minimumBuild");
    QTest::addColumn<QString>("url");

    // A build may come as a string of digits or as a number: "58" is read as 58, just as the plain
    // 50 is read as 50.
    QTest::newRow("top level only") << QByteArray(R"({"version":"2.1.0","build":"58","minimum_build":50,
        "download_url":"https://dl.example/app.exe"})")
                                    << "windows"
                                    << "2.1.0" << 58LL << 50LL << "https://dl.example/app.exe";
    // Three builds compete here, 10, 20 and 30. The top-level windows object wins, and the version
    // is taken from it as well.
    QTest::newRow("top-level windows beats platforms")
        << QByteArray(R"({"build":10,"platforms":{"windows":{"build":20,"version":"2.0"}},
                         "windows":{"build":30,"version":"3.0"}})")
        << "windows"
        << "3.0" << 30LL << 0LL << "";
    // Without a top-level windows object the entry under platforms supplies build 20 in place of
    // the general 10.
    QTest::newRow("platforms entry used")
        << QByteArray(R"({"build":10,"platforms":{"windows":{"build":20}}})") << "windows"
        << "" << 20LL << 0LL << "";
    // Each field falls back on its own: the entry's 0, "x" and blank version count as unset, so
    // 58, 40 and "5" come from the top level.
    QTest::newRow("entry build 0 falls back") << QByteArray(R"({"build":58,"minimum_build":40,"version":"5",
        "windows":{"build":0,"minimum_build":"x","version":"  "}})")
                                              << "windows"
                                              << "5" << 58LL << 40LL << "";
    QTest::newRow("other platform ignored") << QByteArray(R"({"build":5,"linux":{"build":9}})") << "windows"
                                            << "" << 5LL << 0LL << "";
    // A number written as 58.0 is not rounded to a build, unlike 58 or "58"; it reads as 0.
    QTest::newRow("decimal build is 0") << QByteArray(R"({"build":58.0})") << "windows"
                                        << "" << 0LL << 0LL << "";
    // The level decides before the key name does: the entry's store_url is chosen over the
    // manifest's url.
    QTest::newRow("entry address wins")
        << QByteArray(R"({"url":"https://top.example/","windows":{"store_url":"https://entry.example/"}})")
        << "windows"
        << "" << 0LL << 0LL << "https://entry.example/";
    // A null passes the search on to the next key, and blanks around the address found there are
    // trimmed.
    QTest::newRow("null key skipped")
        << QByteArray(R"({"store_url":null,"download_url":" https://b.example/ "})") << "windows"
        << "" << 0LL << 0LL << "https://b.example/";
    // A blank string differs from null: it is present, so the search ends at store_url and
    // download_url is not tried.
    QTest::newRow("first present key decides, blank is none")
        << QByteArray(R"({"store_url":"  ","download_url":"https://b.example/"})") << "windows"
        << "" << 0LL << 0LL << "";
    QTest::newRow("entry without address keeps the manifest's")
        << QByteArray(R"({"url":"https://top.example/","windows":{"url":null}})") << "windows"
        << "" << 0LL << 0LL << "https://top.example/";
}

void AppUpdateServiceTest::readsTheRelease()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QString, platform);
    const AppUpdateRelease release =
        AppUpdateManifest::fromJson(parsed(manifest.constData())).releaseFor(platform);
    QTEST(release.version, "version");
    QTEST(release.build, "build");
    QTEST(release.minimumBuild, "minimumBuild");
    // An absent address is compared as an empty string, which lets the column be a plain QString.
    QTEST(release.url ? release.url->toString() : QString(), "url");
}

// Each row gives the server's answer, the running package and the stored time of the last check.
// Expected are whether a request goes out, which build is announced and whether the stored time
// becomes the current one.
void AppUpdateServiceTest::decidesOnTheManifest_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("buildNumber");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QVariant>("storedCheckAt");
    QTest::addColumn<bool>("fetches");
    QTest::addColumn<qint64>("announced"); ///< 0: no result
    QTest::addColumn<bool>("stamped");

    // An invalid variant makes the test leave the key out of the preferences altogether, which is
    // a different case from storing 0.
    const QVariant never;
    const qint64 now = startTime.toMSecsSinceEpoch();
    const QByteArray newer = R"({"version":"1.1.0","build":58})";
    QTest::newRow("newer build") << 200 << newer << "57"
                                 << "1.0.0"
                                 << "linux" << never << true << 58LL << true;
    QTest::newRow("same build") << 200 << newer << "58"
                                << "1.0.0"
                                << "linux" << never << true << 0LL << true;
    QTest::newRow("running build ahead") << 200 << newer << "60"
                                         << "1.0.0"
                                         << "linux" << never << true << 0LL << true;
    // "abc" holds no number, so the running build comes from the first part of the version: "
    // 3.2.1" gives 3 despite the leading blank, and 4 is above it.
    QTest::newRow("build from version") << 200 << QByteArray(R"({"build":4})") << "abc"
                                        << " 3.2.1"
                                        << "linux" << never << true << 4LL << true;
    // The version again yields 3, which the manifest's 3 does not exceed; equal builds are not an
    // update.
    QTest::newRow("version build equal") << 200 << QByteArray(R"({"build":3})") << ""
                                         << "3.2.1"
                                         << "linux" << never << true << 0LL << true;
    // A missing build counts as 0, below the running 1. The higher version text 9.0 does not
    // announce an update by itself.
    QTest::newRow("no build anywhere") << 200 << QByteArray(R"({"version":"9.0","windows":{}})") << "1"
                                       << "1.0.0"
                                       << "windows" << never << true << 0LL << true;
    // Both 50 and 70 are above the running 57, so the announced number shows whether the platform
    // entry was applied.
    QTest::newRow("windows entry") << 200 << QByteArray(R"({"build":50,"windows":{"build":"70"}})") << "57"
                                   << "1.0.0"
                                   << "windows" << never << true << 70LL << true;
    // The body offers a newer build, yet an error status yields no result. The check time is
    // stored all the same, so a failing server is not asked again at every check.
    QTest::newRow("404 still delays") << 404 << newer << "57"
                                      << "1.0.0"
                                      << "linux" << never << true << 0LL << true;
    QTest::newRow("500 still delays") << 500 << newer << "57"
                                      << "1.0.0"
                                      << "linux" << never << true << 0LL << true;
    // An unreadable body also counts as an answer: no result, but the time is stored.
    QTest::newRow("not json") << 200 << QByteArray("<html>") << "57"
                              << "1.0.0"
                              << "linux" << never << true << 0LL << true;
    QTest::newRow("not an object") << 200 << QByteArray("[{\"build\":58}]") << "57"
                                   << "1.0.0"
                                   << "linux" << never << true << 0LL << true;
    // Eleven hours is inside the twelve-hour interval. No request goes out, the new service has no
    // earlier reading to answer with, and the stored time stays as it was.
    QTest::newRow("fetched 11 h ago") << 200 << newer << "57"
                                      << "1.0.0"
                                      << "linux" << QVariant(now - 11 * hourMs) << false << 0LL << false;
    // The boundary belongs to the next fetch: an age of exactly 12 hours is enough.
    QTest::newRow("fetched 12 h ago") << 200 << newer << "57"
                                      << "1.0.0"
                                      << "linux" << QVariant(now - 12 * hourMs) << true << 58LL << true;
    QTest::newRow("stored 0 is never") << 200 << newer << "57"
                                       << "1.0.0"
                                       << "linux" << QVariant(0LL) << true << 58LL << true;
}

void AppUpdateServiceTest::decidesOnTheManifest()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, platform);
    QFETCH(QVariant, storedCheckAt);
    QFETCH(bool, fetches);
    QFETCH(qint64, announced);
    QFETCH(bool, stamped);

    QFETCH(QString, buildNumber);
    QFETCH(QString, version);
    m_package->info = {version, buildNumber};
    if (storedCheckAt.isValid())
        m_preferences->values.insert(checkKey, storedCheckAt);
    const QString path = route() + QString::fromLatin1(AppUpdateService::manifestPath);
    m_fake.on("GET", path, FakeResponse::raw(status, "application/json", body));

    AppUpdateService service(settings(platform));
    const std::optional<AppUpdateCheck> check = syncWait(service.check());

    const std::vector<RecordedRequest> requests = m_fake.requestsTo(path);
    // QCOMPARE leaves the test on a mismatch, so front() below is reached with exactly one request
    // recorded.
    QCOMPARE(requests.size(), size_t(fetches ? 1 : 0));
    if (fetches) {
        QCOMPARE(requests.front().method, QByteArray("GET"));
        QCOMPARE(requests.front().header("Accept"), QByteArray("application/json"));
        // Asks caches on the way to revalidate, so that an old manifest is not served as the
        // current one.
        QCOMPARE(requests.front().header("Cache-Control"), QByteArray("no-cache"));
    }
    QCOMPARE(check.has_value(), announced > 0);
    if (check)
        QCOMPARE(check->release.build, announced);
    const QVariant storedAfter = m_preferences->values.value(checkKey);
    // The clock stands still in this test, so a stored time equal to startTime can only come from
    // this check. The 11-hour row keeps its older value and compares unequal.
    QCOMPARE(storedAfter == QVariant(startTime.toMSecsSinceEpoch()), stamped);
}

void AppUpdateServiceTest::noAnswerDelaysNothing_data()
{
    QTest::addColumn<int>("kind"); ///< 0 refused, 1 slow headers, 2 slow body
    QTest::newRow("no connection") << 0;
    QTest::newRow("headers too late") << 1;
    QTest::newRow("body too late") << 2;
}

// Covers exchanges that end without a complete answer. Unlike a 404 or a 500, they must leave the
// check time unset.
void AppUpdateServiceTest::noAnswerDelaysNothing()
{
    QFETCH(int, kind);
    AppUpdateSettings config = settings();
    config.fetchTimeout = 300ms;
    const QString path = route() + QString::fromLatin1(AppUpdateService::manifestPath);
    const FakeResponse newer = FakeResponse::json(Json{{"build", 58}});
    // For kind 2 the headers arrive at 200 ms, inside the 300 ms limit, and the body 20 s later,
    // so the limit has to cut off an exchange whose headers have already come.
    if (kind == 0)
        config.manifestBaseUrl = FakeCrm::refusedBaseUrl();
    else if (kind == 1)
        m_fake.on("GET", path, FakeResponse(newer).afterHeaders(20s));
    else
        m_fake.on("GET", path, FakeResponse(newer).afterHeaders(200ms).beforeBody(20s));

    AppUpdateService service(config);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!syncWait(service.check()).has_value());
    // One limit for the whole exchange, not one per phase.
    // The answer would come after 20 s: a loaded machine overruns the limit by far less.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // With no time stored, the next check may fetch at once instead of waiting out the twelve
    // hours.
    QVERIFY(!m_preferences->values.contains(checkKey));
}

void AppUpdateServiceTest::hostSettingTakesOnlyAHostAndPort_data()
{
    QTest::addColumn<QString>("setting"); ///< "%1" stands for the fake's host and port
    QTest::addColumn<bool>("followed");
    QTest::newRow("host and port") << QStringLiteral("%1") << true;
    QTest::newRow("with a path") << QStringLiteral("%1/x") << false;
    QTest::newRow("with a user") << QStringLiteral("a@%1") << false;
    QTest::newRow("with a scheme") << QStringLiteral("http://%1") << false;
    QTest::newRow("empty") << QString() << false;
}

// Tells which address was used by where an answer exists: the fake server has the manifest, the
// configured base refuses connections. A followed setting gives a result and one request, an
// ignored one gives neither.
void AppUpdateServiceTest::hostSettingTakesOnlyAHostAndPort()
{
    QFETCH(QString, setting);
    QFETCH(bool, followed);
    m_fake.reset(); // the manifest's own path, shared by every row
    // authority() drops the scheme and the path and leaves host and port, the form the setting
    // takes.
    const QString authority = QUrl(m_fake.baseUrl()).authority();
    m_preferences->values.insert(QString::fromLatin1(AppUpdateService::manifestHostKey),
                                 setting.contains(QLatin1String("%1")) ? setting.arg(authority) : setting);
    // Registered in every row, so a request sent for a setting that should be ignored would be
    // answered and counted.
    m_fake.on("GET", QString::fromLatin1(AppUpdateService::manifestPath), FakeResponse::json(Json{{"build", 58}}));
    // The build's own address, where nothing answers, unless the setting is followed.
    AppUpdateSettings config = settings();
    config.manifestBaseUrl = FakeCrm::refusedBaseUrl();
    AppUpdateService service(config);
    const std::optional<AppUpdateCheck> check = syncWait(service.check());
    QCOMPARE(check.has_value(), followed);
    QCOMPARE(m_fake.requestsTo(QString::fromLatin1(AppUpdateService::manifestPath)).size(), size_t(followed ? 1 : 0));
}

void AppUpdateServiceTest::throttleAnswersTheLastReading()
{
    const QString path = route() + QString::fromLatin1(AppUpdateService::manifestPath);
    m_fake.on("GET", path, FakeResponse::json(Json{{"build", 58}, {"version", "1.1.0"}}));
    AppUpdateService service(settings());

    // The fetch happens at 10:00. The checks at 11:00 and 12:00 fall inside the interval and are
    // answered by the service from what it read then.
    QCOMPARE(syncWait(service.check())->release.build, 58);
    m_clock->advance(hourMs);
    const std::optional<AppUpdateCheck> again = syncWait(service.check());
    QVERIFY(again.has_value());
    QCOMPARE(again->release.version, QStringLiteral("1.1.0"));
    // Answering the last reading does not use it up.
    m_clock->advance(hourMs);
    QVERIFY(syncWait(service.check()).has_value());
    QCOMPARE(m_fake.requestsTo(path).size(), size_t(1));

    // After a restart within the fetch interval nothing is known until the next fetch.
    AppUpdateService restarted(settings());
    // It is 12:00 and the stored fetch time is 10:00, so the new service may not fetch yet. The
    // time is in the preferences, but the reading was held by the old service object.
    QVERIFY(!syncWait(restarted.check()).has_value());
    // Now it is 23:00, 13 hours after the stored fetch, so this check makes the second request.
    m_clock->advance(11 * hourMs);
    QCOMPARE(syncWait(restarted.check())->release.build, 58);
    QCOMPARE(m_fake.requestsTo(path).size(), size_t(2));

    // A reading that announces nothing new is still what a throttled check answers.
    m_package->info.buildNumber = QStringLiteral("58");
    // Exactly 12 hours after the last fetch, so the manifest is read again. Its 58 is not above
    // the running 58, and a check that fetches returns nothing in that case.
    m_clock->advance(12 * hourMs);
    QVERIFY(!syncWait(restarted.check()).has_value());
    m_clock->advance(hourMs);
    const std::optional<AppUpdateCheck> stored = syncWait(restarted.check());
    QVERIFY(stored.has_value());
    // The package is read again, not kept from the earlier check that ran with 57. A throttled
    // result can therefore hold a build that is not newer, and shouldNotify() has to turn it down.
    QCOMPARE(stored->currentBuild, 58);
    QVERIFY(!syncWait(restarted.shouldNotify(*stored)));
}

void AppUpdateServiceTest::concurrentChecksShareOneFetch()
{
    const QString path = route() + QString::fromLatin1(AppUpdateService::manifestPath);
    m_fake.on("GET", path, FakeResponse::json(Json{{"build", 58}}).afterHeaders(100ms));
    AppUpdateService service(settings());

    // Both calls are made before either is waited for, and the 100 ms delay keeps the first fetch
    // open while the second check begins.
    auto first = service.check();
    auto second = service.check();
    const std::optional<AppUpdateCheck> a = syncWait(std::move(first));
    const std::optional<AppUpdateCheck> b = syncWait(std::move(second));
    QVERIFY(a && b);
    QCOMPARE(b->release.build, 58);
    QCOMPARE(m_fake.requestsTo(path).size(), size_t(1));
}

void AppUpdateServiceTest::unreadablePreferencesGiveNoResult()
{
    const QString path = route() + QString::fromLatin1(AppUpdateService::manifestPath);
    m_fake.on("GET", path, FakeResponse::json(Json{{"build", 58}}));
    m_preferences->failReads = true;
    AppUpdateService service(settings());
    // A failed read ends the check before any request, because the time of the last fetch cannot
    // be known.
    QVERIFY(!syncWait(service.check()).has_value());
    QVERIFY(m_fake.requestsTo(path).empty());

    // An answer whose time cannot be stored is no result either.
    m_preferences->failReads = false;
    m_preferences->failWrites = true;
    // Reads work again on the same service, so this check does send its request, the one counted
    // below.
    QVERIFY(!syncWait(service.check()).has_value());
    QCOMPARE(m_fake.requestsTo(path).size(), size_t(1));
}

// The clock stays at startTime, so noticeAgoHours is the exact age of the last notice when
// shouldNotify() is asked.
void AppUpdateServiceTest::notices_data()
{
    QTest::addColumn<qint64>("currentBuild");
    QTest::addColumn<qint64>("build");
    QTest::addColumn<qint64>("minimumBuild");
    QTest::addColumn<QVariant>("noticeBuild");
    QTest::addColumn<qint64>("noticeAgoHours"); ///< -1: no notice time stored
    QTest::addColumn<bool>("due");

    const QVariant none;
    QTest::newRow("never told") << 57LL << 58LL << 0LL << none << -1LL << true;
    QTest::newRow("up to date") << 58LL << 58LL << 0LL << none << -1LL << false;
    // The minimum matters only once the release is newer than the running build: 58 is not above
    // 60, so the minimum of 70 has no effect.
    QTest::newRow("ahead, even below minimum") << 60LL << 58LL << 70LL << none << -1LL << false;
    // Together with the next row this fixes the repeat interval: 23 hours is too soon for the same
    // build, 24 is enough.
    QTest::newRow("same build 23 h ago") << 57LL << 58LL << 0LL << QVariant(58LL) << 23LL << false;
    QTest::newRow("same build 24 h ago") << 57LL << 58LL << 0LL << QVariant(58LL) << 24LL << true;
    // The interval belongs to the build last told: 59 is due one hour after a notice for 58.
    QTest::newRow("other build told") << 57LL << 59LL << 0LL << QVariant(58LL) << 1LL << true;
    // A build without a time cannot show that the notice was recent, so it does not hold the next
    // one back.
    QTest::newRow("same build without time") << 57LL << 58LL << 0LL << QVariant(58LL) << -1LL << true;
    // The running 57 is below the minimum of 58, so the notice is due again at once, even 0 hours
    // after the last.
    QTest::newRow("below minimum, just told") << 57LL << 58LL << 58LL << QVariant(58LL) << 0LL << true;
}

void AppUpdateServiceTest::notices()
{
    QFETCH(qint64, currentBuild);
    QFETCH(qint64, build);
    QFETCH(qint64, minimumBuild);
    QFETCH(QVariant, noticeBuild);
    QFETCH(qint64, noticeAgoHours);
    if (noticeBuild.isValid())
        m_preferences->values.insert(noticeBuildKey, noticeBuild);
    if (noticeAgoHours >= 0)
        m_preferences->values.insert(noticeAtKey, startTime.toMSecsSinceEpoch() - noticeAgoHours * hourMs);

    AppUpdateService service(settings());
    AppUpdateCheck check;
    check.currentBuild = currentBuild;
    check.release.build = build;
    check.release.minimumBuild = minimumBuild;
    QTEST(syncWait(service.shouldNotify(check)), "due");
}

// Checks the stored pair and that shouldNotify() reads it back: silent right after the notice, due
// again exactly 24 hours later.
void AppUpdateServiceTest::markNotifiedStoresBuildAndTime()
{
    AppUpdateService service(settings());
    syncWait(service.markNotified(58));
    QCOMPARE(m_preferences->values.value(noticeBuildKey).toLongLong(), 58);
    QCOMPARE(m_preferences->values.value(noticeAtKey).toLongLong(), startTime.toMSecsSinceEpoch());

    AppUpdateCheck check;
    check.currentBuild = 57;
    check.release.build = 58;
    QVERIFY(!syncWait(service.shouldNotify(check)));
    m_clock->advance(24 * hourMs);
    QVERIFY(syncWait(service.shouldNotify(check)));
}

// succeed is what the launcher reports, opened what openUpdate() must return. The refused rows
// keep succeed true, so a false result there cannot come from the launcher.
void AppUpdateServiceTest::opensOnlyHttpsAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://dl.example/app.exe" << true << true;
    // The address is handed on here, and the launcher's failure becomes the return value.
    QTest::newRow("https, nothing opened it") << "https://dl.example/app.exe" << false << false;
    QTest::newRow("http") << "http://dl.example/app.exe" << true << false;
    QTest::newRow("file") << "file:///tmp/app.exe" << true << false;
    QTest::newRow("none") << "" << true << false;
}

void AppUpdateServiceTest::opensOnlyHttpsAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, succeed);
    m_launcher->succeed = succeed;
    AppUpdateService service(settings());
    AppUpdateCheck check;
    // The "none" row leaves the address unset, as for a manifest without one, instead of storing
    // an empty QUrl.
    if (!url.isEmpty())
        check.release.url = QUrl(url);
    QTEST(service.openUpdate(check), "opened");
    // Counted apart from the return value: a refused address must not reach the launcher, while
    // the failing https row still does.
    const bool handedOn = url.startsWith(QLatin1String("https:"));
    QCOMPARE(m_launcher->opened.size(), handedOn ? 1 : 0);
}

// Runs the tests under a QCoreApplication, so timers and network replies work without a display.
// The moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AppUpdateServiceTest)
#include "app_update_service_test.moc"

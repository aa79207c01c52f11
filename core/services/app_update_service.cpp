/*
 * Finds out whether a newer build is published and whether the user should hear of it now. check
 * joins the check in flight or starts one through run; fetchAndDecide then applies the fetch
 * interval, gets the manifest over HTTP, picks the platform's release and compares its build with
 * the running one. shouldNotify and markNotified work as a pair over two stored values, the build
 * last announced and the time of that notice. m_pending holds the shared check while it runs, and
 * m_lastCheck answers callers while fetching is throttled.
 */
#include "app_update_service.h"

#include "build_config.h"
#include "core/network/qt_http_transport.h"

#include <QRegularExpression>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <array>

/// A check in flight, shared by every caller that asks meanwhile.
class AppUpdatePendingCheck : public QObject
{
    Q_OBJECT
public:
    std::optional<AppUpdateCheck> result;
    // Tells late callers that the signal has already gone out; waiting for it then would never
    // end.
    bool done = false;

Q_SIGNALS:
    void finished();
};

namespace {

// "host" or "host:port", nothing that could add a user, a path or another scheme.
bool isBareHost(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9.-]+(:[0-9]{1,5})?")));
    return pattern.match(text).hasMatch();
}

/// The manifest request racing the overall time limit; whichever settles first counts.
class ManifestFetch : public QObject
{
    Q_OBJECT
public:
    std::optional<HttpResponse> response;
    bool settled = false;

    void settle()
    {
        // The timer and the request both end up here; the second one finds the work done, so
        // `done` is emitted once.
        if (settled)
            return;
        settled = true;
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();
};

// Runs detached: fetchManifest does not await it and may have given up already. It therefore owns
// all its arguments and lets no exception out, as nobody would receive it.
QCoro::Task<> sendInto(std::shared_ptr<HttpTransport> transport, HttpRequest request, HttpLimits limits,
                       std::shared_ptr<ManifestFetch> fetch)
{
    std::optional<HttpResponse> response;
    try {
        response = co_await transport->send(std::move(request), limits);
    } catch (...) {
        // no answer: nothing to record
    }
    // An answer after the time limit is dropped, because the waiting side has already been
    // released without one.
    if (!fetch->settled)
        fetch->response = std::move(response);
    fetch->settle();
}

constexpr std::array<const char *, 3> urlKeys = {"store_url", "download_url", "url"};
constexpr std::array<const char *, 5> platformNames = {"android", "ios", "windows", "macos", "linux"};

// The first present (not absent, not null) of the address keys decides; empty or unparsable is none.
std::optional<QUrl> urlFrom(const Json &object)
{
    // An object with a blank "store_url" and a good "url" yields none, since the blank one is
    // present and decides. In releaseFor that none falls back to the manifest's general address.
    for (const char *key : urlKeys) {
        const Json *value = json::member(object, key);
        if (value == nullptr || value->is_null())
            continue;
        const QString text = json::text(*value).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

} // namespace

AppUpdateManifest AppUpdateManifest::fromJson(const Json &object)
{
    AppUpdateManifest manifest;
    if (const Json *platforms = json::member(object, "platforms"); platforms && platforms->is_object()) {
        for (const auto &[key, value] : platforms->items()) {
            if (value.is_object())
                manifest.platforms[json::qs(key)] = value;
        }
    }
    // Platform objects may also stand at the top level. They are read second, so a top-level
    // "windows" replaces the one inside "platforms".
    for (const char *name : platformNames) {
        if (const Json *entry = json::member(object, name); entry && entry->is_object())
            manifest.platforms[QString::fromLatin1(name)] = *entry;
    }
    manifest.version = json::textOf(object, "version");
    manifest.build = json::integerOf(object, "build");
    manifest.minimumBuild = json::integerOf(object, "minimum_build");
    manifest.message = json::optionalTextOf(object, "message");
    manifest.url = urlFrom(object);
    return manifest;
}

AppUpdateRelease AppUpdateManifest::releaseFor() const
{
    return releaseFor(AppUpdateSettings::runningPlatform());
}

AppUpdateRelease AppUpdateManifest::releaseFor(const QString &platform) const
{
    // Each field falls back on its own to the manifest's general value, and a platform without an
    // entry takes them all. With general build 40 and minimum 30, an entry of build 42 and
    // minimum_build 0 gives build 42 and minimum 30.
    const auto found = platforms.find(platform);
    const Json entry = found == platforms.end() ? Json::object() : found->second;

    AppUpdateRelease release;
    release.build = json::integerOf(entry, "build");
    if (release.build < 1)
        release.build = build;
    release.minimumBuild = json::integerOf(entry, "minimum_build");
    if (release.minimumBuild < 1)
        release.minimumBuild = minimumBuild;
    const std::optional<QString> entryVersion = json::optionalTextOf(entry, "version");
    release.version = entryVersion && !entryVersion->trimmed().isEmpty() ? *entryVersion : version;
    release.url = urlFrom(entry);
    if (!release.url)
        release.url = url;
    return release;
}

QString AppUpdateSettings::defaultManifestBaseUrl()
{
    return QStringLiteral("https://") + QString::fromLatin1(BuildConfig::updateManifestHost);
}

QString AppUpdateSettings::runningPlatform()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

AppUpdateService::AppUpdateService(AppUpdateSettings settings)
{
    configure(std::move(settings));
}

AppUpdateService::~AppUpdateService() = default;

AppUpdateService &AppUpdateService::instance()
{
    // Built on the first call with default settings, which hold no preferences, so check gives
    // none until configure supplies them.
    static AppUpdateService service;
    return service;
}

void AppUpdateService::configure(AppUpdateSettings settings)
{
    // Clock, package info and launcher are used without a null test elsewhere, so they are filled
    // in here. The transport stays unset until the first fetch.
    if (!settings.clock)
        settings.clock = std::make_shared<SystemClock>();
    if (!settings.packageInfo)
        settings.packageInfo = std::make_shared<BuildPackageInfo>();
    if (!settings.launcher)
        settings.launcher = std::make_shared<DesktopUrlLauncher>();
    m_settings = std::move(settings);
}

qint64 AppUpdateService::nowMs() const
{
    return m_settings.clock->now().toMSecsSinceEpoch();
}

qint64 AppUpdateService::buildFromVersion(const QString &version)
{
    // "41.2.0" gives 41 and "v41" gives 0; digits too long for 64 bits also give 0.
    static const QRegularExpression leadingDigits(QStringLiteral("^[0-9]+"));
    const QRegularExpressionMatch match = leadingDigits.match(version.trimmed());
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 build = match.captured().toLongLong(&ok);
    return ok ? build : 0;
}

QCoro::Task<std::optional<AppUpdateCheck>> AppUpdateService::check()
{
    std::shared_ptr<AppUpdatePendingCheck> pending = m_pending;
    if (!pending) {
        pending = std::make_shared<AppUpdatePendingCheck>();
        // Stored before run starts, because run may finish at once, for instance without
        // preferences, and clears m_pending itself. The local copy keeps the result alive after
        // that.
        m_pending = pending;
        run(pending);
    }
    if (!pending->done)
        co_await qCoro(pending.get(), &AppUpdatePendingCheck::finished);
    co_return pending->result;
}

QCoro::Task<> AppUpdateService::run(std::shared_ptr<AppUpdatePendingCheck> pending)
{
    std::optional<AppUpdateCheck> result;
    try {
        result = co_await fetchAndDecide();
    } catch (...) {
        // every failure of the check is "no update"
    }
    // The order matters: the result must be in place before `done`, and m_pending is cleared
    // before the signal so that a caller woken by it can start a new check.
    pending->result = std::move(result);
    pending->done = true;
    if (m_pending == pending)
        m_pending.reset();
    Q_EMIT pending->finished();
}

QCoro::Task<std::optional<AppUpdateCheck>> AppUpdateService::fetchAndDecide()
{
    // Held locally because configure may replace the settings during one of the waits below.
    const std::shared_ptr<Preferences> preferences = m_settings.preferences;
    if (!preferences)
        co_return std::nullopt;

    const qint64 now = nowMs();
    const std::optional<qint64> lastCheckAt =
        co_await preferences->getInt(QString::fromLatin1(lastCheckAtKey));
    // By default 12 hours, or 43200000 ms. The time is stored but m_lastCheck lives in memory, so
    // after a restart within the interval the answer is none.
    if (lastCheckAt && *lastCheckAt > 0 && now - *lastCheckAt < m_settings.fetchInterval.count())
        co_return decltype(m_lastCheck)(m_lastCheck); // a copy: QCoro moves out of a returned member

    const AppPackageInfo package = m_settings.packageInfo->current();
    const std::optional<QString> hostSetting = co_await preferences->getString(QString::fromLatin1(manifestHostKey));
    QString baseUrl = m_settings.manifestBaseUrl;
    // The setting replaces the host only; the scheme stays https.
    if (hostSetting && isBareHost(*hostSetting))
        baseUrl = QStringLiteral("https://") + *hostSetting;
    const std::optional<HttpResponse> response = co_await fetchManifest(std::move(baseUrl));
    // With no answer at all the stored time is left alone, so the next call tries again without
    // waiting for the interval.
    if (!response)
        co_return std::nullopt;
    // Any status is an answer and delays the next fetch.
    co_await preferences->setInt(QString::fromLatin1(lastCheckAtKey), now);
    if (response->status < 200 || response->status > 299)
        co_return std::nullopt;

    const std::optional<Json> body =
        json::parse(std::string_view(response->body.constData(), size_t(response->body.size())));
    if (!body || !body->is_object())
        co_return std::nullopt;

    AppUpdateCheck check;
    check.manifest = AppUpdateManifest::fromJson(*body);
    const std::optional<qint64> parsedBuild = json::parseInteger(package.buildNumber);
    // A build number that is no integer gives way to the leading digits of the version.
    check.currentBuild = parsedBuild ? *parsedBuild : buildFromVersion(package.version);
    check.release = check.manifest.releaseFor(m_settings.platform);
    if (check.release.build < 1)
        co_return std::nullopt;

    // Kept even when the build is not newer, so a throttled check may return one without an
    // update; shouldNotify turns that away. With current build 41 a release of 42 is returned
    // below, one of 41 is not.
    m_lastCheck = check;
    if (check.currentBuild < check.release.build)
        co_return check;
    co_return std::nullopt;
}

QCoro::Task<std::optional<HttpResponse>> AppUpdateService::fetchManifest(QString baseUrl)
{
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(baseUrl + QString::fromLatin1(manifestPath));
    request.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
    const HttpLimits limits{m_settings.fetchTimeout, m_settings.fetchTimeout, answer_size::manifest};
    // Made on first use: the TLS set-up is not needed before the first frame.
    if (!m_settings.transport)
        m_settings.transport = std::make_shared<QtHttpTransport>();

    // One limit for the whole exchange: the transport's own limits are per phase.
    auto fetch = std::make_shared<ManifestFetch>();
    // `fetch` is the timer's context object, so the callback is dropped once it is destroyed and
    // the raw pointer is not used after that. Capturing the shared pointer would keep it alive
    // until the timer fires.
    QTimer::singleShot(m_settings.fetchTimeout, fetch.get(), [raw = fetch.get()] { raw->settle(); });
    sendInto(m_settings.transport, std::move(request), limits, fetch);
    // sendInto starts at once and may already have settled; the signal would then be missed. After
    // a timeout the response is still empty.
    if (!fetch->settled)
        co_await qCoro(fetch.get(), &ManifestFetch::done);
    co_return fetch->response;
}

QCoro::Task<bool> AppUpdateService::shouldNotify(AppUpdateCheck check)
{
    // The order sets the priority: no notice without a newer build, then one on every call for a
    // build below the minimum, whatever was shown before. With minimum 30, build 28 is told each
    // time.
    if (check.currentBuild >= check.release.build)
        co_return false;
    if (check.currentBuild < check.release.minimumBuild)
        co_return true;
    const std::shared_ptr<Preferences> preferences = m_settings.preferences;
    if (!preferences)
        co_return true;
    const std::optional<qint64> noticeBuild =
        co_await preferences->getInt(QString::fromLatin1(lastNoticeBuildKey));
    const std::optional<qint64> noticeAt = co_await preferences->getInt(QString::fromLatin1(lastNoticeAtKey));
    // Only a notice for this same build holds the next one back, by default for 24 hours; a newer
    // release is announced at once.
    if (noticeBuild && *noticeBuild == check.release.build && noticeAt && *noticeAt > 0)
        co_return nowMs() - *noticeAt >= m_settings.noticeInterval.count();
    co_return true;
}

QCoro::Task<> AppUpdateService::markNotified(qint64 build)
{
    const std::shared_ptr<Preferences> preferences = m_settings.preferences;
    if (!preferences)
        co_return;
    const qint64 now = nowMs();
    // `build` has to be the release's build, since shouldNotify compares it with that. Without
    // this call the notice stays due.
    co_await preferences->setInt(QString::fromLatin1(lastNoticeBuildKey), build);
    co_await preferences->setInt(QString::fromLatin1(lastNoticeAtKey), now);
}

bool AppUpdateService::canOpen(const AppUpdateRelease &release)
{
    return release.url && release.url->scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !release.url->host().isEmpty();
}

bool AppUpdateService::openUpdate(const AppUpdateCheck &check)
{
    // The address comes from outside: only https is handed on.
    if (!canOpen(check.release))
        return false;
    // canOpen has made sure that the address is present, so the dereference is valid.
    return m_settings.launcher->open(*check.release.url);
}

#include "app_update_service.moc"

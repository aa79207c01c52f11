#pragma once

#include "core/models/json.h"
#include "core/network/http_transport.h"
#include "platform/clock.h"
#include "platform/package_info.h"
#include "platform/preferences.h"
#include "platform/url_launcher.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

/// The entry of the version manifest that applies to the running platform.
struct AppUpdateRelease
{
    QString version;
    qint64 build = 0;
    qint64 minimumBuild = 0;
    std::optional<QUrl> url;
};

/// The published version manifest, read tolerantly.
struct AppUpdateManifest
{
    QString version;
    qint64 build = 0;
    qint64 minimumBuild = 0;
    std::optional<QString> message;
    std::optional<QUrl> url;
    std::map<QString, Json> platforms; ///< platform name → that platform's object

    [[nodiscard]] static AppUpdateManifest fromJson(const Json &object);
    /// The release for the running platform.
    [[nodiscard]] AppUpdateRelease releaseFor() const;
    [[nodiscard]] AppUpdateRelease releaseFor(const QString &platform) const;
};

/// One reading of the manifest against the running build.
struct AppUpdateCheck
{
    qint64 currentBuild = 0;
    AppUpdateManifest manifest;
    AppUpdateRelease release;
};

/// Where the manifest lives, what the service uses, and its time limits. The defaults are
/// the production values; tests point the address at a server of their own and shrink times.
struct AppUpdateSettings
{
    /// Scheme and host (and an optional path prefix) before "/apps/vantelia-version.json".
    QString manifestBaseUrl = defaultManifestBaseUrl();
    /// The manifest entry this build reads ("windows" for the Windows build).
    QString platform = runningPlatform();
    std::shared_ptr<HttpTransport> transport; ///< the real transport when unset
    std::shared_ptr<Preferences> preferences; ///< checks give no result while unset
    std::shared_ptr<Clock> clock;             ///< the system clock when unset
    std::shared_ptr<PackageInfo> packageInfo; ///< the build's own values when unset
    std::shared_ptr<UrlLauncher> launcher;    ///< the desktop's handler when unset
    std::chrono::milliseconds fetchInterval{std::chrono::hours(12)};
    std::chrono::milliseconds noticeInterval{std::chrono::hours(24)};
    std::chrono::milliseconds fetchTimeout{std::chrono::seconds(6)};

    [[nodiscard]] static QString defaultManifestBaseUrl();
    [[nodiscard]] static QString runningPlatform();
};

class AppUpdatePendingCheck;

/// Fetches the version manifest at most once per fetch interval and decides when the user
/// is told about a newer build. All on the UI thread.
class AppUpdateService
{
public:
    static constexpr char manifestPath[] = "/apps/vantelia-version.json";
    static constexpr char lastCheckAtKey[] = "app_update_last_check_at";
    static constexpr char lastNoticeAtKey[] = "app_update_last_notice_at";
    static constexpr char lastNoticeBuildKey[] = "app_update_last_notice_build";
    /// A host (and port) that takes the place of the build's manifest host, for a test tenant
    /// on this machine; anything but a bare host and port is ignored.
    static constexpr char manifestHostKey[] = "app_update_manifest_host";

    explicit AppUpdateService(AppUpdateSettings settings = {});
    ~AppUpdateService();
    AppUpdateService(const AppUpdateService &) = delete;
    AppUpdateService &operator=(const AppUpdateService &) = delete;

    /// The process-wide service, configured by the app's entry.
    [[nodiscard]] static AppUpdateService &instance();
    void configure(AppUpdateSettings settings);
    [[nodiscard]] const AppUpdateSettings &settings() const { return m_settings; }

    /// A check with a newer build, the last one read while fetches are throttled, or none.
    /// Never fails; callers that run at the same time share one check.
    [[nodiscard]] QCoro::Task<std::optional<AppUpdateCheck>> check();
    /// Whether a notice for this check is due now. Storage failures reach the caller.
    [[nodiscard]] QCoro::Task<bool> shouldNotify(AppUpdateCheck check);
    /// Records that a notice for `build` was shown now.
    [[nodiscard]] QCoro::Task<> markNotified(qint64 build);
    /// Opens the release's address in an external application; only https addresses are
    /// opened. False when there is none or it could not be opened.
    bool openUpdate(const AppUpdateCheck &check);
    /// Whether `openUpdate` would hand the release's address on.
    [[nodiscard]] static bool canOpen(const AppUpdateRelease &release);

    /// The build number of a version text: its leading digits once trimmed, or 0.
    [[nodiscard]] static qint64 buildFromVersion(const QString &version);

private:
    QCoro::Task<> run(std::shared_ptr<AppUpdatePendingCheck> pending);
    QCoro::Task<std::optional<AppUpdateCheck>> fetchAndDecide();
    QCoro::Task<std::optional<HttpResponse>> fetchManifest(QString baseUrl);
    [[nodiscard]] qint64 nowMs() const;

    AppUpdateSettings m_settings;
    std::optional<AppUpdateCheck> m_lastCheck;
    std::shared_ptr<AppUpdatePendingCheck> m_pending;
};

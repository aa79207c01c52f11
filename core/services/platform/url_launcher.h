#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>

/// Opens addresses in an external application. Only the schemes the app uses are ever
/// handed on (https, http, mailto, tel, sms); anything else is refused.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;

    /// False when the scheme is not allowed or nothing could open the address.
    bool open(const QUrl &url);
    /// As `open`, but waits for the verdict of whatever hands the address on: also false when
    /// no application took it (on Linux, xdg-open found none).
    [[nodiscard]] QCoro::Task<bool> openChecked(QUrl url);
    [[nodiscard]] static bool isAllowed(const QUrl &url);

protected:
    virtual bool launch(const QUrl &url) = 0;
    /// What `launch` answers, unless the launcher can learn more.
    [[nodiscard]] virtual QCoro::Task<bool> launchChecked(QUrl url);
};

/// The desktop's default handler for each scheme.
class DesktopUrlLauncher : public UrlLauncher
{
protected:
    bool launch(const QUrl &url) override;
    [[nodiscard]] QCoro::Task<bool> launchChecked(QUrl url) override;
};

namespace desktop_opener {

/// How long xdg-open may run before it counts as having started an application: without a
/// desktop it runs the application in the foreground and ends only when that does.
inline constexpr std::chrono::milliseconds verdictTime = std::chrono::seconds(3);

/// Opens `url` (an address or a local file) in the desktop's application for it and says
/// whether one took it. On Linux through xdg-open, whose exit status tells (Qt's own opener
/// counts a started xdg-open as success); elsewhere the platform's answer.
[[nodiscard]] QCoro::Task<bool> open(QUrl url, std::chrono::milliseconds patience = verdictTime);

} // namespace desktop_opener

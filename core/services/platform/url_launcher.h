#pragma once

#include <QUrl>

/// Opens addresses in an external application. Only the schemes the app uses are ever
/// handed on (https, http, mailto, tel, sms); anything else is refused.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;

    /// False when the scheme is not allowed or nothing could open the address.
    bool open(const QUrl &url);
    [[nodiscard]] static bool isAllowed(const QUrl &url);

protected:
    virtual bool launch(const QUrl &url) = 0;
};

/// The desktop's default handler for each scheme.
class DesktopUrlLauncher : public UrlLauncher
{
protected:
    bool launch(const QUrl &url) override;
};

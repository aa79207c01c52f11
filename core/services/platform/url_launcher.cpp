#include "url_launcher.h"

#include <QDesktopServices>

bool UrlLauncher::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    static const QStringList schemes = {QStringLiteral("https"), QStringLiteral("http"),
                                        QStringLiteral("mailto"), QStringLiteral("tel"),
                                        QStringLiteral("sms")};
    return schemes.contains(url.scheme().toLower());
}

bool UrlLauncher::open(const QUrl &url)
{
    return isAllowed(url) && launch(url);
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

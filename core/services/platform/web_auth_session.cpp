/*
 * Checks an incoming address against the awaited callback part by part and rejects it at the first
 * difference.
 */
#include "web_auth_session.h"

#include <QUrlQuery>

bool WebAuthCallback::matches(const QUrl &address) const
{
    if (!address.isValid() || address.scheme().compare(scheme, Qt::CaseInsensitive) != 0 ||
        address.host().compare(host, Qt::CaseInsensitive) != 0 || !address.userInfo().isEmpty() ||
        address.port() != -1)
        return false;
    const auto bare = [](const QString &path) { return path == QLatin1String("/") ? QString() : path; };
    if (bare(address.path(QUrl::FullyEncoded)) != bare(path))
        return false;
    const QUrlQuery carried(address);
    for (const auto &[name, value] : query) {
        // A repeated name fails even if one value fits: state=a&state=b yields two values.
        // Parameters that query does not list are ignored.
        const QStringList values = carried.allQueryItemValues(name, QUrl::FullyDecoded);
        if (values.size() != 1 || values.first() != value)
            return false;
    }
    return true;
}

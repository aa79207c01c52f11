#include "contact_links.h"

#include "core/network/path_encoding.h"

namespace contact_links {

namespace {

QUrl withPath(const QString &scheme, const QString &host, const QString &path)
{
    QUrl url;
    url.setScheme(scheme);
    if (!host.isEmpty())
        url.setHost(host);
    // Decoded mode: every character of the value is literal, a "%" included.
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

} // namespace

QUrl callLink(const QString &phone)
{
    return withPath(QStringLiteral("tel"), {}, QString(phone).remove(QLatin1Char(' ')));
}

QUrl whatsAppLink(const QString &phone)
{
    QString digits;
    for (const QChar c : phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return withPath(QStringLiteral("https"), QStringLiteral("wa.me"), QLatin1Char('/') + digits);
}

QUrl mailLink(const QString &email)
{
    return withPath(QStringLiteral("mailto"), {}, email);
}

QUrl mapSearchLink(const QString &query)
{
    QUrl url = withPath(QStringLiteral("https"), QStringLiteral("www.google.com"), QStringLiteral("/maps/search/"));
    url.setQuery(QStringLiteral("api=1&query=") + path_encoding::formEncode(query), QUrl::StrictMode);
    return url;
}

} // namespace contact_links

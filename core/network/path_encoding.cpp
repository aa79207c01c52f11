#include "path_encoding.h"

#include <QUrl>

namespace path_encoding {

QString encodePathSegment(const QString &value)
{
    // toPercentEncoding keeps exactly the unreserved set (ALPHA DIGIT - . _ ~).
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    // "." and ".." stay unreserved by the letter of RFC 3986 but mean "this/parent folder".
    if (encoded == QLatin1String(".") || encoded == QLatin1String(".."))
        encoded.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return encoded;
}

QString formEncode(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, " ")).replace(QLatin1Char(' '), QLatin1Char('+'));
}

QString moduleRequestPath(const QString &moduleKey, const QString &action)
{
    return QStringLiteral("/staff/modules/") + encodePathSegment(moduleKey) + QLatin1Char('/') +
           encodePathSegment(action);
}

} // namespace path_encoding

#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

namespace test_support {

/// The query of a request path, form-decoded (a "+" is a blank).
inline QHash<QString, QString> formQueryOf(const QString &apiPath)
{
    QHash<QString, QString> query;
    const QString text = apiPath.section(QLatin1Char('?'), 1);
    for (const QString &pair : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const auto decode = [](QString part) {
            return QUrl::fromPercentEncoding(part.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        };
        query.insert(decode(pair.section(QLatin1Char('='), 0, 0)), decode(pair.section(QLatin1Char('='), 1)));
    }
    return query;
}

} // namespace test_support

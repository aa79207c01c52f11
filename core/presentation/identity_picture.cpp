/*
 * Pure helpers that derive a fallback initial from a name and sort picture addresses by how they
 * are drawn and whether they may be fetched.
 */
#include "identity_picture.h"

namespace identity_picture {

QString identityInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // A character outside the basic plane, such as an emoji, takes two QChars; taking one would
    // leave half a pair.
    const qsizetype length = trimmed.front().isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

bool isSvgSource(const QString &address)
{
    const QString lower = address.toLower();
    return lower.contains(QLatin1String(".svg")) || lower.contains(QLatin1String("/svg?"));
}

std::optional<QUrl> loadableAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace identity_picture

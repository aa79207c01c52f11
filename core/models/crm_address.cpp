/*
 * Takes server addresses apart with one pattern, and uses that split both to normalise a typed
 * address and to read the tenant name off a host. `normalizeDestinationUrl` first completes the
 * input to an absolute address, then has `split` check it and writes the result from the parts.
 * `split` reports a refusal as none, the other two as empty text.
 */
#include "crm_address.h"

#include "build_config.h"

#include <QRegularExpression>

namespace crm_address {

namespace {

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

bool hasBlank(const QString &text)
{
    // The category test adds control characters that `isSpace` does not count, such as NUL.
    for (QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

bool validHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    // A bracketed IPv6 host has to be handled before the character test, which refuses brackets;
    // "[]" fails on its size.
    if (host.startsWith(QLatin1Char('[')))
        return host.endsWith(QLatin1Char(']')) && host.size() > 2;
    static const QString forbidden = QStringLiteral("/?#@[]\\<>\"^`{|}");
    for (QChar c : host) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

} // namespace

QString tenantDomainSuffix()
{
    return QString::fromUtf8(BuildConfig::tenantDomainSuffix);
}

std::optional<AddressParts> split(const QString &address)
{
    static const QRegularExpression uri(QRegularExpression::anchoredPattern(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]*)([^?#]*)(?:\\?([^#]*))?(?:#(.*))?")));
    if (hasBlank(address))
        return std::nullopt;
    const auto m = uri.match(address);
    if (!m.hasMatch())
        return std::nullopt;

    AddressParts parts;
    parts.scheme = m.captured(1).toLower();
    QString authority = m.captured(2);
    // The last "@" divides: "a@b@host" has the user part "a@b" and the host "host".
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        parts.userInfo = authority.left(at);
        authority = authority.mid(at + 1);
    }
    static const QRegularExpression portSuffix(QStringLiteral(":([0-9]*)$"));
    const qsizetype bracketEnd = authority.lastIndexOf(QLatin1Char(']'));
    const auto pm = portSuffix.match(authority);
    if (pm.hasMatch() && pm.capturedStart() > bracketEnd) {
        parts.port = pm.captured(1);
        authority.truncate(pm.capturedStart());
    }
    if (!validHost(authority))
        return std::nullopt;
    parts.host = authority.toLower();
    parts.path = m.captured(3);
    // A start of -1 means the group took no part, so a bare "?" gives an empty query and no "?"
    // gives none.
    if (m.capturedStart(4) >= 0)
        parts.query = m.captured(4);
    if (m.capturedStart(5) >= 0)
        parts.fragment = m.captured(5);
    return parts;
}

QString normalizeDestinationUrl(const QString &input)
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return {};

    QString address;
    if (!trimmed.contains(QStringLiteral("://"))) {
        static const QRegularExpression label(
            QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?")));
        const QString candidate = withoutTrailingSlashes(trimmed).toLower();
        address = label.match(candidate).hasMatch() ? QStringLiteral("https://") + candidate + tenantDomainSuffix()
                                                    : QStringLiteral("https://") + trimmed;
    } else {
        address = trimmed;
    }

    const auto parts = split(address);
    if (!parts || parts->scheme != QLatin1String("https") || parts->userInfo)
        return {};

    QString result = parts->scheme + QStringLiteral("://") + parts->host;
    if (!parts->port.isEmpty() && parts->port != QLatin1String("443"))
        result += QLatin1Char(':') + parts->port;
    result += withoutTrailingSlashes(parts->path);
    if (parts->query)
        result += QLatin1Char('?') + *parts->query;
    if (parts->fragment)
        result += QLatin1Char('#') + *parts->fragment;
    // The path is already stripped; this catches a "/" that ends the query or fragment.
    return withoutTrailingSlashes(result);
}

QString extractTenant(const QString &address)
{
    const auto parts = split(address.trimmed());
    if (!parts)
        return {};
    const QString suffix = tenantDomainSuffix().toLower();
    if (!parts->host.endsWith(suffix))
        return {};
    // `split` lower-cased the host, hence the lower-cased suffix above. What remains may hold dots
    // or be empty.
    return parts->host.left(parts->host.size() - suffix.size());
}

} // namespace crm_address

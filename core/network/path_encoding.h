#pragma once

#include <QString>

/// Building request paths from values the server or the user gave.
namespace path_encoding {

/// Percent-encodes a value as one path segment: RFC 3986 unreserved characters stay, every
/// other byte of its UTF-8 form is escaped, so "/", "?", "#", "&" or ".." cannot change a route.
[[nodiscard]] QString encodePathSegment(const QString &value);

/// Form-encodes a query value: unreserved characters stay, a blank becomes "+", every other
/// byte of its UTF-8 form is escaped ("+" included).
[[nodiscard]] QString formEncode(const QString &value);

/// "/staff/modules/" + module key + "/" + action, each encoded as one segment.
[[nodiscard]] QString moduleRequestPath(const QString &moduleKey, const QString &action);

} // namespace path_encoding

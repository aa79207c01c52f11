#pragma once

#include <QString>
#include <QUrl>

#include <optional>

/// The rules of the pictures the server gives for people and tenants (avatars, logos).
namespace identity_picture {

/// The face drawn in place of a picture: the name's first character upper-cased, or "?"
/// for a blank name.
[[nodiscard]] QString identityInitial(const QString &name);

/// Whether the picture at an address is drawn as SVG: its lower-case form holds ".svg" or
/// "/svg?". Every other address is read as a bitmap, whatever its format.
[[nodiscard]] bool isSvgSource(const QString &address);

/// The address to fetch, trimmed; none when it is empty or not an https address with a host,
/// since the app fetches nothing else from server data.
[[nodiscard]] std::optional<QUrl> loadableAddress(const QString &address);

} // namespace identity_picture

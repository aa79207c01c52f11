#pragma once

#include <QString>
#include <QUrl>

/// The links the record details open for a contact's phone, e-mail and address. Each is built
/// from its parts, so a "?", "#", "&" or "+" in a server's value stays part of that value.
namespace contact_links {

/// "tel:" and the phone without its blanks.
[[nodiscard]] QUrl callLink(const QString &phone);
/// WhatsApp's click-to-chat address for the phone's digits alone.
[[nodiscard]] QUrl whatsAppLink(const QString &phone);
/// "mailto:" and the e-mail.
[[nodiscard]] QUrl mailLink(const QString &email);
/// The public map service's search for `query`.
[[nodiscard]] QUrl mapSearchLink(const QString &query);

} // namespace contact_links

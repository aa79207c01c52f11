/*
 * Checks rights, makes changed copies and converts a session to and from its stored JSON record.
 * toJson and fromJson use the same keys and must change together, or a stored value is lost on
 * reading. An invalid audience makes fromJson throw; other odd or missing members fall back to
 * empty texts, 0, none or an empty object.
 */
#include "session_data.h"

namespace {

// Writes none as null, which optionalTextOf reads back as none; an empty text stays a text, so the
// two remain distinct across a round trip.
Json optionalJson(const std::optional<QString> &value)
{
    return value ? Json(json::ss(*value)) : Json(nullptr);
}

} // namespace

bool SessionData::can(std::string_view resource, std::string_view action) const
{
    if (!hasCapabilities())
        return false;
    // A right needs both levels: the resource must be an object and the action in it the boolean
    // true, so 1 or "true" grants nothing.
    const Json *rights = json::member(capabilities, resource);
    if (!rights || !rights->is_object())
        return false;
    return json::isTrue(*rights, action);
}

SessionData SessionData::copyWith(const SessionChanges &changes) const
{
    // Address, e-mail and token have no counterpart in SessionChanges and come over from this
    // session as they are.
    SessionData copy = *this;
    if (changes.destinationId)
        copy.destinationId = *changes.destinationId;
    if (changes.userId)
        copy.userId = *changes.userId;
    // An unset change means "keep", so a name can be replaced, even by an empty text, but not set
    // back to none this way.
    if (changes.displayName)
        copy.displayName = changes.displayName;
    if (changes.avatarUrl)
        copy.avatarUrl = changes.avatarUrl;
    if (changes.tenantName)
        copy.tenantName = changes.tenantName;
    if (changes.tenantLogoUrl)
        copy.tenantLogoUrl = changes.tenantLogoUrl;
    if (changes.capabilities)
        copy.capabilities = *changes.capabilities;
    if (changes.audience)
        copy.audience = *changes.audience;
    return copy;
}

Json SessionData::toJson() const
{
    Json object = Json::object();
    object["destinationId"] = json::ss(destinationId);
    object["crmUrl"] = json::ss(crmUrl);
    object["email"] = json::ss(email);
    object["accessToken"] = json::ss(accessToken);
    object["userId"] = userId;
    object["displayName"] = optionalJson(displayName);
    object["avatarUrl"] = optionalJson(avatarUrl);
    object["tenantName"] = optionalJson(tenantName);
    object["tenantLogoUrl"] = optionalJson(tenantLogoUrl);
    // Keeps the stored member an object even when the field holds another kind of value.
    object["capabilities"] = capabilities.is_object() ? capabilities : Json::object();
    object["audience"] = json::ss(audience);
    return object;
}

SessionData SessionData::fromJson(const Json &object)
{
    // Checked before anything is filled in. A missing audience reads as an empty text and is
    // refused too, as is a record that is no object.
    const QString audience = json::textOf(object, "audience");
    if (audience != QLatin1String("staff") && audience != QLatin1String("portal"))
        throw SessionFormatException("Audiencia de sesión no válida.");

    SessionData session;
    session.audience = audience;
    session.destinationId = json::textOf(object, "destinationId");
    session.crmUrl = json::textOf(object, "crmUrl");
    session.email = json::textOf(object, "email");
    session.accessToken = json::textOf(object, "accessToken");
    session.userId = json::integerOf(object, "userId");
    session.displayName = json::optionalTextOf(object, "displayName");
    session.avatarUrl = json::optionalTextOf(object, "avatarUrl");
    session.tenantName = json::optionalTextOf(object, "tenantName");
    session.tenantLogoUrl = json::optionalTextOf(object, "tenantLogoUrl");
    const Json *capabilities = json::member(object, "capabilities");
    session.capabilities = capabilities && capabilities->is_object() ? *capabilities : Json::object();
    return session;
}

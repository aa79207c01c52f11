/*
 * Turns a profile answer into a set of changes and lets SessionData::copyWith apply them, so
 * whatever is left unset here keeps the session's value.
 */
#include "session_profile.h"

namespace {

/// The trimmed text of a member, or none when that is empty.
std::optional<QString> nonEmptyTrimmed(const Json &object, std::string_view key)
{
    const QString value = json::textOf(object, key).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

SessionData mergeProfile(const SessionData &session, const Json &data, ProfileMerge mode)
{
    SessionChanges changes;
    if (!data.is_object()) {
        if (mode == ProfileMerge::signIn) {
            changes.userId = 0;
            changes.capabilities = Json::object();
        }
        return session.copyWith(changes);
    }
    // Set in both modes: an object without a usable id puts 0 in place of the stored user id.
    changes.userId = json::integerOf(data, "id", 0);
    changes.displayName = json::optionalTextOf(data, "name");
    // A blank address counts as none and keeps the stored one, whereas an empty "name" replaces
    // the stored name.
    changes.avatarUrl = nonEmptyTrimmed(data, "avatar_url");
    if (const Json *tenant = json::member(data, "tenant"); tenant && tenant->is_object()) {
        changes.tenantName = json::optionalTextOf(*tenant, "name");
        changes.tenantLogoUrl = nonEmptyTrimmed(*tenant, "logo_url");
    }
    // An empty object still replaces the stored rights; without an object, a sign-in clears them
    // and a resume keeps them.
    if (const Json *capabilities = json::member(data, "capabilities"); capabilities && capabilities->is_object())
        changes.capabilities = *capabilities;
    else if (mode == ProfileMerge::signIn)
        changes.capabilities = Json::object();
    return session.copyWith(changes);
}

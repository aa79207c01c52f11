#pragma once

#include "core/models/session_data.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"

#include <memory>
#include <optional>

/// Sessions per destination in secure storage, with the move of the two older keys.
/// Stateless: any screen may construct one. Storage failures reach the caller.
class SessionStore
{
public:
    SessionStore(std::shared_ptr<SecureStorage> secure, std::shared_ptr<Preferences> preferences);

    [[nodiscard]] QCoro::Task<std::optional<SessionData>> load(QString destinationId) const;
    [[nodiscard]] QCoro::Task<> save(SessionData session) const;
    /// Removes the destination's session and its PIN record, and the legacy preference.
    [[nodiscard]] QCoro::Task<> clear(QString destinationId) const;

    [[nodiscard]] static QString secureKey(const QString &destinationId);
    [[nodiscard]] static QString appLockKey(const QString &destinationId);
    /// None for missing, blank or unusable text.
    [[nodiscard]] static std::optional<SessionData> decode(const std::optional<QString> &text);

    static constexpr char legacyPreferenceKey[] = "brivanta_mobile_session";
    static constexpr char legacySecureKey[] = "brivanta_mobile_session_v2";

private:
    std::shared_ptr<SecureStorage> m_secure;
    std::shared_ptr<Preferences> m_preferences;
};

#pragma once

#include "json.h"

#include <QString>

#include <optional>
#include <stdexcept>

/// A stored session record that cannot be used (its audience is not valid).
class SessionFormatException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Fields of a session that `SessionData::copyWith` may replace; unset members keep theirs.
struct SessionChanges {
    std::optional<QString> destinationId = std::nullopt;
    std::optional<qint64> userId = std::nullopt;
    std::optional<QString> displayName = std::nullopt;
    std::optional<QString> avatarUrl = std::nullopt;
    std::optional<QString> tenantName = std::nullopt;
    std::optional<QString> tenantLogoUrl = std::nullopt;
    std::optional<Json> capabilities = std::nullopt;
    std::optional<QString> audience = std::nullopt;
};

/// The signed-in session, handed by value to every screen, repository and service.
struct SessionData {
    QString destinationId;
    QString crmUrl;
    QString email;
    QString accessToken;
    qint64 userId = 0;
    std::optional<QString> displayName = std::nullopt;
    std::optional<QString> avatarUrl = std::nullopt;
    std::optional<QString> tenantName = std::nullopt;
    std::optional<QString> tenantLogoUrl = std::nullopt;
    Json capabilities = Json::object(); ///< resource → { action → bool }
    QString audience = QStringLiteral("staff");

    [[nodiscard]] bool isPortal() const { return audience == QLatin1String("portal"); }
    [[nodiscard]] bool hasCapabilities() const { return capabilities.is_object() && !capabilities.empty(); }
    /// True only when the server's capabilities grant the action (the JSON boolean true).
    [[nodiscard]] bool can(std::string_view resource, std::string_view action) const;

    [[nodiscard]] SessionData copyWith(const SessionChanges &changes) const;

    /// The stored form: camelCase keys, absent values as null.
    [[nodiscard]] Json toJson() const;
    /// Reads a stored record; throws SessionFormatException when the audience is not valid.
    [[nodiscard]] static SessionData fromJson(const Json &object);

    bool operator==(const SessionData &) const = default;
};

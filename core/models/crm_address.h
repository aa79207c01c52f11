#pragma once

#include <QString>

#include <optional>

/// Server addresses typed or scanned by a user. Pure functions; they never fail.
namespace crm_address {

/// The parts of an absolute address, split as RFC 3986 does (no decoding).
struct AddressParts {
    QString scheme;
    std::optional<QString> userInfo; ///< what comes before an "@" of the authority
    QString host;
    QString port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;
};

/// Splits an address with a scheme and an authority; none when it has neither or a bad host.
[[nodiscard]] std::optional<AddressParts> split(const QString &address);

/// An https base address without trailing "/", or empty when the input cannot be one.
/// An address with a user part (anything before an "@" in the authority) cannot: it would go
/// to the host after the "@", not to the one read first. A bare tenant name becomes "https://" + name + the tenant domain suffix.
[[nodiscard]] QString normalizeDestinationUrl(const QString &input);

/// The tenant name (lower case) of an address on the service's domain, else empty.
[[nodiscard]] QString extractTenant(const QString &address);

/// The service's tenant domain suffix, a "." followed by its domain.
[[nodiscard]] QString tenantDomainSuffix();

} // namespace crm_address

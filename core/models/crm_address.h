#pragma once

#include <QString>

#include <optional>

/// Server addresses typed or scanned by a user. Pure functions; they never fail.
namespace crm_address {

/// The parts of an absolute address, split as RFC 3986 does (no decoding).
struct AddressParts {
    QString scheme;
    QString userInfo;
    QString host;
    QString port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;
};

/// Splits an address with a scheme and an authority; none when it has neither or a bad host.
[[nodiscard]] std::optional<AddressParts> split(const QString &address);

/// An https base address without trailing "/", or empty when the input cannot be one.
/// A bare tenant name becomes "https://" + name + the tenant domain suffix.
[[nodiscard]] QString normalizeDestinationUrl(const QString &input);

/// The tenant name (lower case) of an address on the service's domain, else empty.
[[nodiscard]] QString extractTenant(const QString &address);

/// The service's tenant domain suffix, a "." followed by its domain.
[[nodiscard]] QString tenantDomainSuffix();

} // namespace crm_address

#pragma once

#include <QString>

#include <optional>

/// The tenant configuration carried by a QR code.
struct TenantQrConfig {
    QString tenantUrl;  ///< normalised base address
    QString tenantName;

    /// Reads a scanned text; none for anything that is not a valid tenant configuration.
    [[nodiscard]] static std::optional<TenantQrConfig> tryParse(const QString &scanned);
};

/*
 * Reads a scanned text as a tenant configuration, giving none as soon as the type, the version or
 * the address does not fit.
 */
#include "tenant_qr_config.h"

#include "crm_address.h"
#include "json.h"

std::optional<TenantQrConfig> TenantQrConfig::tryParse(const QString &scanned)
{
    const auto value = json::parse(scanned);
    if (!value || !value->is_object())
        return std::nullopt;
    if (json::textOf(*value, "type") != QLatin1String("vantelia.tenant-config"))
        return std::nullopt;
    // Compared as a number, so 1 and 1.0 pass while the text "1" is refused.
    const Json *version = json::member(*value, "version");
    if (!version || !version->is_number() || version->get<double>() != 1.0)
        return std::nullopt;

    TenantQrConfig config;
    config.tenantUrl = crm_address::normalizeDestinationUrl(json::textOf(*value, "tenant_url"));
    if (config.tenantUrl.isEmpty())
        return std::nullopt;
    // A missing or blank name does not refuse the code; it takes the default.
    config.tenantName = json::textOr(*value, "tenant_name", QStringLiteral("Vantelia CRM"));
    return config;
}

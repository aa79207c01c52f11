#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "crm_api_exception.h"
#include "http_transport.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

/// How the API client reaches servers. Defaults are the production values; tests shrink them.
struct CrmApiSettings {
    std::shared_ptr<HttpTransport> transport; ///< the real transport when unset
    HttpLimits limits;
    std::chrono::milliseconds retryBaseDelay{500}; ///< waits 1×, then 2× this after a transient failure
};

/// The only road from the app to a tenant's CRM server. No instances: every operation is static.
class CrmApi
{
public:
    CrmApi() = delete;

    /// Installs how requests travel (process-wide). Called once by the app entry or a test.
    static void configure(CrmApiSettings settings);
    [[nodiscard]] static const CrmApiSettings &settings();

    /// The general JSON call: tries both candidate addresses with retries and returns the
    /// decoded top-level object. Changes carry an operation id (`idempotencyKey` when given).
    [[nodiscard]] static QCoro::Task<Json> requestJson(SessionData session, QString method, QString path,
                                                       std::optional<Json> body = std::nullopt,
                                                       std::optional<QString> idempotencyKey = std::nullopt);

    /// The two candidate addresses of a path, "/api/v1" form first.
    [[nodiscard]] static QStringList buildApiCandidates(const QString &baseUrl, const QString &path);

    /// "mob-" followed by 32 lower-case hexadecimal digits from the secure random source.
    [[nodiscard]] static QString newClientOperationId();

    /// An https base address without trailing "/", or empty when the input cannot be one.
    [[nodiscard]] static QString normalizeDestinationUrl(const QString &input);
    /// The tenant name in an address on the service's domain, or empty.
    [[nodiscard]] static QString extractTenant(const QString &address);
};

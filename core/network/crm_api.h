#pragma once

#include "core/models/crm_audience.h"
#include "core/models/json.h"
#include "core/models/session_data.h"
#include "crm_api_exception.h"
#include "http_transport.h"

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

/// How the API client reaches servers. Defaults are the production values; tests shrink them.
struct CrmApiSettings {
    std::shared_ptr<HttpTransport> transport; ///< the real transport when unset
    HttpLimits limits; ///< of every exchange; a downloaded document's body has its own limit
    std::chrono::milliseconds retryBaseDelay{500}; ///< waits 1×, then 2× this after a transient failure
    qint64 maxDocumentBytes = answer_size::document; ///< the body of `downloadBytes`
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

    /// The signed-in user's profile ("/staff/auth/me" or "/portal/auth/me"), the answer whole.
    [[nodiscard]] static QCoro::Task<Json> me(SessionData session);
    /// The staff presence beat; completes at once without a request for a portal session.
    [[nodiscard]] static QCoro::Task<> heartbeat(SessionData session);
    /// The rows of a list answer: "data" as a list, else "data"."items", else "items", else none.
    [[nodiscard]] static QCoro::Task<std::vector<Json>> fetchCollection(SessionData session, QString path);
    /// The raw body of a GET (a PDF, say), undecoded, with the download's own failure texts.
    [[nodiscard]] static QCoro::Task<QByteArray> downloadBytes(SessionData session, QString path);

    // The sign-in calls carry no token, no operation id and never hand off to session recovery;
    // a failure leaves every stored session alone. A second factor is asked for with
    // CrmApiErrorKind::twoFactorRequired.

    /// Password sign-in; "otp" is sent only when the trimmed code is not blank.
    [[nodiscard]] static QCoro::Task<SessionData> login(CrmAudience audience, QString crmUrl,
                                                        QString destinationId, QString email, QString otp,
                                                        QString password);
    /// Starts Google sign-in and returns the provider's authorisation address as the server
    /// gave it. It is not checked here: whoever opens it must refuse anything but https.
    [[nodiscard]] static QCoro::Task<QString> startGoogleLogin(CrmAudience audience, QString codeChallenge,
                                                               QString crmUrl, QString intent);
    /// Completes Google sign-in with the PKCE verifier; "otp" is sent as passed when not empty.
    [[nodiscard]] static QCoro::Task<SessionData> completeGoogleLogin(CrmAudience audience,
                                                                      QString codeVerifier, QString crmUrl,
                                                                      QString destinationId, QString intent,
                                                                      QString otp = QString());

    /// The two candidate addresses of a path, "/api/v1" form first. The path goes verbatim,
    /// except that behind "route=" each "%" before the path's own "?" is written as "%25".
    [[nodiscard]] static QStringList buildApiCandidates(const QString &baseUrl, const QString &path);

    /// "mob-" followed by 32 lower-case hexadecimal digits from the secure random source.
    [[nodiscard]] static QString newClientOperationId();

    /// An https base address without trailing "/", or empty when the input cannot be one.
    [[nodiscard]] static QString normalizeDestinationUrl(const QString &input);
    /// The tenant name in an address on the service's domain, or empty.
    [[nodiscard]] static QString extractTenant(const QString &address);
};

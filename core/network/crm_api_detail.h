#pragma once

// The candidate machinery shared by the calls of CrmApi. Not for use outside core/network.

#include "crm_api.h"

#include <qcoro/qcorotimer.h>

#include <functional>

namespace crm_api_detail {

struct ApiCandidate {
    int index = 0; ///< 0: "/api/v1" form, 1: "/api/index.php?route=" form
    QString uri;
};

/// Texts of the transport failures, which differ between JSON calls and byte downloads.
struct TransportTexts {
    QString socket;
    QString other;
    QString timeout;
};
[[nodiscard]] const TransportTexts &jsonTransportTexts();

/// Trimmed, trailing "/" removed, lower case: addresses that differ only so share one entry.
[[nodiscard]] QString destinationKey(const QString &crmUrl);
[[nodiscard]] std::vector<ApiCandidate> orderedApiCandidates(const QString &baseUrl, const QString &path);
void rememberWorkingCandidate(const QString &baseUrl, int index);
[[nodiscard]] bool shouldTryAlternateCandidate(const CrmApiException &failure);
[[nodiscard]] std::chrono::milliseconds retryDelay(int attempt);
[[nodiscard]] QString tokenHeader(const SessionData &session);
[[nodiscard]] bool isChangeMethod(const QString &method);

/// Maps a transport failure onto the API failure with the given texts.
[[noreturn]] void throwTransportFailure(const HttpTransportException &failure, const TransportTexts &texts);

/// One exchange of the JSON call: headers in order, body, limits, decoding and error mapping.
[[nodiscard]] QCoro::Task<Json> requestOnce(QString uri, QString method, QString accessToken,
                                            std::optional<Json> body, QString operationId, QString tokenHeaderName);

/// The failure of an answer that is no usable JSON (its text by the status).
[[nodiscard]] CrmApiException invalidAnswer(int status);
/// Decodes an answer into its top-level object, or fails as the error table says.
[[nodiscard]] Json decodeAnswer(const HttpResponse &response);

/// `failure`, marked when an earlier attempt of its call had an unknown outcome.
[[nodiscard]] CrmApiException withEarlierOutcomes(const CrmApiException &failure, bool earlierUnknown);

/// Up to three attempts of `once`, waiting after each transient failure but the last. The
/// failure thrown tells whether any of the attempts may have been committed.
template <typename T>
QCoro::Task<T> withRetries(std::function<QCoro::Task<T>()> once)
{
    bool earlierUnknown = false;
    for (int attempt = 0;; ++attempt) {
        std::optional<CrmApiException> failure;
        try {
            co_return co_await once();
        } catch (const CrmApiException &e) {
            failure = e;
        }
        if (!failure->isTransient() || attempt >= 2)
            throw withEarlierOutcomes(*failure, earlierUnknown);
        earlierUnknown = earlierUnknown || failure->outcomeUnknown();
        co_await QCoro::sleepFor(retryDelay(attempt));
    }
}

/// The candidate loop: candidates in remembered order, the next one only where the failure
/// allows it, the working one remembered. With `recoverySession` an unauthorized outcome is
/// handed to the session recovery before the caller sees the last failure.
template <typename T>
QCoro::Task<T> runCandidates(QString baseUrl, QString path, std::function<QCoro::Task<T>(QString uri)> attempt,
                             std::optional<SessionData> recoverySession);

} // namespace crm_api_detail

#include "crm_api_detail_impl.h"

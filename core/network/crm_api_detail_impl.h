/*
 * Runs one call against its candidate addresses in turn, each through withRetries, until one
 * yields a result. Success remembers that address and returns at once; otherwise the last failure
 * is thrown, marked if an earlier candidate may have committed the change.
 */
#pragma once

#include "session_recovery_coordinator.h"

#include <qcoro/qcorotimer.h>

namespace crm_api_detail {

template <typename T>
QCoro::Task<T> runCandidates(QString baseUrl, QString path, std::function<QCoro::Task<T>(QString uri)> attempt,
                             std::optional<SessionData> recoverySession)
{
    const std::vector<ApiCandidate> candidates = orderedApiCandidates(baseUrl, path);
    bool unauthorized = false;
    bool earlierUnknown = false;
    std::optional<CrmApiException> last;
    for (const ApiCandidate &candidate : candidates) {
        // Counts only failures before the current candidate: a time-out followed by a 404 gives
        // true, a lone 404 false.
        if (last)
            earlierUnknown = earlierUnknown || last->outcomeUnknown();
        try {
            // The task is bound first: g++ 12 destroys lambda captures twice inside co_await.
            auto attempts = withRetries<T>([attempt, uri = candidate.uri] { return attempt(uri); });
            T result = co_await std::move(attempts);
            rememberWorkingCandidate(baseUrl, candidate.index);
            co_return result;
        } catch (const CrmApiException &e) {
            last = e;
        }
        // Stays set, so a 401 followed by another failure on the second address still triggers
        // recovery.
        if (last->kind() == CrmApiErrorKind::unauthorized)
            unauthorized = true;
        if (!shouldTryAlternateCandidate(*last))
            break;
    }
    if (unauthorized && recoverySession)
        SessionRecoveryCoordinator::notify(*recoverySession);
    // Reached only when there were no candidates.
    if (!last)
        throw CrmApiException(QStringLiteral("No fue posible completar la operacion solicitada."),
                              CrmApiErrorKind::server);
    throw withEarlierOutcomes(*last, earlierUnknown);
}

} // namespace crm_api_detail

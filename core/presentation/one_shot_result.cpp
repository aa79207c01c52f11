/*
 * Delivers one value through a flag and a signal: a wait begun after completion returns the stored
 * value at once, since the signal never repeats.
 */
#include "one_shot_result.h"

#include <qcoro/qcorosignal.h>

void OneShotResult::complete(std::optional<std::any> result)
{
    if (m_done)
        return;
    m_done = true;
    m_value = std::move(result);
    Q_EMIT completed();
}

QCoro::Task<std::optional<std::any>> OneShotResult::wait(std::shared_ptr<OneShotResult> result)
{
    if (!result->m_done)
        co_await qCoro(result.get(), &OneShotResult::completed);
    co_return std::optional<std::any>(result->m_value);
}

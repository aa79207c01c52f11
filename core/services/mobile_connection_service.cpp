/*
 * Asks for the profile to learn whether the server can be reached, then replays the outbox for
 * staff sessions and reports the count.
 */
#include "mobile_connection_service.h"

#include "core/network/crm_api_exception.h"

MobileConnectionService::MobileConnectionService(ProfileRequest profile, OutboxReplay replay)
    : m_profile(std::move(profile)), m_replay(std::move(replay))
{
}

namespace {

QCoro::Task<MobileConnectionResult> recoverWith(MobileConnectionService::ProfileRequest profile,
                                                MobileConnectionService::OutboxReplay replay, SessionData session)
{
    try {
        co_await profile(session);
    } catch (const CrmApiException &e) {
        if (!e.isTransient())
            throw;
        co_return MobileConnectionResult{MobileConnectionStatus::offline, 0};
    }

    int synced = 0;
    // Other audiences skip the replay and report online with 0.
    if (session.audience == QLatin1String("staff")) {
        try {
            synced = co_await replay(session);
        } catch (...) {
            synced = 0;
        }
    }
    co_return MobileConnectionResult{MobileConnectionStatus::online, synced};
}

} // namespace

QCoro::Task<MobileConnectionResult> MobileConnectionService::recover(SessionData session) const
{
    // Not a coroutine itself: both members are copied into the parameters of `recoverWith` before
    // this returns, so nothing reads `this` afterwards.
    return recoverWith(m_profile, m_replay, std::move(session));
}

#include "mobile_connection_service.h"

#include "core/network/crm_api_exception.h"

MobileConnectionService::MobileConnectionService(ProfileRequest profile, OutboxReplay replay)
    : m_profile(std::move(profile)), m_replay(std::move(replay))
{
}

QCoro::Task<MobileConnectionResult> MobileConnectionService::recover(SessionData session) const
{
    try {
        co_await m_profile(session);
    } catch (const CrmApiException &e) {
        if (!e.isTransient())
            throw;
        co_return MobileConnectionResult{MobileConnectionStatus::offline, 0};
    }

    int synced = 0;
    if (session.audience == QLatin1String("staff")) {
        try {
            synced = co_await m_replay(session);
        } catch (...) {
            synced = 0;
        }
    }
    co_return MobileConnectionResult{MobileConnectionStatus::online, synced};
}

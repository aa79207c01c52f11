/*
 * Each task here has already finished when the caller receives it, since QCoro starts coroutines
 * eagerly and these bodies only return.
 */
#include "mobile_push_service.h"

MobilePushService &MobilePushService::instance()
{
    static MobilePushService service;
    return service;
}

QCoro::Task<> MobilePushService::start()
{
    co_return;
}

QCoro::Task<> MobilePushService::enableForSession(SessionData session)
{
    Q_UNUSED(session)
    co_return;
}

QCoro::Task<> MobilePushService::disableForSession()
{
    co_return;
}

/*
 * Sends a staff user's heartbeat at a fixed interval while the app is in the foreground. `start`,
 * the timer and a resume all lead to `sendHeartbeat`, whose guards decide whether a beat goes out.
 */
#include "mobile_presence_service.h"

#include "core/network/crm_api.h"

#include <QPointer>

MobilePresenceService::MobilePresenceService(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_interval(interval)
{
}

MobilePresenceService::~MobilePresenceService() = default;

void MobilePresenceService::start(const SessionData &session)
{
    if (session.audience != QLatin1String("staff"))
        return;
    m_session = session;
    // A start while in the background (a connection check that ended there) must not beat.
    m_active = m_foreground;
    delete m_timer;
    m_timer = new QTimer(this);
    m_timer->setInterval(m_interval);
    connect(m_timer, &QTimer::timeout, this, &MobilePresenceService::sendHeartbeat);
    m_timer->start();
    sendHeartbeat();
}

void MobilePresenceService::handleLifecycle(Qt::ApplicationState state)
{
    m_foreground = state == Qt::ApplicationActive;
    if (!m_session)
        return;
    // The timer keeps running in the background and its ticks are dropped, so a resume does not
    // shift the period: with 60 seconds, resuming 50 seconds in beats then and again 10 seconds
    // later.
    if (m_foreground) {
        m_active = true;
        sendHeartbeat();
    } else {
        m_active = false;
    }
}

void MobilePresenceService::dispose()
{
    m_active = false;
    m_session.reset();
    delete m_timer;
    m_timer = nullptr;
}

namespace {

// `sending` points into the owner, so it is written only while `owner` is still set.
QCoro::Task<> beat(QPointer<MobilePresenceService> owner, SessionData session, bool *sending)
{
    try {
        co_await CrmApi::heartbeat(session);
    } catch (const CrmApiException &) {
        // Presence is best effort; an expired session reaches the recovery through the client.
    } catch (...) {
        if (owner)
            *sending = false;
        throw;
    }
    if (owner)
        *sending = false;
}

} // namespace

void MobilePresenceService::sendHeartbeat()
{
    if (!m_active || m_sending || !m_session)
        return;
    // Set before the call because the task starts running at once: if it finished before
    // returning, setting the flag afterwards would block every later beat.
    m_sending = true;
    beat(QPointer<MobilePresenceService>(this), *m_session, &m_sending);
}

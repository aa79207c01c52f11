#include "session_exit.h"

#include "core/network/session_recovery_coordinator.h"
#include "core/services/mobile_push_service.h"
#include "core/services/session_store.h"

#include <QPointer>

namespace {

QCoro::Task<> expire(QPointer<SessionExit> exit, SessionData own, SessionData refused,
                     SessionExit::ExpiredHandler onExpired)
{
    if (!exit || exit->leaving() || !SessionExit::isSameSession(own, refused) || !onExpired)
        co_return;
    co_await onExpired();
}

// The store is a copy, so the clear may outlive the home that started it.
QCoro::Task<bool> clearStoredSession(SessionStore store, QString destinationId)
{
    try {
        co_await store.clear(std::move(destinationId));
    } catch (...) {
        co_return false;
    }
    co_return true;
}

} // namespace

SessionExit::SessionExit(AppContext context, SessionData session, ExpiredHandler onExpired, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_onExpired(std::move(onExpired))
{
    SessionRecoveryCoordinator::registerOwner(
        this, [self = QPointer<SessionExit>(this), own = m_session, handler = m_onExpired](SessionData refused) {
            return expire(self, own, std::move(refused), handler);
        });
}

SessionExit::~SessionExit()
{
    release();
}

void SessionExit::release()
{
    if (m_released)
        return;
    m_released = true;
    SessionRecoveryCoordinator::release(this);
}

bool SessionExit::isSameSession(const SessionData &own, const SessionData &refused)
{
    return refused.destinationId == own.destinationId && refused.accessToken == own.accessToken;
}

QCoro::Task<bool> SessionExit::leave(std::optional<QString> loginMessage)
{
    if (m_leaving || m_released)
        co_return false;
    m_leaving = true;
    const QPointer<SessionExit> self(this);
    // What is used after the first wait is taken now: the home that owns this exit may be gone
    // by the time the wait ends.
    const AppContext context = m_context;
    QString destinationId = m_session.destinationId;
    co_await MobilePushService::instance().disableForSession();
    const bool cleared =
        co_await clearStoredSession(SessionStore(context.secureStorage, context.preferences), std::move(destinationId));
    if (!self)
        co_return false;
    if (!cleared) {
        m_leaving = false;
        co_return false;
    }
    if (m_released)
        co_return false;
    release();
    // The session's shared PDFs and photos go with it: the next person at the device finds none.
    if (context.privateFiles)
        context.privateFiles->removeFiles();
    Q_EMIT aboutToLeave();
    if (!self)
        co_return true;
    if (context.navigator && context.routes.login)
        startOver(context, context.routes.login(std::move(loginMessage)));
    co_return true;
}

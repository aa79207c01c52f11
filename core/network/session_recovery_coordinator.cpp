#include "session_recovery_coordinator.h"

namespace {

struct State {
    QPointer<QObject> owner;
    bool hasOwner = false; // a home registered; its handler dies with it
    SessionRecoveryCoordinator::Handler handler;
    bool running = false;
};

State &state()
{
    static State s;
    return s;
}

QCoro::Task<> runHandler(SessionRecoveryCoordinator::Handler handler, SessionData session)
{
    try {
        co_await handler(std::move(session));
    } catch (...) {
        // A failing hand-off is not reported anywhere; the home shows its own outcome.
    }
    state().running = false;
}

} // namespace

void SessionRecoveryCoordinator::notify(const SessionData &session)
{
    State &s = state();
    if (s.hasOwner && !s.owner) {
        // The registered home is gone without releasing: its handler must not run.
        s.handler = nullptr;
        s.hasOwner = false;
    }
    if (!s.handler || s.running)
        return;
    s.running = true;
    runHandler(s.handler, session);
}

void SessionRecoveryCoordinator::registerOwner(QObject *owner, Handler handler)
{
    State &s = state();
    s.owner = owner;
    s.hasOwner = owner != nullptr;
    s.handler = std::move(handler);
}

void SessionRecoveryCoordinator::release(QObject *owner)
{
    State &s = state();
    if (s.owner == owner) {
        s.owner = nullptr;
        s.hasOwner = false;
        s.handler = nullptr;
    }
}

bool SessionRecoveryCoordinator::isRunning()
{
    return state().running;
}

bool SessionRecoveryCoordinator::hasHandler()
{
    return bool(state().handler);
}

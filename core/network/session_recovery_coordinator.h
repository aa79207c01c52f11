#pragma once

#include "core/models/session_data.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

/// Carries an unauthorized answer to the one visible home screen, one hand-off at a time.
/// Process-wide static state only.
class SessionRecoveryCoordinator
{
public:
    using Handler = std::function<QCoro::Task<>(SessionData)>;

    SessionRecoveryCoordinator() = delete;

    /// Starts the registered handler with the session unless none is registered or one runs;
    /// returns without waiting for it. Dropped notices are not queued.
    static void notify(const SessionData &session);

    /// A home screen takes over notices (replacing any earlier registration).
    static void registerOwner(QObject *owner, Handler handler);
    /// The home screen closes: clears the registration only while it is still the owner.
    static void release(QObject *owner);

    [[nodiscard]] static bool isRunning();
    [[nodiscard]] static bool hasHandler();
};

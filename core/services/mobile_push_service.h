#pragma once

#include "core/models/session_data.h"

#include <qcoro/qcorotask.h>

/// The app's push-notification service. It calls no push-messaging client: it registers
/// nothing, receives nothing, and each operation completes at once.
class MobilePushService
{
public:
    /// The one process-wide instance, created on first use.
    [[nodiscard]] static MobilePushService &instance();

    /// Called once by the app's entry after the root view is shown, without waiting.
    [[nodiscard]] QCoro::Task<> start();
    /// Called with the session a home is opened with.
    [[nodiscard]] QCoro::Task<> enableForSession(SessionData session);
    /// Called when the staff home leaves to the sign-in screen; nothing was registered to undo.
    [[nodiscard]] QCoro::Task<> disableForSession();

private:
    MobilePushService() = default;
};

#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"

#include <qcoro/qcorotask.h>

#include <functional>

enum class MobileConnectionStatus { online, offline };

/// The outcome of one connection check.
struct MobileConnectionResult {
    MobileConnectionStatus status = MobileConnectionStatus::offline;
    int syncedCount = 0; ///< outbox entries handled by this check's replay
};

/// Decides whether the app is online by asking for the profile and, when it is, replays the
/// outbox of a staff session. One instance per home shell.
class MobileConnectionService
{
public:
    using ProfileRequest = std::function<QCoro::Task<Json>(SessionData)>;
    using OutboxReplay = std::function<QCoro::Task<int>(SessionData)>;

    MobileConnectionService(ProfileRequest profile, OutboxReplay replay);

    /// Transient profile failures give offline; every other failure reaches the caller.
    /// A failing replay never does: it counts as 0. The check takes its own copies of the two
    /// calls, so it may outlive this service (its owner closed while the profile was asked).
    [[nodiscard]] QCoro::Task<MobileConnectionResult> recover(SessionData session) const;

private:
    ProfileRequest m_profile;
    OutboxReplay m_replay;
};

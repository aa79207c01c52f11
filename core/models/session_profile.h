#pragma once

#include "session_data.h"

/// Where a profile answer is merged: into a session just received from a sign-in, or into a
/// stored session being resumed. They differ only in what a profile without an object keeps.
enum class ProfileMerge {
    /// No profile object: user id 0 and no capabilities.
    signIn,
    /// No profile object: the stored user id and capabilities stay.
    resume,
};

/// The session with the profile object `data` (the "data" value of the profile answer) merged in.
/// Destination, address, e-mail, token and audience always stay the session's.
[[nodiscard]] SessionData mergeProfile(const SessionData &session, const Json &data, ProfileMerge mode);

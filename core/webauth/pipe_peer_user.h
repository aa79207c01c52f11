#pragma once

// Windows only, and free of Qt: the Windows host's tests build it with mingw and run it under wine.

#include <windows.h>

/// Who is at the other end of a named pipe. A pipe's name is seen machine-wide and can be
/// computed, so another user may have created it first, or may connect to it.
namespace pipe_peer {

enum class End {
    server, ///< the process that created the pipe, seen from a client
    client, ///< the process that connected, seen from the server
};

/// Whether the process at `end` of the connected pipe `pipe` runs as `user`, this process's
/// user when none is given. False when that cannot be found out.
[[nodiscard]] bool belongsToUser(HANDLE pipe, End end, PSID user = nullptr);

} // namespace pipe_peer

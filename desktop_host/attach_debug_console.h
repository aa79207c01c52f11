#pragma once

/// Gives a program started by a debugger, without a console of its parent, a
/// console of its own and points the standard streams (ours and the
/// engine's) at it. Without a debugger nothing happens.
void AttachDebugConsole();

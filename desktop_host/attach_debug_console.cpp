/*
 * Gives a debugged process without a parent console one of its own, then rebinds stdout, stderr,
 * the C++ streams and the engine libraries' streams to it, in that order.
 */
#include "attach_debug_console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

#include "engine/engine_embedding.h"

void AttachDebugConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent()) {
        return;
    }
    if (!AllocConsole()) {
        return;
    }
    if (std::freopen("CONOUT$", "w", stdout) == nullptr) {
        _dup2(_fileno(stdout), 1);
    }
    if (std::freopen("CONOUT$", "w", stderr) == nullptr) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio();
    engine_embedding::ResyncOutputStreams();
}

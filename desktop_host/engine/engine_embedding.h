#pragma once

#include <windows.h>

#include <string>

#include "engine/vantelia_engine_abi.h"

/// The host's half of the engine embedding: finding and loading the app
/// library and the few questions it answers without an engine.
namespace engine_embedding {

/// The folder of the running program (from its own module path, never the
/// current folder), without a trailing backslash; empty when unknown.
std::wstring ProgramFolder();

/// An absolute path stays; a relative one is taken inside ProgramFolder().
std::wstring ResolveAgainstProgramFolder(const std::wstring &path);

/// Loads the library at an absolute path (once per process) and returns its
/// engine interface, or nullptr when it cannot be loaded, lacks the
/// interface or was built for another interface version.
const VanteliaEngineInterface *LoadEngineInterface(const std::wstring &library_path);

/// The DPI of a monitor; 96 when it cannot be told.
unsigned MonitorDpi(HMONITOR monitor);

/// Lets every loaded app library re-bind its standard streams. A library
/// loaded later starts with the console already in place.
void ResyncOutputStreams();

/// Ends every loaded app library (its last writes, its threads), once every
/// view controller is released; none is used after it.
void ShutDownLoadedLibraries();

} // namespace engine_embedding

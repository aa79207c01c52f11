#pragma once

#include "engine/view_controller.h"

/// Registration of a plug-in whose whole work runs inside the app (web-view
/// window, file selector, Firebase core, secure storage, share, URL
/// launcher): asking for its registrar announces it to the engine, and it
/// installs no native half.
void RegisterAppSidePlugin(const PluginRegistrar &registrar);

#pragma once

#include "engine/view_controller.h"

inline constexpr char kWindowToFrontPluginName[] = "VanteliaWindowToFrontPlugin";
/// The channel method that brings the top-level window to the front.
inline constexpr char kBringToFrontMethod[] = "bringToFront";

/// Installs the native half that brings the program's top-level window to
/// the front (restoring it when minimised or hidden) when the app asks.
void RegisterWindowToFrontPlugin(const PluginRegistrar &registrar);

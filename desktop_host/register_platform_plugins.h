#pragma once

#include "engine/view_controller.h"

/// Registers every platform plug-in with the engine, each under its own
/// name, in a fixed order.
void RegisterPlatformPlugins(Engine &engine);

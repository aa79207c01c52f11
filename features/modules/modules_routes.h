#pragma once

#include "core/presentation/app_context.h"

/// Registers the body of server-defined module sections ("GenericModuleScreen"). The factory
/// reads `context`, which must outlive it.
void installModulesRoutes(AppContext &context);

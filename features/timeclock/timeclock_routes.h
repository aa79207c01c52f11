#pragma once

#include "core/presentation/app_context.h"

/// Registers the time-clock section of a "time_clock_v1" module ("FichadorTab"). The factory
/// reads `context`, which must outlive it.
void installTimeclockRoutes(AppContext &context);

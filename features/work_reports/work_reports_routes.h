#pragma once

#include "core/presentation/app_context.h"

/// Registers the routes section of a "route_execution_v1" module ("WorkReportsTab"). Every map
/// of the app shares one tile source.
void installWorkReportsRoutes(AppContext &context);

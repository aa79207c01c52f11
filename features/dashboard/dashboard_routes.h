#pragma once

#include "core/presentation/app_context.h"

/// Registers the home shell's "Inicio" section screen.
void installDashboardRoutes(AppContext &context);

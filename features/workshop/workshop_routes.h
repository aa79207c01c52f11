#pragma once

#include "core/presentation/app_context.h"

/// Registers the workshop board as the "WorkshopTab" section screen.
void installWorkshopRoutes(AppContext &context);

#pragma once

#include "core/presentation/app_context.h"

/// Registers the vehicle-capture board as the "VehicleCaptureScreen" section screen.
void installVehicleCaptureRoutes(AppContext &context);

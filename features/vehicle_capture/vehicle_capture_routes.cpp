#include "vehicle_capture_routes.h"

void installVehicleCaptureRoutes(AppContext &context)
{
    (void)context;
}

/*
 * Captures the context by pointer and passes it to each board when its section opens, so the
 * context must outlive the route.
 */
#include "vehicle_capture_routes.h"

#include "vehicle_capture_screen.h"

void installVehicleCaptureRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes
        .sectionScreens[QStringLiteral("VehicleCaptureScreen")] = [shared](const SectionContext &section) {
        return NavigatorPage{VehicleCaptureScreen::pageSource(), new VehicleCaptureScreen(*shared, section)};
    };
}

/*
 * Adds a factory to the context's section screens; it keeps the context's address, so the context
 * must not move.
 */
#include "dashboard_routes.h"

#include "dashboard_screen.h"

void installDashboardRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("DashboardScreen")] = [shared](const SectionContext &section) {
        return NavigatorPage{DashboardScreen::pageSource(), new DashboardScreen(*shared, section)};
    };
}

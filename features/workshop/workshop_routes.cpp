/*
 * Registers a factory that pairs the page URL with a new `WorkshopTab` on each call.
 */
#include "workshop_routes.h"

#include "workshop_tab.h"

void installWorkshopRoutes(AppContext &context)
{
    // The factory keeps this address, so `context` must outlive every call to it.
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("WorkshopTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{WorkshopTab::pageSource(), new WorkshopTab(*shared, section)};
    };
}

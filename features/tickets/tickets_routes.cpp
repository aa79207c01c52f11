/*
 * Stores a factory that, on each call, pairs the tickets page with a newly built view-model for
 * the given section.
 */
#include "tickets_routes.h"

#include "tickets_tab.h"

void installTicketsRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("TicketsTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{TicketsTab::pageSource(), new TicketsTab(*shared, section)};
    };
}

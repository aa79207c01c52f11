/*
 * Registers a factory that copies the context only when the section is built, so routes added
 * later are included.
 */
#include "calendar_routes.h"

#include "calendar_tab.h"

void installCalendarRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("CalendarTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{CalendarTab::pageSource(), new CalendarTab(*shared, section)};
    };
}

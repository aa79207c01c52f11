/*
 * Stores a factory under the section's key; each call pairs the page URL with a new FichadorTab.
 */
#include "timeclock_routes.h"

#include "fichador_tab.h"

void installTimeclockRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("FichadorTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{FichadorTab::pageSource(), new FichadorTab(*shared, section)};
    };
}

/*
 * Registers a factory that gives each generic module section its page URL and a new view-model,
 * built without a parent.
 */
#include "modules_routes.h"

#include "generic_module_screen.h"

void installModulesRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("GenericModuleScreen")] = [shared](const SectionContext &section) {
        return NavigatorPage{GenericModuleScreen::pageSource(), new GenericModuleScreen(*shared, section)};
    };
}

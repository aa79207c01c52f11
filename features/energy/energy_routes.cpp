/*
 * Registers a factory that pairs the contracts page with a new screen, which copies the context on
 * each call.
 */
#include "energy_routes.h"

#include "energy_contracts_screen.h"

void installEnergyRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("EnergyContractsScreen")] = [shared](const SectionContext &section) {
        return NavigatorPage{EnergyContractsScreen::pageSource(), new EnergyContractsScreen(*shared, section)};
    };
}

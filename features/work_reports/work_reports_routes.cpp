/*
 * Registers a factory that builds the routes page when its section is opened. The factory keeps a
 * pointer to the context, which must therefore outlive it.
 */
#include "work_reports_routes.h"

#include "work_reports_tab.h"

void installWorkReportsRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    WorkReportsOptions options;
    // Created once at registration; the options copied into the factory and its pages share this
    // pointer.
    options.tiles = std::make_shared<RouteTileSource>();
    context.routes.sectionScreens[QStringLiteral("WorkReportsTab")] = [shared, options](const SectionContext &section) {
        return NavigatorPage{WorkReportsTab::pageSource(), new WorkReportsTab(*shared, section, options)};
    };
}

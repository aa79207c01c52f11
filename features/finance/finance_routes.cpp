/*
 * Registers a factory that builds a new FinanceDashboard for each section context and pairs it
 * with its page.
 */
#include "finance_routes.h"

#include "finance_dashboard.h"

void installFinanceRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("FinanceDashboard")] =
        [shared](const SectionContext &section) {
            return NavigatorPage{FinanceDashboard::pageSource(), new FinanceDashboard(*shared, section)};
        };
}

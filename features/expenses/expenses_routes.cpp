/*
 * Puts a factory into the context's section table that builds the expenses page for a given
 * section.
 */
#include "expenses_routes.h"

#include "expenses_tab.h"

void installExpensesRoutes(AppContext &context)
{
    // The factory keeps this pointer, so the context must still exist whenever a page is built.
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("ExpensesTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{ExpensesTab::pageSource(), new ExpensesTab(*shared, section)};
    };
}

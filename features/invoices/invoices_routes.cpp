/*
 * Stores a factory that builds the section's page; it keeps a pointer to `context`, which must
 * outlive it.
 */
#include "invoices_routes.h"

#include "invoices_tab.h"

void installInvoicesRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("InvoicesTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{InvoicesTab::pageSource(), new InvoicesTab(*shared, section)};
    };
}

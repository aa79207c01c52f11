#include "budgets_routes.h"

#include "budget_detail_sheet.h"
#include "budgets_tab.h"

void installBudgetsRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("BudgetsTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{BudgetsTab::pageSource(), new BudgetsTab(*shared, section)};
    };
    context.routes.budgetDetail = [shared](SessionData session, qint64 budgetId, bool canSend) {
        return BudgetDetailSheet::request(*shared, std::move(session), budgetId, {canSend, false, true});
    };
}

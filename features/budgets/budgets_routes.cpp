/*
 * Fills the context's routes with functions that build the budgets screens on demand, so callers
 * can open them without including their classes. The tab receives its editor as a function too,
 * which opens the create sheet and waits for the saved budget.
 */
#include "budgets_routes.h"

#include "budget_create_sheet.h"
#include "budget_detail_sheet.h"
#include "budgets_tab.h"

namespace {

/// The editor as the tab opens it: no contact preselected, the draft to edit or none.
QCoro::Task<std::optional<Budget>> openBudgetEditor(AppContext context, SessionData session,
                                                    std::optional<Budget> budget)
{
    // Without a sheet host the caller gets the same empty result as from an editor closed without
    // saving.
    if (!context.sheets)
        co_return std::nullopt;
    auto shown = context.sheets->show<Budget>(
        BudgetCreateSheet::request(context, std::move(session), std::nullopt, std::nullopt, std::move(budget)));
    co_return co_await std::move(shown);
}

} // namespace

void installBudgetsRoutes(AppContext &context)
{
    // The routes keep this pointer, not a copy, so the context must outlive them and stay at its
    // address.
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("BudgetsTab")] = [shared](const SectionContext &section) {
        BudgetEditorOpener editor = [shared](SessionData session, std::optional<Budget> budget) {
            return openBudgetEditor(*shared, std::move(session), std::move(budget));
        };
        return NavigatorPage{BudgetsTab::pageSource(), new BudgetsTab(*shared, section, std::move(editor))};
    };
    context.routes.budgetDetail = [shared](SessionData session, qint64 budgetId, bool canSend) {
        // Here drafts cannot be edited, and a failed load shows its own message without a retry.
        return BudgetDetailSheet::request(*shared, std::move(session), budgetId, {canSend, false, true});
    };
    context.routes.budgetCreateSheet = [shared](SessionData session, std::optional<qint64> clientId,
                                                std::optional<qint64> prospectId) {
        return BudgetCreateSheet::request(*shared, std::move(session), clientId, prospectId);
    };
}

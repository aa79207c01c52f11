#pragma once

#include "core/presentation/app_context.h"

/// Registers the budgets section ("BudgetsTab") with its editor, and the budget detail and the
/// budget editor the profiles open.
void installBudgetsRoutes(AppContext &context);

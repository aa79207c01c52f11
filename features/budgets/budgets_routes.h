#pragma once

#include "core/presentation/app_context.h"

/// Registers the budgets section ("BudgetsTab") and the budget detail the profiles open.
void installBudgetsRoutes(AppContext &context);

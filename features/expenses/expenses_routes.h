#pragma once

#include "core/presentation/app_context.h"

/// Registers the expenses section with the home shell.
void installExpensesRoutes(AppContext &context);

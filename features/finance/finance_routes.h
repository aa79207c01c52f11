#pragma once

#include "core/presentation/app_context.h"

/// Registers the home shell's finance section screen ("FinanceDashboard"). The factory reads
/// `context`, which must outlive it.
void installFinanceRoutes(AppContext &context);

#pragma once

#include "core/presentation/app_context.h"

/// Registers the invoices section ("InvoicesTab").
void installInvoicesRoutes(AppContext &context);

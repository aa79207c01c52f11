#pragma once

#include "core/presentation/app_context.h"

/// Registers the tickets section of the staff home ("TicketsTab"). The factory reads
/// `context`, which must outlive it.
void installTicketsRoutes(AppContext &context);

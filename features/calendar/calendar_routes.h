#pragma once

#include "core/presentation/app_context.h"

/// Registers the agenda section of the staff home ("CalendarTab"). The factory reads
/// `context`, which must outlive it.
void installCalendarRoutes(AppContext &context);

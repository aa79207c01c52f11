#pragma once

#include "core/presentation/app_context.h"

/// Registers the tasks section of the staff home ("TasksTab") and the task sheet other
/// features open (`taskCreateSheet`). The factories read `context`, which must outlive them.
void installTasksRoutes(AppContext &context);

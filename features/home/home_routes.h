#pragma once

#include "core/presentation/app_context.h"

/// Puts the staff home shell into `context.routes`. The route reads `context`, which must
/// outlive it.
void installHomeRoutes(AppContext &context);

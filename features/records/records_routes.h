#pragma once

#include "core/presentation/app_context.h"

/// Puts the record detail screen and the form responses list into `context.routes`. The routes
/// read `context`, which must outlive them.
void installRecordsRoutes(AppContext &context);

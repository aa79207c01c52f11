#pragma once

#include "core/presentation/app_context.h"

/// Puts the sign-in screen (as a page and as the start-up gate's content), the PIN entry and the
/// PIN set-up into `context.routes`. The routes read `context`, which must outlive them.
void installAuthRoutes(AppContext &context);

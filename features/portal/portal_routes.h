#pragma once

#include "core/presentation/app_context.h"

/// Puts the client portal's home and its feature screens (tickets, chat, meetings, knowledge
/// base, budgets, energy contracts) into `context.routes`. The routes read `context`, which
/// must outlive them.
void installPortalRoutes(AppContext &context);

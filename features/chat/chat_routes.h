#pragma once

#include "core/presentation/app_context.h"

/// Registers the chat section of the staff home ("ChatTab"). The factory reads `context`,
/// which must outlive it.
void installChatRoutes(AppContext &context);

#pragma once

#include "core/presentation/app_context.h"

/// Registers the notes section of the staff home ("NotesTab"). The factory reads `context`,
/// which must outlive it.
void installNotesRoutes(AppContext &context);

/*
 * Maps the "NotesTab" section to a factory that pairs the page's address with a new view-model.
 */
#include "notes_routes.h"

#include "notes_tab.h"

void installNotesRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("NotesTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{NotesTab::pageSource(), new NotesTab(*shared, section)};
    };
}

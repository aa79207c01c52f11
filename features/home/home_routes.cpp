/*
 * Registers two factories, for the staff home and for section lists, each making a new object with
 * its page; both capture the same context pointer, not a copy.
 */
#include "home_routes.h"

#include "home_screen.h"
#include "section_list.h"

void installHomeRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.staffHome = [shared](SessionData session, bool startedOffline) {
        return NavigatorPage{HomeScreen::pageSource(), new HomeScreen(*shared, std::move(session), startedOffline)};
    };
    context.routes.sectionScreens[QStringLiteral("SectionList")] = [shared](const SectionContext &section) {
        return NavigatorPage{SectionList::pageSource(), new SectionList(*shared, section)};
    };
}

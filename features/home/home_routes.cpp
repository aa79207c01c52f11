#include "home_routes.h"

#include "home_screen.h"

void installHomeRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.staffHome = [shared](SessionData session, bool startedOffline) {
        return NavigatorPage{HomeScreen::pageSource(), new HomeScreen(*shared, std::move(session), startedOffline)};
    };
}

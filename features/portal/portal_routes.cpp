#include "portal_routes.h"

#include "portal_chat_screen.h"
#include "portal_home_screen.h"
#include "portal_tickets_screen.h"

void installPortalRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.portalHome = [shared](SessionData session) {
        return NavigatorPage{PortalHomeScreen::pageSource(), new PortalHomeScreen(*shared, std::move(session))};
    };
    context.routes.portalTickets = [shared](SessionData session) {
        return NavigatorPage{PortalTicketsScreen::pageSource(), new PortalTicketsScreen(*shared, std::move(session))};
    };
    context.routes.portalChat = [shared](SessionData session) {
        return NavigatorPage{PortalChatScreen::pageSource(), new PortalChatScreen(*shared, std::move(session))};
    };
}

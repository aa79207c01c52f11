/*
 * Fills the portal entries of `context.routes` with functions that build a screen for a session
 * and pair it with its QML page source. Nothing is built at installation; a screen comes into
 * being when its route is called, and the tickets screen starts loading in its constructor.
 */
#include "portal_routes.h"

#include "portal_budgets_screen.h"
#include "portal_chat_screen.h"
#include "portal_energy_screen.h"
#include "portal_home_screen.h"
#include "portal_knowledge_screen.h"
#include "portal_meetings_screen.h"
#include "portal_tickets_screen.h"

void installPortalRoutes(AppContext &context)
{
    // The routes capture a pointer because a copy taken here would hold the context as it stood
    // before the assignments below. Copies of the context, such as the one the tickets screen
    // keeps, carry routes that still point to this original.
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
    context.routes.portalMeetings = [shared](SessionData session) {
        return NavigatorPage{PortalMeetingsScreen::pageSource(), new PortalMeetingsScreen(*shared, std::move(session))};
    };
    context.routes.portalKnowledge = [shared](SessionData session) {
        return NavigatorPage{PortalKnowledgeScreen::pageSource(),
                             new PortalKnowledgeScreen(*shared, std::move(session))};
    };
    context.routes.portalBudgets = [shared](SessionData session) {
        return NavigatorPage{PortalBudgetsScreen::pageSource(), new PortalBudgetsScreen(*shared, std::move(session))};
    };
    context.routes.portalEnergy = [shared](SessionData session) {
        return NavigatorPage{PortalEnergyScreen::pageSource(), new PortalEnergyScreen(*shared, std::move(session))};
    };
}

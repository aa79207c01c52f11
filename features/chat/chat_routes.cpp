/*
 * Stores the "ChatTab" factory, which copies the context afresh on each call, so later changes to
 * it reach new tabs.
 */
#include "chat_routes.h"

#include "chat_tab.h"

void installChatRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("ChatTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{ChatTab::pageSource(), new ChatTab(*shared, section)};
    };
}

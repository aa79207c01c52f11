/*
 * Fills two slots of the shared context with factories that build the tasks section and the
 * creation sheet on demand; both keep a pointer to the context and read it when called.
 */
#include "tasks_routes.h"

#include "task_sheets.h"
#include "tasks_tab.h"

void installTasksRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    context.routes.sectionScreens[QStringLiteral("TasksTab")] = [shared](const SectionContext &section) {
        return NavigatorPage{TasksTab::pageSource(), new TasksTab(*shared, section)};
    };
    context.routes.taskCreateSheet = [shared](SessionData session, std::optional<qint64> clientId,
                                              std::optional<qint64> prospectId) {
        return TaskCreateSheet::request(*shared, std::move(session), clientId, prospectId);
    };
}

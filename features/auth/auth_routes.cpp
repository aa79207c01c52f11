/*
 * Fills the sign-in and PIN entries of the route table with factories that pair a page's URL with
 * a new view-model. Each factory builds its screen when called, so context values are read at that
 * moment and not at installation.
 */
#include "auth_routes.h"

#include "app_lock_screen.h"
#include "app_lock_setup_screen.h"
#include "login_screen.h"

void installAuthRoutes(AppContext &context)
{
    const AppContext *shared = &context;
    AppRoutes &routes = context.routes;
    routes.login = [shared](std::optional<QString> message) {
        return NavigatorPage{LoginScreen::pageSource(), new LoginScreen(*shared, std::move(message))};
    };
    routes.loginContent = [shared](std::optional<QString> message, QObject *parent) {
        return NavigatorPage{LoginScreen::pageSource(), new LoginScreen(*shared, std::move(message), parent)};
    };
    routes.pinEntry = [shared](QString destinationId, std::function<QCoro::Task<>()> onUnlocked, QObject *parent) {
        // The null hour format makes AppLockScreen use the system's setting, and the omitted zone
        // keeps its default, the system time zone.
        AppLockScreenContext lock{shared->secureStorage, shared->clock, shared->appLock, nullptr};
        return NavigatorPage{AppLockScreen::pageSource(),
                             new AppLockScreen(std::move(destinationId), std::move(onUnlocked), std::move(lock), parent)};
    };
    routes.pinSetup = [](std::function<QCoro::Task<>(QString)> onConfigured, QObject *parent) {
        return NavigatorPage{AppLockSetupScreen::pageSource(), new AppLockSetupScreen(std::move(onConfigured), parent)};
    };
}

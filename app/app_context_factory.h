#pragma once

#include "app_root.h"
#include "core/presentation/app_context.h"

#include <QWindow>

#include <memory>

/// The app's preferences file, one for the whole process.
[[nodiscard]] std::shared_ptr<Preferences> devicePreferences();

/// The device's facilities for the screens of one run of the app: encrypted storage whose key
/// lives in the system key store, preferences in the app's data folder, the system clock and
/// URL launcher, Google sign-in in the browser, and the routes between the features' screens.
/// Screens keep copies of the context; the routes read the one returned here, which must
/// outlive every screen.
[[nodiscard]] std::shared_ptr<AppContext> makeDeviceContext(AppRoot &root, QWindow *window);

/// The screen that starts every cold start.
[[nodiscard]] NavigatorPage startPage(const AppContext &context);

#pragma once

#include "app_root.h"
#include "core/presentation/app_context.h"

#include <QWindow>

#include <memory>

/// The app's preferences file, one for the whole process, in the app's data folder (the user's
/// alone). Finished by itself when the application quits its event loop.
[[nodiscard]] std::shared_ptr<Preferences> devicePreferences();
/// Writes what the preferences still wait to write and ends their writer: the app's end where no
/// event loop quits (the Windows host). Changes after it are written at once.
void finishDevicePreferences();

/// The device's facilities for the screens of one run of the app: encrypted storage whose key
/// lives in the system key store, preferences in the app's data folder, the system clock and
/// URL launcher, Google sign-in in the browser, and the routes between the features' screens.
/// Screens keep copies of the context; the routes read the one returned here, which must
/// outlive every screen.
[[nodiscard]] std::shared_ptr<AppContext> makeDeviceContext(AppRoot &root, QWindow *window);

/// The screen that starts every cold start.
[[nodiscard]] NavigatorPage startPage(const AppContext &context);

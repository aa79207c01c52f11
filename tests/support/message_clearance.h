#pragma once

#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

namespace test_support {

/// Raises a message over what `window` shows now, checks that it lies over no button a user
/// could press there (snackBarClearOfButtons) and takes it away again.
[[nodiscard]] inline UiStep messageClearOfButtons(TestAppContext &app, QQuickWindow *window)
{
    app.raiseSnackBar();
    UiStep step = snackBarClearOfButtons(window);
    app.messenger->clearSnackBars();
    return step;
}

} // namespace test_support

#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

#include "engine/engine_project.h"
#include "engine/view_controller.h"
#include "win32_window.h"

/// The top-level window that hosts the engine's view and keeps the
/// notification-area icon: closing hides the window, the icon brings it back
/// and its menu ends the program.
class EngineWindow : public Win32Window
{
public:
    explicit EngineWindow(EngineProject project);
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    bool AddNotificationIcon();
    void RestoreToForeground();
    void ShowIconMenu();

    EngineProject m_project;
    std::unique_ptr<ViewController> m_viewController;
    NOTIFYICONDATAW m_notificationIcon{};
    bool m_iconAdded = false;
    // Broadcast by the shell when its notification area has been recreated.
    UINT m_taskbarCreatedMessage = 0;
};

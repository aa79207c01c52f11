/*
 * Hosts the engine's view in a top-level window that outlives its own close button. AfterCreate
 * builds the engine, registers the plug-ins, attaches the view and adds the notification icon; the
 * window stays hidden until a frame has been rendered. HandleMessage then turns close into hide,
 * icon clicks into a restore or a menu, and offers what remains to the engine before the base
 * class. Quitting through the menu runs Teardown, whose BeforeDestroy removes the icon first and
 * the engine second.
 */
#include "engine_window.h"

#include <cwchar>
#include <utility>

#include "register_platform_plugins.h"
#include "resources/resource.h"

namespace {

constexpr UINT kNotificationIconId = 1;
constexpr UINT kNotificationIconMessage = WM_APP + 1;
// Command ids must not be 0, which TrackPopupMenu returns when nothing is chosen.
constexpr UINT kShowCommand = 1001;
constexpr UINT kQuitCommand = 1002;
constexpr wchar_t kTip[] = L"Vantelia";

static_assert(sizeof(NOTIFYICONDATAW) == 976, "the full-size notification-icon record");

} // namespace

EngineWindow::EngineWindow(EngineProject project)
    : m_project(std::move(project)), m_taskbarCreatedMessage(RegisterWindowMessageW(L"TaskbarCreated"))
{}

EngineWindow::~EngineWindow()
{
    // Torn down here, while this object is whole, so that our BeforeDestroy
    // (icon and engine) runs and not only the base's.
    Teardown();
}

bool EngineWindow::AfterCreate()
{
    if (!Win32Window::AfterCreate()) {
        return false;
    }

    const RECT frame = ClientRect();
    m_viewController =
        std::make_unique<ViewController>(frame.right - frame.left, frame.bottom - frame.top, m_project);
    if (m_viewController->engine() == nullptr || m_viewController->view() == nullptr) {
        return false;
    }

    RegisterPlatformPlugins(*m_viewController->engine());
    AttachContent(m_viewController->view()->NativeWindow());

    // A TaskbarCreated message handled during start-up may have added the icon already; a second
    // NIM_ADD would fail and clear the flag.
    if (!m_iconAdded) {
        m_iconAdded = AddNotificationIcon();
    }

    // Set before the redraw is forced, so that the frame it brings shows the window with content
    // already in it.
    m_viewController->engine()->SetNextFrameCallback([this]() { ShowNormal(); });
    m_viewController->ForceRedraw();
    return true;
}

void EngineWindow::BeforeDestroy()
{
    if (m_iconAdded) {
        Shell_NotifyIconW(NIM_DELETE, &m_notificationIcon);
        m_iconAdded = false;
    }
    // reset() empties the pointer before the engine goes, so messages arriving meanwhile skip it
    // in HandleMessage.
    m_viewController.reset();
    Win32Window::BeforeDestroy();
}

bool EngineWindow::AddNotificationIcon()
{
    m_notificationIcon = NOTIFYICONDATAW{};
    m_notificationIcon.cbSize = sizeof(NOTIFYICONDATAW);
    m_notificationIcon.hWnd = Handle();
    m_notificationIcon.uID = kNotificationIconId;
    m_notificationIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_notificationIcon.uCallbackMessage = kNotificationIconMessage;
    m_notificationIcon.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON));
    wcsncpy_s(m_notificationIcon.szTip, ARRAYSIZE(m_notificationIcon.szTip), kTip, _TRUNCATE);
    return Shell_NotifyIconW(NIM_ADD, &m_notificationIcon) != FALSE;
}

void EngineWindow::RestoreToForeground()
{
    ShowWindow(Handle(), SW_RESTORE);
    SetForegroundWindow(Handle());
}

void EngineWindow::ShowIconMenu()
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return;
    }
    AppendMenuW(menu, MF_STRING, kShowCommand, L"Mostrar Vantelia");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kQuitCommand, L"Salir");

    // Without the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(Handle());
    POINT cursor{};
    GetCursorPos(&cursor);
    // TPM_RETURNCMD hands the choice back here instead of posting WM_COMMAND; a dismissed menu
    // gives 0 and matches neither command.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, 0, Handle(), nullptr));
    DestroyMenu(menu);

    if (command == kShowCommand) {
        RestoreToForeground();
    } else if (command == kQuitCommand) {
        Teardown();
    }
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CLOSE) {
        // Closing only hides; the engine and the icon keep running.
        ShowWindow(window, SW_HIDE);
        return 0;
    }
    // Answered here for every icon event, so after "Salir" has torn the window down nothing below
    // runs.
    if (message == kNotificationIconMessage) {
        switch (LOWORD(lparam)) {
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            RestoreToForeground();
            break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            ShowIconMenu();
            break;
        default:
            break;
        }
        return 0;
    }
    // Registration yields 0 on failure, which would otherwise match WM_NULL.
    if (message == m_taskbarCreatedMessage && m_taskbarCreatedMessage != 0) {
        // A restarted shell has forgotten our icon. A failed add keeps the
        // flag, so the end still removes an icon the shell may hold.
        if (Handle() != nullptr) {
            // The add must stand first: with the flag on the left, || would skip it.
            m_iconAdded = AddNotificationIcon() || m_iconAdded;
        }
        return 0;
    }

    if (m_viewController) {
        if (auto answer = m_viewController->HandleTopLevelWindowProc(window, message, wparam, lparam)) {
            return *answer;
        }
    }

    if (message == WM_FONTCHANGE && m_viewController) {
        if (Engine *engine = m_viewController->engine()) {
            engine->ReloadSystemFonts();
        }
    }

    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

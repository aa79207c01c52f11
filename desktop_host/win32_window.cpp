/*
 * Wraps one top-level Win32 window in a C++ object and routes the window's messages to it.
 * CreateHidden passes `this` to CreateWindowExW, WindowProcedure stores that pointer in the
 * window's user data on WM_NCCREATE, and later messages reach the virtual HandleMessage through
 * it. Destruction can begin with Teardown or with a WM_DESTROY from the system, and both paths
 * meet in Teardown. The window class is shared between objects through two static members, a count
 * of live objects and a registered flag.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include <cwchar>

#include "engine/engine_embedding.h"
#include "resources/resource.h"

namespace {

constexpr wchar_t kWindowClassName[] = L"DESKTOP_RUNNER_WIN32_WINDOW";
constexpr unsigned int kBaseDpi = 96;

constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// Older SDK headers lack the name; the number is what the system reads.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// Turns logical into physical pixels and drops the fraction: at 144 DPI the scale is 144 / 96 =
// 1.5, so 1280 becomes 1920 and 5 becomes 7.
int Scale(unsigned int value, double scale)
{
    return static_cast<int>(value * scale);
}

// Present from Windows 10 1607; looked up so the program starts without it.
void EnableNonClientDpiScalingIfPresent(HWND window)
{
    HMODULE user32 = LoadLibraryExW(L"User32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (user32 == nullptr) {
        return;
    }
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) {
        enable(window);
    }
    // Balances the LoadLibraryExW above; the function pointer is not used after this.
    FreeLibrary(user32);
}

// WM_SETTINGCHANGE may carry a null pointer instead of an area name, so the null test has to come
// before the comparison.
bool IsThemeChangeNotice(LPARAM lparam)
{
    const auto *area = reinterpret_cast<const wchar_t *>(lparam);
    return area != nullptr && std::wcscmp(area, L"ImmersiveColorSet") == 0;
}

} // namespace

int Win32Window::s_liveWindows = 0;
bool Win32Window::s_classRegistered = false;

Win32Window::Win32Window()
{
    ++s_liveWindows;
}

Win32Window::~Win32Window()
{
    // Counted out first, so that tearing down the last window also unregisters
    // the class.
    --s_liveWindows;
    // Virtual calls made from a destructor resolve to this class, so a subclass's BeforeDestroy
    // and HandleMessage no longer run here.
    Teardown();
}

bool Win32Window::RegisterWindowClass()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &Win32Window::WindowProcedure;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Without a brush the system does not fill the client area before painting.
    window_class.hbrBackground = nullptr;
    window_class.lpszMenuName = nullptr;
    window_class.lpszClassName = kWindowClassName;
    return RegisterClassW(&window_class) != 0;
}

bool Win32Window::CreateHidden(const std::wstring &title, const Point &origin, const Size &size)
{
    // Lets one object be created again: an earlier window is destroyed before m_window takes the
    // new handle.
    Teardown();

    if (!s_classRegistered) {
        // After a failed registration the flag stays false, so the next call tries again.
        s_classRegistered = RegisterWindowClass();
    }

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    // The monitor is looked up with the unscaled origin, because its DPI is what yields the scale.
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = static_cast<double>(engine_embedding::MonitorDpi(monitor)) / kBaseDpi;

    // WM_NCCREATE is sent from inside this call, so m_window is already set when it returns and
    // AfterCreate can use it. The style has no WS_VISIBLE, which keeps the window hidden until
    // ShowNormal.
    HWND window =
        CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
                        Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr,
                        nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        return false;
    }

    ApplyTitleBarTheme(window);
    return AfterCreate();
}

void Win32Window::ShowNormal()
{
    ShowWindow(m_window, SW_SHOWNORMAL);
}

// DestroyWindow sends WM_DESTROY before it returns, and that handler clears m_window and enters
// this method again; the null check on m_window ends the recursion. An override of BeforeDestroy
// must therefore cope with repeated calls and with having no window, as on the first CreateHidden.
void Win32Window::Teardown()
{
    BeforeDestroy();
    // The content is the engine's view, which goes with the engine.
    m_content = nullptr;
    if (m_window != nullptr) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (s_liveWindows == 0 && s_classRegistered) {
        UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
        s_classRegistered = false;
    }
}

RECT Win32Window::ClientRect() const
{
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

void Win32Window::ApplyTitleBarTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light,
                     &size) != ERROR_SUCCESS) {
        return;
    }
    // A stored 0 means that apps use the dark theme, hence the inversion.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

// The parent is set before the move because a child's coordinates are relative to its parent's
// client area. From then on WM_SIZE keeps the content fitted and WM_ACTIVATE gives the focus back
// to it.
void Win32Window::AttachContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT frame = ClientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

bool Win32Window::AfterCreate()
{
    return true;
}

void Win32Window::BeforeDestroy() {}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // The window is already being destroyed; forgetting the handle first keeps Teardown from
        // calling DestroyWindow on it again.
        m_window = nullptr;
        Teardown();
        if (m_quitWhenDestroyed) {
            PostQuitMessage(0);
        }
        return 0;

    case WM_DPICHANGED: {
        // The system passes the rectangle it suggests for the new DPI. Applying it changes the
        // window's size, and the resulting WM_SIZE refits the content.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE:
        if (m_content != nullptr) {
            const RECT frame = ClientRect();
            MoveWindow(m_content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                       TRUE);
        }
        return 0;

    case WM_ACTIVATE:
        if (m_content != nullptr) {
            SetFocus(m_content);
        }
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;

    case WM_SETTINGCHANGE:
        // Switching between light and dark app mode announces itself here.
        if (IsThemeChangeNotice(lparam)) {
            ApplyTitleBarTheme(window);
        }
        // Leaves the switch so that the default procedure sees the message too.
        break;

    default:
        break;
    }
    // The procedure's own window: after WM_DESTROY the handle is forgotten but
    // WM_NCDESTROY still needs the default handling for this window.
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages that arrive before WM_NCCREATE find no user data and fall through to the default
    // procedure at the end.
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // The call only takes effect while WM_NCCREATE is being handled, so it cannot move to
        // AfterCreate.
        EnableNonClientDpiScalingIfPresent(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

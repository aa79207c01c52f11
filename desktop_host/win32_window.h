#pragma once

#include <windows.h>

#include <string>

/// The program's top-level window: creation at a DPI-scaled place, the window
/// class, the dark title bar and the content window laid over the client
/// area. Subclasses add their behaviour through the virtual operations.
class Win32Window
{
public:
    /// A place in logical pixels (96 DPI).
    struct Point
    {
        unsigned int x;
        unsigned int y;
    };
    /// A size in logical pixels (96 DPI).
    struct Size
    {
        unsigned int width;
        unsigned int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    /// Creates the window, not yet visible, at `origin` with `size` scaled to
    /// the DPI of the monitor nearest to the origin. True when the window
    /// exists and AfterCreate succeeded.
    bool CreateHidden(const std::wstring &title, const Point &origin, const Size &size);
    void ShowNormal();
    /// Runs BeforeDestroy, destroys the window and, when no Win32Window is
    /// left, unregisters the window class.
    void Teardown();

    [[nodiscard]] HWND Handle() const { return m_window; }
    /// When set, destroying the window ends the message loop.
    void SetQuitWhenDestroyed(bool quit) { m_quitWhenDestroyed = quit; }
    [[nodiscard]] RECT ClientRect() const;

    /// Dark or light title bar after the user's "AppsUseLightTheme" choice;
    /// untouched when the value cannot be read.
    static void ApplyTitleBarTheme(HWND window);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

    /// Makes `content` the child that fills the client area and has the focus.
    void AttachContent(HWND content);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static bool RegisterWindowClass();

    HWND m_window = nullptr;
    HWND m_content = nullptr;
    bool m_quitWhenDestroyed = false;

    // Touched only on the main thread.
    static int s_liveWindows;
    static bool s_classRegistered;
};

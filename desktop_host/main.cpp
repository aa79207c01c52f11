#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include "attach_debug_console.h"
#include "command_line_arguments_utf8.h"
#include "engine/engine_embedding.h"
#include "engine/engine_project.h"
#include "engine_window.h"
#include "register_url_scheme.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    // No DLL is ever taken from the current folder.
    SetDllDirectoryW(L"");

    AttachDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A browser sign-in ends on a "vantelia:" address, which Windows hands to this program; a
    // failure here leaves the app usable but for Google sign-in.
    RegisterUrlScheme(OwnProgramPath());

    int exit_code = 0;
    {
        // Scoped so that the window (and with it any engine left) is gone before
        // COM is shut down.
        EngineWindow window(EngineProjectFor(L"data", CommandLineArgumentsUtf8()));
        if (!window.CreateHidden(L"Vantelia", Win32Window::Point{10, 10}, Win32Window::Size{1280, 720})) {
            exit_code = 1;
        } else {
            window.SetQuitWhenDestroyed(true);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    // The app writes what it still holds before the program returns.
    engine_embedding::ShutDownLoadedLibraries();

    CoUninitialize();
    return exit_code;
}

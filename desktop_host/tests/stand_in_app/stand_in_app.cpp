// A stand-in for the app library: implements the engine interface with a
// plain child window and records what the host gave it, so that the tests
// can check the host's side of the embedding without the UI toolkit.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/vantelia_engine_abi.h"
#include "tests/stand_in_app/stand_in_protocol.h"

// One named plugin's slot: the host's handler and its data, kept until the view window is told to
// call them. The view pointer is borrowed from the controller and is null when the controller has
// no view.
struct VanteliaPluginRegistrar
{
    std::string name;
    VanteliaView *view = nullptr;
    VanteliaChannelHandler handler = nullptr;
    void *user_data = nullptr;
};

// Raw window handles without a destructor: deleting this object destroys no window, so Release
// does that by hand.
struct VanteliaView
{
    HWND parking = nullptr;
    HWND window = nullptr;
};

struct VanteliaEngine
{
    // Held through unique_ptr, so a registrar's address stays the same until the engine is
    // deleted.
    std::map<std::string, std::unique_ptr<VanteliaPluginRegistrar>> registrars;
    VanteliaView *view = nullptr;
    VanteliaNextFrameCallback next_frame = nullptr;
    void *next_frame_data = nullptr;
    bool hold_frame = false;
};

struct VanteliaViewController
{
    std::unique_ptr<VanteliaEngine> engine;
    std::unique_ptr<VanteliaView> view;
};

namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameDelayMs = 30;

// Gives an empty string for a variable that is missing, empty or too long. The buffer holds 1023
// characters plus the terminator; for a longer value the call returns the size needed, 1024 or
// more, which the range check rejects.
std::wstring Variable(const wchar_t *name)
{
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring{};
}

void Record(const std::string &line)
{
    const std::wstring path = Variable(kStandInRecordVariable);
    if (path.empty()) {
        return;
    }
    // Opening and closing the file for each line puts every event on disk at once, so a reader
    // need not wait for the process to end. Binary mode keeps "\n" from becoming "\r\n".
    if (FILE *file = _wfopen(path.c_str(), L"ab")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

std::string Text(const char *value)
{
    return value ? value : "(none)";
}

HINSTANCE Module()
{
    HMODULE module = nullptr;
    // Looking the module up by the address of a function in it finds the library holding this
    // code, not the executable that loaded it. The reference count is left alone, so there is
    // nothing to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Module), &module);
    return module;
}

UINT TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

void RenderFrame(VanteliaEngine *engine)
{
    InvalidateRect(engine->view->window, nullptr, FALSE);
    Record("frame");
    // The callback fires once per registration. The slot is cleared before the call, so a callback
    // that registers a successor does not have it wiped afterwards.
    if (auto callback = engine->next_frame) {
        engine->next_frame = nullptr;
        callback(engine->next_frame_data);
    }
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null while the window is being created, and for good if the controller has no engine,
    // because Create stores the pointer only afterwards. Hence the null checks below.
    auto *engine = reinterpret_cast<VanteliaEngine *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_TIMER:
        if (wparam == kFrameTimer && engine != nullptr) {
            // Windows timers repeat, so without this one ForceRedraw would yield a frame every 30
            // ms.
            KillTimer(window, kFrameTimer);
            RenderFrame(engine);
        }
        return 0;
    case kRenderFrameMessage:
        if (engine != nullptr) {
            RenderFrame(engine);
        }
        return 0;
    case kCallWindowToFrontMessage: {
        if (engine == nullptr) {
            return 0;
        }
        // Runs the host's handler inside the window procedure, so whoever sends the message gets
        // the handler's result back. An unknown registrar or an unset handler gives 0.
        auto found = engine->registrars.find("VanteliaWindowToFrontPlugin");
        if (found == engine->registrars.end() || !found->second->handler) {
            return 0;
        }
        return found->second->handler(found->second->user_data, "bringToFront", nullptr, 0);
    }
    case WM_ERASEBKGND:
        // Claims the background is erased, which avoids flicker: WM_PAINT fills the whole invalid
        // area itself.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x8C, 0x96));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool RegisterViewClass()
{
    // The static runs the registration once, however many views are created; a failure is
    // remembered too.
    static const bool registered = [] {
        WNDCLASSW view_class{};
        view_class.lpfnWndProc = &ViewProcedure;
        view_class.hInstance = Module();
        view_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        view_class.lpszClassName = kStandInViewClass;
        return RegisterClassW(&view_class) != 0;
    }();
    return registered;
}

std::unique_ptr<VanteliaView> CreateView(int32_t width, int32_t height)
{
    if (!RegisterViewClass()) {
        return nullptr;
    }
    auto view = std::make_unique<VanteliaView>();
    // The view lives under a hidden window of its own until the host adopts it.
    view->parking =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Module(), nullptr);
    // Already marked visible, yet unseen while its parent is hidden; it shows once it is moved
    // under a visible window.
    view->window = CreateWindowExW(0, kStandInViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                   view->parking, nullptr, Module(), nullptr);
    // Covers a failed parking window as well, since a WS_CHILD window cannot be created without a
    // parent.
    if (view->window == nullptr) {
        DestroyWindow(view->parking);
        return nullptr;
    }
    return view;
}

VanteliaViewController *Create(int32_t width, int32_t height, const VanteliaEngineProject *project)
{
    Record("create " + std::to_string(width) + " " + std::to_string(height));
    // A caller built with a smaller struct may lack fields read below, so it is turned away; a
    // larger one is accepted.
    if (project == nullptr || project->struct_size < sizeof(VanteliaEngineProject)) {
        return nullptr;
    }
    Record("assets " + Text(project->assets_path));
    Record("icu " + Text(project->icu_data_path));
    Record("aot " + Text(project->aot_library_path));
    Record("entrypoint " + Text(project->entrypoint));

    const std::wstring fail = Variable(kStandInFailVariable);
    if (fail == L"controller") {
        return nullptr;
    }
    auto controller = std::make_unique<VanteliaViewController>();
    // Leaving out a part still returns a controller, so the host has to check the engine and the
    // view separately. A real failure in CreateView looks the same as "view".
    if (fail != L"view") {
        controller->view = CreateView(width, height);
    }
    if (fail != L"engine") {
        controller->engine = std::make_unique<VanteliaEngine>();
        controller->engine->view = controller->view.get();
        controller->engine->hold_frame = Variable(kStandInHoldFrameVariable) == L"1";
        if (controller->view) {
            SetWindowLongPtrW(controller->view->window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(controller->engine.get()));
        }
    }
    if (controller->engine && controller->view) {
        // The app's entry starts with the arguments it was given.
        Record("entry_argc " + std::to_string(project->entrypoint_argc));
        for (int32_t i = 0; i < project->entrypoint_argc; ++i) {
            Record("entry_arg " + Text(project->entrypoint_argv[i]));
        }
    }
    // Ownership passes to the caller, who gives it back through Release.
    return controller.release();
}

void Release(VanteliaViewController *controller)
{
    if (controller == nullptr) {
        return;
    }
    Record("release");
    if (controller->view) {
        // The host removes its notification icon before it lets the engine go;
        // the shell would also drop it once the window is destroyed.
        HWND top_level = GetAncestor(controller->view->window, GA_ROOT);
        // The root is still the parking window if the host never adopted the view; there is then
        // no host window to ask about.
        if (top_level != controller->view->parking) {
            Record(std::string("icon_at_release ") +
                   (NotificationIconPresent(top_level) ? "present" : "gone"));
        }
        // Windows go before the engine, because ViewProcedure reads the engine pointer on messages
        // sent during destruction. An adopted view is no longer a child of the parking window, so
        // each needs its own call.
        DestroyWindow(controller->view->window);
        DestroyWindow(controller->view->parking);
    }
    delete controller;
}

VanteliaEngine *EngineOf(VanteliaViewController *controller)
{
    return controller->engine.get();
}

VanteliaView *ViewOf(VanteliaViewController *controller)
{
    return controller->view.get();
}

void ForceRedraw(VanteliaViewController *controller)
{
    VanteliaEngine *engine = controller->engine.get();
    if (engine == nullptr || engine->view == nullptr) {
        return;
    }
    Record("force_redraw");
    if (!engine->hold_frame) {
        // Calling again before the timer fires restarts the same timer, so quick repeats merge
        // into one frame.
        SetTimer(engine->view->window, kFrameTimer, kFrameDelayMs, nullptr);
    }
}

// Returns 1 with the result filled in when the message is claimed, or 0 with the result untouched.
int32_t HandleTopLevelMessage(VanteliaViewController *, void *, uint32_t message, uintptr_t, intptr_t,
                              intptr_t *result)
{
    if (message == WM_CLOSE || message == WM_APP + 1 || message == TaskbarCreatedMessage()) {
        // Claimed, so that a host offering them would visibly misbehave.
        char line[32];
        // WM_CLOSE, for example, is recorded as "offered 0x0010" and WM_APP + 1 as "offered
        // 0x8001".
        std::snprintf(line, sizeof line, "offered 0x%04x", message);
        Record(line);
        *result = kClaimedResult;
        return 1;
    }
    if (message == kAnsweredMessage) {
        *result = kAnsweredResult;
        return 1;
    }
    return 0;
}

void *NativeWindow(VanteliaView *view)
{
    return view ? view->window : nullptr;
}

void SetNextFrameCallback(VanteliaEngine *engine, VanteliaNextFrameCallback callback, void *user_data)
{
    // There is a single slot: a new callback replaces one still waiting, and null cancels it.
    engine->next_frame = callback;
    engine->next_frame_data = user_data;
}

void ReloadSystemFonts(VanteliaEngine *)
{
    Record("reload_fonts");
}

VanteliaPluginRegistrar *PluginRegistrar(VanteliaEngine *engine, const char *name)
{
    if (name == nullptr) {
        return nullptr;
    }
    // Indexing adds an empty slot for a new name, filled just below. Asking again for the same
    // name returns the same registrar and records nothing.
    auto &registrar = engine->registrars[name];
    if (!registrar) {
        registrar = std::make_unique<VanteliaPluginRegistrar>();
        registrar->name = name;
        registrar->view = engine->view;
        Record("registrar " + registrar->name);
    }
    return registrar.get();
}

void *RegistrarViewWindow(VanteliaPluginRegistrar *registrar)
{
    return registrar->view ? registrar->view->window : nullptr;
}

void SetChannelHandler(VanteliaPluginRegistrar *registrar, VanteliaChannelHandler handler, void *user_data)
{
    registrar->handler = handler;
    registrar->user_data = user_data;
}

void ResyncOutputStreams()
{
    Record("resync");
}

void ShutDown()
{
    Record("shut_down");
}

// Filled by position, so the order must follow the interface struct. Entries with the same
// signature, such as ResyncOutputStreams and ShutDown, could be swapped without a compile error.
constexpr VanteliaEngineInterface kInterface = {
    VANTELIA_ENGINE_ABI_VERSION,
    sizeof(VanteliaEngineInterface),
    &Create,
    &Release,
    &EngineOf,
    &ViewOf,
    &ForceRedraw,
    &HandleTopLevelMessage,
    &NativeWindow,
    &SetNextFrameCallback,
    &ReloadSystemFonts,
    &PluginRegistrar,
    &RegistrarViewWindow,
    &SetChannelHandler,
    &ResyncOutputStreams,
    &ShutDown,
};

} // namespace

// C linkage keeps the exported name unmangled for lookup by name. The table is static: callers
// must not free it, and it lasts as long as the library stays loaded.
extern "C" VANTELIA_ENGINE_EXPORT const VanteliaEngineInterface *vantelia_engine_interface(void)
{
    return &kInterface;
}

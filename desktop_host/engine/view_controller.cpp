/*
 * Wraps the app library's C function table in C++ objects. The ViewController constructor resolves
 * the project's paths, loads the library, creates the controller and then wraps its engine and
 * view. A step that fails ends the construction early without an exception, and the controller's
 * methods then do nothing or return no result. The wrappers call through the shared table with raw
 * handles; what gets released is the controller, in the destructor.
 */
#include "engine/view_controller.h"

#include <utility>

#include "command_line_arguments_utf8.h"
#include "engine/engine_embedding.h"

HWND PluginRegistrar::ViewWindow() const
{
    return static_cast<HWND>(m_api->plugin_registrar_view_native_window(m_registrar));
}

void PluginRegistrar::SetChannelHandler(VanteliaChannelHandler handler, void *user_data) const
{
    m_api->plugin_registrar_set_channel_handler(m_registrar, handler, user_data);
}

void Engine::SetNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
    // The engine keeps this object's address until the frame comes, so the Engine must neither
    // move nor be destroyed while a callback is pending. A second call before then replaces the
    // first callback.
    m_api->engine_set_next_frame_callback(m_engine, &Engine::RunNextFrame, this);
}

void Engine::RunNextFrame(void *user_data)
{
    auto *self = static_cast<Engine *>(user_data);
    // Taken out first: the callback may register the next one.
    auto callback = std::exchange(self->m_nextFrame, nullptr);
    if (callback) {
        callback();
    }
}

void Engine::ReloadSystemFonts()
{
    m_api->engine_reload_system_fonts(m_engine);
}

std::optional<PluginRegistrar> Engine::PluginRegistrarFor(const char *plugin_name)
{
    VanteliaPluginRegistrar *registrar = m_api->engine_plugin_registrar(m_engine, plugin_name);
    if (registrar == nullptr) {
        return std::nullopt;
    }
    return PluginRegistrar(m_api, registrar);
}

HWND EngineView::NativeWindow() const
{
    return static_cast<HWND>(m_api->view_native_window(m_view));
}

ViewController::ViewController(int width, int height, const EngineProject &project)
{
    const std::wstring library = engine_embedding::ResolveAgainstProgramFolder(project.aot_library_path);
    // The path is empty when the program's folder is unknown; the load is then not tried.
    m_api = library.empty() ? nullptr : engine_embedding::LoadEngineInterface(library);
    if (m_api == nullptr) {
        return;
    }
    const std::string assets =
        Utf16ToUtf8(engine_embedding::ResolveAgainstProgramFolder(project.assets_path).c_str());
    const std::string icu =
        Utf16ToUtf8(engine_embedding::ResolveAgainstProgramFolder(project.icu_data_path).c_str());
    const std::string aot = Utf16ToUtf8(library.c_str());
    std::vector<const char *> arguments;
    for (const std::string &argument : project.entrypoint_arguments) {
        // These pointers borrow the project's texts, so the project must outlive the create call;
        // the converted paths above are locals kept for the same reason.
        arguments.push_back(argument.c_str());
    }

    VanteliaEngineProject native{};
    native.struct_size = sizeof(native);
    native.assets_path = assets.c_str();
    native.icu_data_path = icu.c_str();
    native.aot_library_path = aot.c_str();
    native.entrypoint = nullptr;
    native.entrypoint_argc = static_cast<int32_t>(arguments.size());
    native.entrypoint_argv = arguments.empty() ? nullptr : arguments.data();

    m_controller = m_api->view_controller_create(width, height, &native);
    if (m_controller == nullptr) {
        return;
    }
    // A controller can come back without its engine or view after a failed start. The missing one
    // stays unset, while the controller is kept so that the destructor still releases it.
    if (VanteliaEngine *engine = m_api->view_controller_engine(m_controller)) {
        m_engine.emplace(m_api, engine);
    }
    if (VanteliaView *view = m_api->view_controller_view(m_controller)) {
        m_view.emplace(m_api, view);
    }
}

ViewController::~ViewController()
{
    if (m_controller != nullptr) {
        m_api->view_controller_release(m_controller);
    }
}

void ViewController::ForceRedraw()
{
    if (m_controller != nullptr) {
        m_api->view_controller_force_redraw(m_controller);
    }
}

std::optional<LRESULT> ViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                                LPARAM lparam)
{
    if (m_controller == nullptr) {
        return std::nullopt;
    }
    intptr_t result = 0;
    if (m_api->view_controller_handle_top_level_message(m_controller, window, message, wparam, lparam,
                                                        &result) == 0) {
        // No value means the engine left the message unanswered; a returned 0 is a real answer, so
        // callers must test for presence and not for zero.
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

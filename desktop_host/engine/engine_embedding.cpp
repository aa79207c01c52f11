/*
 * Finds the program's folder, loads app libraries from absolute paths and keeps the interface
 * table of those that pass the check in one map for the process. A second request for the same
 * path text is answered from that map. The stream resync and the shutdown walk the same map, so
 * they reach just the libraries that were accepted. The map has no lock.
 */
#include "engine/engine_embedding.h"

#include <shellscalingapi.h>

#include <map>

namespace engine_embedding {
namespace {

constexpr unsigned kDefaultDpi = 96;

// Libraries stay loaded for the life of the process: unloading a UI toolkit
// with live statics is not safe, and a later view controller reuses them.
std::map<std::wstring, const VanteliaEngineInterface *> &LoadedInterfaces()
{
    static std::map<std::wstring, const VanteliaEngineInterface *> loaded;
    return loaded;
}

// Accepts "C:\app" and "\\server\share", but not "C:app" or "\app", which still depend on the
// current folder or drive.
bool IsAbsolute(const std::wstring &path)
{
    const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool unc = path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
    return drive || unc;
}

bool IsComplete(const VanteliaEngineInterface *api)
{
    // The order matters: version and size are checked before the entries, so no pointer is read
    // beyond a shorter table. A larger struct_size passes, since appended entries keep the
    // version.
    return api != nullptr && api->abi_version == VANTELIA_ENGINE_ABI_VERSION &&
           api->struct_size >= sizeof(VanteliaEngineInterface) && api->view_controller_create &&
           api->view_controller_release && api->view_controller_engine && api->view_controller_view &&
           api->view_controller_force_redraw && api->view_controller_handle_top_level_message &&
           api->view_native_window && api->engine_set_next_frame_callback &&
           api->engine_reload_system_fonts && api->engine_plugin_registrar &&
           api->plugin_registrar_view_native_window && api->plugin_registrar_set_channel_handler &&
           api->resync_output_streams && api->app_shut_down;
}

} // namespace

std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length means a whole path. The buffer doubles from 260 units up to 33280, and
        // the search gives up if even that is too short.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    // "C:\app\run.exe" gives "C:\app".
    return separator == std::wstring::npos ? std::wstring{} : path.substr(0, separator);
}

std::wstring ResolveAgainstProgramFolder(const std::wstring &path)
{
    if (IsAbsolute(path)) {
        return path;
    }
    const std::wstring folder = ProgramFolder();
    // An unknown folder gives an empty path; joining anyway would give "\data\app.so", which
    // points at the root of the current drive.
    return folder.empty() ? std::wstring{} : folder + L"\\" + path;
}

const VanteliaEngineInterface *LoadEngineInterface(const std::wstring &library_path)
{
    if (!IsAbsolute(library_path)) {
        return nullptr;
    }
    auto &loaded = LoadedInterfaces();
    if (auto found = loaded.find(library_path); found != loaded.end()) {
        return found->second;
    }
    // The library's own dependencies (the toolkit's DLLs) come from its folder
    // and the system folders, never from the current folder or PATH.
    HMODULE module = LoadLibraryExW(library_path.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr) {
        return nullptr;
    }
    auto entry = reinterpret_cast<VanteliaEngineInterfaceFunction>(
        reinterpret_cast<void *>(GetProcAddress(module, VANTELIA_ENGINE_INTERFACE_SYMBOL)));
    const VanteliaEngineInterface *api = entry ? entry() : nullptr;
    if (!IsComplete(api)) {
        // A rejected library is released and not remembered, so a later call for the same path
        // tries the load again.
        FreeLibrary(module);
        return nullptr;
    }
    loaded.emplace(library_path, api);
    return api;
}

unsigned MonitorDpi(HMONITOR monitor)
{
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    if (monitor != nullptr && SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) &&
        dpi_x != 0) {
        return dpi_x;
    }
    // Without an answer for the monitor, the screen's own DPI stands in, and 96 only when that
    // fails too.
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return kDefaultDpi;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : kDefaultDpi;
}

void ResyncOutputStreams()
{
    for (const auto &[path, api] : LoadedInterfaces()) {
        api->resync_output_streams();
    }
}

void ShutDownLoadedLibraries()
{
    // The libraries stay mapped until the process goes, but by then the
    // system has already stopped their threads: they end here, while they can.
    auto &loaded = LoadedInterfaces();
    for (const auto &[path, api] : loaded) {
        api->app_shut_down();
    }
    // Emptied so that a later ResyncOutputStreams does not call into a library that has ended.
    loaded.clear();
}

} // namespace engine_embedding

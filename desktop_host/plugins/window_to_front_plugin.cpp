#include "plugins/window_to_front_plugin.h"

#include <windows.h>

#include <cstring>
#include <optional>

namespace {

// One engine per process; a newer registration replaces the older one.
std::optional<PluginRegistrar> &CurrentRegistrar()
{
    static std::optional<PluginRegistrar> registrar;
    return registrar;
}

int32_t HandleChannel(void *, const char *method, const uint8_t *, size_t)
{
    auto &registrar = CurrentRegistrar();
    if (!registrar || method == nullptr || std::strcmp(method, kBringToFrontMethod) != 0) {
        return 0;
    }
    // Looked up on each call: the view is re-parented after registration.
    HWND top_level = GetAncestor(registrar->ViewWindow(), GA_ROOT);
    if (top_level == nullptr) {
        return 0;
    }
    if (IsIconic(top_level) || !IsWindowVisible(top_level)) {
        ShowWindow(top_level, SW_RESTORE);
    }
    SetForegroundWindow(top_level);
    return 1;
}

} // namespace

void RegisterWindowToFrontPlugin(const PluginRegistrar &registrar)
{
    CurrentRegistrar() = registrar;
    registrar.SetChannelHandler(&HandleChannel, nullptr);
}

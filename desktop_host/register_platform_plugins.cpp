/*
 * Walks a constant table that pairs each plug-in name with a registration function. The engine is
 * asked for a registrar under that name, and the function receives it.
 */
#include "register_platform_plugins.h"

#include "plugins/app_side_plugin.h"
#include "plugins/window_to_front_plugin.h"

namespace {

struct PlatformPlugin
{
    const char *name;
    void (*register_with)(const PluginRegistrar &registrar);
};

// Registered in this order, each under its own name.
constexpr PlatformPlugin kPlatformPlugins[] = {
    {"VanteliaWebViewWindowPlugin", &RegisterAppSidePlugin},
    {"VanteliaFileSelectorPlugin", &RegisterAppSidePlugin},
    {"VanteliaFirebaseCorePlugin", &RegisterAppSidePlugin},
    {"VanteliaSecureStoragePlugin", &RegisterAppSidePlugin},
    {"VanteliaSharePlugin", &RegisterAppSidePlugin},
    {"VanteliaUrlLauncherPlugin", &RegisterAppSidePlugin},
    {kWindowToFrontPluginName, &RegisterWindowToFrontPlugin},
};

} // namespace

void RegisterPlatformPlugins(Engine &engine)
{
    for (const PlatformPlugin &plugin : kPlatformPlugins) {
        // A refused name gives no registrar; that plug-in is skipped and the loop goes on with the
        // next.
        if (auto registrar = engine.PluginRegistrarFor(plugin.name)) {
            plugin.register_with(*registrar);
        }
    }
}

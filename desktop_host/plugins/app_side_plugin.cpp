/*
 * Gives plug-ins without native code a do-nothing function for the registration table.
 */
#include "plugins/app_side_plugin.h"

void RegisterAppSidePlugin(const PluginRegistrar &) {}

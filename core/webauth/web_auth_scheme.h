#pragma once

/// Makes the app's callback scheme ("vantelia") known to the web engine and prepares the engine
/// for Qt Quick. Call once, before the application object exists; later calls do nothing.
void registerWebAuthScheme();

#pragma once

#if defined(_WIN32)
#define VANTELIA_APP_EXPORT __declspec(dllexport)
#else
#define VANTELIA_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
/// The app's entry (the Linux runner's): runs the application until it quits and returns its
/// exit code. When the app already runs for this user, it hands that instance the first
/// `vantelia:` address among the arguments (or asks it to come to the front) and returns 0.
VANTELIA_APP_EXPORT int vantelia_app_main(int argc, char **argv);
}

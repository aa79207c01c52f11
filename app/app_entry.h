#pragma once

#if defined(_WIN32)
#define VANTELIA_APP_EXPORT __declspec(dllexport)
#else
#define VANTELIA_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
/// The app's entry: runs the application until it quits and returns its exit code.
/// The arguments are accepted but not used.
VANTELIA_APP_EXPORT int vantelia_app_main(int argc, char **argv);
}

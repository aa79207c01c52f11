/*
 * The C interface between the Windows host and the UI engine inside the app
 * library (data\app.so). The library exports one function,
 * vantelia_engine_interface, which hands out a table of the engine's
 * operations; the host looks it up by name and checks the version and size
 * before it uses any entry.
 *
 * Plain C on purpose: the host is built with another compiler and C runtime
 * than the app, so only C types, opaque handles and function pointers cross.
 * Texts are UTF-8. Native handles (windows) travel as void*. Every call is
 * made on the thread that created the view controller.
 */
#ifndef VANTELIA_ENGINE_ABI_H
#define VANTELIA_ENGINE_ABI_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define VANTELIA_ENGINE_EXPORT __declspec(dllexport)
#else
#define VANTELIA_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever an entry changes meaning; appending entries keeps it. */
#define VANTELIA_ENGINE_ABI_VERSION 1u

/* The name under which the library exports vantelia_engine_interface. */
#define VANTELIA_ENGINE_INTERFACE_SYMBOL "vantelia_engine_interface"

typedef struct VanteliaViewController VanteliaViewController;
typedef struct VanteliaEngine VanteliaEngine;
typedef struct VanteliaView VanteliaView;
typedef struct VanteliaPluginRegistrar VanteliaPluginRegistrar;

/* What the engine runs. Paths are absolute; the host resolves them. */
typedef struct VanteliaEngineProject
{
    size_t struct_size; /* sizeof(VanteliaEngineProject) of the caller */
    const char *assets_path;
    const char *icu_data_path;
    const char *aot_library_path;
    const char *entrypoint; /* NULL: the app's default entry */
    int32_t entrypoint_argc;
    const char *const *entrypoint_argv; /* program name not included */
} VanteliaEngineProject;

/* Runs once, on the UI thread, after the frame it was registered for. */
typedef void (*VanteliaNextFrameCallback)(void *user_data);

/*
 * A plug-in's native half: gets a method name and its message bytes from the
 * app side and returns non-zero when it handled them.
 */
typedef int32_t (*VanteliaChannelHandler)(void *user_data, const char *method, const uint8_t *message,
                                          size_t message_size);

typedef struct VanteliaEngineInterface
{
    uint32_t abi_version;
    size_t struct_size;

    /*
     * Creates and starts an engine and its view of width x height physical
     * pixels. Returns NULL, or a controller whose engine or view may be missing
     * when start-up failed; such a controller must still be released.
     */
    VanteliaViewController *(*view_controller_create)(int32_t width, int32_t height,
                                                      const VanteliaEngineProject *project);
    /* Shuts the view and the engine down. NULL is ignored. */
    void (*view_controller_release)(VanteliaViewController *controller);
    VanteliaEngine *(*view_controller_engine)(VanteliaViewController *controller);
    VanteliaView *(*view_controller_view)(VanteliaViewController *controller);
    void (*view_controller_force_redraw)(VanteliaViewController *controller);
    /*
     * Offers a message of the top-level window. Returns non-zero and stores
     * the message result in *result when the engine answered it.
     */
    int32_t (*view_controller_handle_top_level_message)(VanteliaViewController *controller, void *window,
                                                        uint32_t message, uintptr_t wparam, intptr_t lparam,
                                                        intptr_t *result);

    /* The view's native window: a child window the host re-parents. */
    void *(*view_native_window)(VanteliaView *view);

    /* Replaces any callback not yet run. */
    void (*engine_set_next_frame_callback)(VanteliaEngine *engine, VanteliaNextFrameCallback callback,
                                           void *user_data);
    void (*engine_reload_system_fonts)(VanteliaEngine *engine);
    /* The same name always gives the same registrar; NULL for a NULL name. */
    VanteliaPluginRegistrar *(*engine_plugin_registrar)(VanteliaEngine *engine, const char *plugin_name);

    void *(*plugin_registrar_view_native_window)(VanteliaPluginRegistrar *registrar);
    void (*plugin_registrar_set_channel_handler)(VanteliaPluginRegistrar *registrar,
                                                 VanteliaChannelHandler handler, void *user_data);

    /* Re-binds the library's standard streams after a console was attached. */
    void (*resync_output_streams)(void);

    /*
     * The app's end: it writes what it still keeps in memory and ends its own
     * threads, which the system would otherwise stop unfinished once the
     * program returns. Called once, on the UI thread, after every view
     * controller was released; no other entry is called after it.
     */
    void (*app_shut_down)(void);
} VanteliaEngineInterface;

typedef const VanteliaEngineInterface *(*VanteliaEngineInterfaceFunction)(void);

VANTELIA_ENGINE_EXPORT const VanteliaEngineInterface *vantelia_engine_interface(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VANTELIA_ENGINE_ABI_H */

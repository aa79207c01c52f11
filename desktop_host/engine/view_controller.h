#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_project.h"
#include "engine/vantelia_engine_abi.h"

/// A plug-in's handle on the engine: its view and its channel.
class PluginRegistrar
{
public:
    PluginRegistrar(const VanteliaEngineInterface *api, VanteliaPluginRegistrar *registrar)
        : m_api(api), m_registrar(registrar)
    {}

    /// The engine's view window (a child of the top-level window once
    /// attached).
    [[nodiscard]] HWND ViewWindow() const;
    /// Installs the plug-in's native half; `user_data` must outlive the engine.
    void SetChannelHandler(VanteliaChannelHandler handler, void *user_data) const;

private:
    const VanteliaEngineInterface *m_api;
    VanteliaPluginRegistrar *m_registrar;
};

/// The running engine of a view controller.
class Engine
{
public:
    Engine(const VanteliaEngineInterface *api, VanteliaEngine *engine) : m_api(api), m_engine(engine) {}
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    /// Runs `callback` once, after the next frame has been rendered.
    void SetNextFrameCallback(std::function<void()> callback);
    void ReloadSystemFonts();
    /// The registrar under a plug-in's name; none when the engine refuses it.
    [[nodiscard]] std::optional<PluginRegistrar> PluginRegistrarFor(const char *plugin_name);

private:
    static void RunNextFrame(void *user_data);

    const VanteliaEngineInterface *m_api;
    VanteliaEngine *m_engine;
    std::function<void()> m_nextFrame;
};

/// The engine's view.
class EngineView
{
public:
    EngineView(const VanteliaEngineInterface *api, VanteliaView *view) : m_api(api), m_view(view) {}

    [[nodiscard]] HWND NativeWindow() const;

private:
    const VanteliaEngineInterface *m_api;
    VanteliaView *m_view;
};

/// Owns an engine and its view; destroying it shuts both down.
class ViewController
{
public:
    /// Loads the project's app library and starts an engine with a view of
    /// width x height physical pixels. When anything fails the controller has
    /// no engine or no view.
    ViewController(int width, int height, const EngineProject &project);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    [[nodiscard]] Engine *engine() { return m_engine ? &*m_engine : nullptr; }
    [[nodiscard]] EngineView *view() { return m_view ? &*m_view : nullptr; }

    void ForceRedraw();
    /// The engine's answer to a top-level window message, or none when it
    /// leaves the message to the host.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    const VanteliaEngineInterface *m_api = nullptr;
    VanteliaViewController *m_controller = nullptr;
    std::optional<Engine> m_engine;
    std::optional<EngineView> m_view;
};

#pragma once

#include <string>
#include <vector>

/// What the engine is started on. The paths are relative to the program's
/// folder; the engine embedding resolves them.
struct EngineProject
{
    std::wstring assets_path;
    std::wstring icu_data_path;
    std::wstring aot_library_path;
    /// UTF-8 texts for the app's entry, in order.
    std::vector<std::string> entrypoint_arguments;
};

/// The project of the app kept in `folder` ("data" for the shipped program).
EngineProject EngineProjectFor(const std::wstring &folder, std::vector<std::string> arguments);

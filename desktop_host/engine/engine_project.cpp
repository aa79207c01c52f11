/*
 * Joins fixed names onto the folder as given, without checking that anything exists there: "data"
 * gives data\app_assets, data\icudtl.dat and data\app.so, still relative paths.
 */
#include "engine/engine_project.h"

#include <utility>

namespace {

// The engine's asset folder inside the project folder.
constexpr wchar_t kAssetFolderName[] = L"app_assets";

} // namespace

EngineProject EngineProjectFor(const std::wstring &folder, std::vector<std::string> arguments)
{
    EngineProject project;
    project.assets_path = folder + L"\\" + kAssetFolderName;
    project.icu_data_path = folder + L"\\icudtl.dat";
    project.aot_library_path = folder + L"\\app.so";
    project.entrypoint_arguments = std::move(arguments);
    return project;
}

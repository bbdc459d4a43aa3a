// Running the loaded plug-ins that a file's configuration names on that analysed file, and
// keeping count of their consecutive failures.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "server/plugins/bridge/plugin_diagnostic.hpp"
#include "server/plugins/loaded_plugin.hpp"
#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins {

using PluginDiagnostic = bridge::PluginDiagnostic;

// The reports of every plug-in that ran and succeeded, plug-in after plug-in in list order. A
// plug-in runs when it is enabled and its path equals (as a path) an entry of `plugin_paths`,
// at most once. A failed run reports nothing and is logged; five in a row, or one crash,
// disable the plug-in. `path_to_uri` serves the objects that name other files.
std::vector<PluginDiagnostic> run_loaded_plugins(const std::vector<LoadedPlugin>& loaded,
                                                 const engine::analysis::FileAnalysis& analysis,
                                                 const std::string& uri, const std::string& file_name,
                                                 const std::vector<std::filesystem::path>& plugin_paths,
                                                 query::PathToUri path_to_uri);

}  // namespace orvane::server::plugins

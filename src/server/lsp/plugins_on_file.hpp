// The user's plug-ins on one analysed file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/config/config_set.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "server/lsp/seams/plugin_host.hpp"

namespace orvane::server::lsp {

// Runs the loaded plug-ins that the file's root names on the file; none without a host or a
// loaded list. `uri` is the document's URI text, `path` its file path (may be empty).
std::vector<PluginDiagnostic> run_plugins_on_file(const AnalysisPlugins& plugins,
                                                  const engine::config::ConfigSet& config,
                                                  const engine::analysis::FileAnalysis& analysis,
                                                  const std::string& text, const std::string& uri,
                                                  const std::filesystem::path& path);

// The path's last component as text (invalid UTF-8 replaced); empty when it has none.
std::string plugin_file_name(const std::filesystem::path& path);

}  // namespace orvane::server::lsp

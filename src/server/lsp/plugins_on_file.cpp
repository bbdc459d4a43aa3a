// Plug-ins on one file: the file's plug-in list, its URI and file name, then the host's run.
#include "server/lsp/plugins_on_file.hpp"

#include "engine/config/path_key.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {

// Gathers what the plug-in host needs for one file and runs the loaded plug-ins on it.
// run_plugins_on_file takes the plug-in list for the path from the configuration and passes it on
// with the analysis, text, URI and the repaired file name.
std::string plugin_file_name(const std::filesystem::path& path) {
  return syntax::repair_utf8(std::string(engine::config::path_final_component(path.native())));
}

std::vector<PluginDiagnostic> run_plugins_on_file(const AnalysisPlugins& plugins,
                                                  const engine::config::ConfigSet& config,
                                                  const engine::analysis::FileAnalysis& analysis,
                                                  const std::string& text, const std::string& uri,
                                                  const std::filesystem::path& path) {
  const auto plugin_paths = config.plugins_for(path);
  // Both pointers are dereferenced below, so a missing one means no diagnostics.
  if (plugins.host == nullptr || plugins.loaded == nullptr) return {};
  return plugins.host->run_loaded_plugins(*plugins.loaded, analysis, text, uri, plugin_file_name(path),
                                          plugin_paths);
}

}  // namespace orvane::server::lsp

// User plug-ins named by the configuration, loaded once at start-up and run on analysed files.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/config/config_set.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "server/plugins/loaded_plugin.hpp"

namespace orvane::server::lsp {

using LoadedPlugin = plugins::LoadedPlugin;

class PluginHost {
 public:
  virtual ~PluginHost() = default;
  // `log`: each load and each failure to load is logged. Only files inside a root of
  // `configs` are read.
  virtual std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>& paths,
                                                 const engine::config::ConfigSet& configs, bool log) const = 0;
  // Runs every plug-in of `loaded` whose path is in `plugin_paths` and that is still enabled;
  // their reports in list order. A failing plug-in contributes nothing.
  virtual std::vector<PluginDiagnostic> run_loaded_plugins(const std::vector<LoadedPlugin>& loaded,
                                                           const engine::analysis::FileAnalysis& analysis,
                                                           const std::string& text, const std::string& uri,
                                                           const std::string& file_name,
                                                           const std::vector<std::filesystem::path>& plugin_paths) const = 0;
};

// What one analysis needs of the loaded plug-ins. Plug-ins run only on the main loop, so
// analyses elsewhere carry the codes and leave `host` and `loaded` unset.
struct AnalysisPlugins {
  // Codes that annotations may name besides the built-in ones.
  std::vector<std::string> codes;
  const PluginHost* host = nullptr;
  const std::vector<LoadedPlugin>* loaded = nullptr;
};

// The codes of the loaded plug-ins in list order; none loaded: empty.
std::vector<std::string> loaded_plugin_codes(const std::optional<std::vector<LoadedPlugin>>& loaded);

// Loads nothing and runs nothing.
std::shared_ptr<const PluginHost> make_inert_plugin_host();

// Each plug-in in its own sandbox; runs on the calling thread.
std::shared_ptr<const PluginHost> make_sandbox_plugin_host();

}  // namespace orvane::server::lsp

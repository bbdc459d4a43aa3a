// User plug-ins named by the configuration, loaded once at start-up and run on analysed files.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "server/lsp/protocol_diagnostics.hpp"

namespace orvane::server::lsp {

struct LoadedPlugin {
  std::filesystem::path path;
  // The diagnostic code the plug-in reports under.
  std::string code;
};

class PluginHost {
 public:
  virtual ~PluginHost() = default;
  // `log`: each plug-in that fails to load is logged.
  virtual std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>& paths,
                                                 bool log) const = 0;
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

// Loads nothing: no plug-in runtime exists yet.
std::shared_ptr<const PluginHost> make_inert_plugin_host();

}  // namespace orvane::server::lsp

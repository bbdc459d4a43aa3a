// The plug-in host of a running server: each configured file in its own sandbox.
#include "server/lsp/seams/plugin_host.hpp"
#include "server/lsp/uri.hpp"
#include "server/plugins/load_plugins.hpp"
#include "server/plugins/run_loaded_plugins.hpp"

namespace orvane::server::lsp {
namespace {

class SandboxPluginHost final : public PluginHost {
 public:
  std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>& paths,
                                         const engine::config::ConfigSet& configs, bool log) const override {
    return plugins::load_plugins(paths, configs, log);
  }
  // The runs read the analysis, not the text.
  std::vector<PluginDiagnostic> run_loaded_plugins(const std::vector<LoadedPlugin>& loaded,
                                                   const engine::analysis::FileAnalysis& analysis, const std::string&,
                                                   const std::string& uri, const std::string& file_name,
                                                   const std::vector<std::filesystem::path>& plugin_paths) const override {
    return plugins::run_loaded_plugins(loaded, analysis, uri, file_name, plugin_paths, path_to_file_uri);
  }
};

}  // namespace

std::shared_ptr<const PluginHost> make_sandbox_plugin_host() { return std::make_shared<SandboxPluginHost>(); }

}  // namespace orvane::server::lsp

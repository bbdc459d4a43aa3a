// The least plug-in host: no plug-ins.
#include "server/lsp/seams/plugin_host.hpp"

namespace orvane::server::lsp {
namespace {

// Stands in for a plug-in host by answering both calls with empty lists and ignoring the
// arguments, so code that loads and runs plug-ins goes through its usual steps and gets no
// reports.
class InertPluginHost final : public PluginHost {
 public:
  std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>&, const engine::config::ConfigSet&,
                                         bool) const override {
    return {};
  }
  std::vector<PluginDiagnostic> run_loaded_plugins(const std::vector<LoadedPlugin>&,
                                                   const engine::analysis::FileAnalysis&, const std::string&,
                                                   const std::string&, const std::string&,
                                                   const std::vector<std::filesystem::path>&) const override {
    return {};
  }
};

}  // namespace

std::shared_ptr<const PluginHost> make_inert_plugin_host() { return std::make_shared<InertPluginHost>(); }

// Keeps the order of the loaded plug-ins and any repeated codes. Plug-ins not loaded yet and an
// empty loaded list give the same empty result.
std::vector<std::string> loaded_plugin_codes(const std::optional<std::vector<LoadedPlugin>>& loaded) {
  std::vector<std::string> out;
  if (!loaded) return out;
  out.reserve(loaded->size());
  for (const auto& plugin : *loaded) out.push_back(plugin.code);
  return out;
}

}  // namespace orvane::server::lsp

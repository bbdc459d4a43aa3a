// The least stub provider and plug-in host: an empty stub store and no plug-ins.
#include "server/lsp/seams/plugin_host.hpp"
#include "server/lsp/seams/stub_provider.hpp"

namespace orvane::server::lsp {
namespace {

class EmptyStubProvider final : public StubProvider {
 public:
  StubsResult<LoadedStubs> load_stubs() const override { return empty_loaded_stubs(); }
  void materialize_stub_files() const override {}
};

class InertPluginHost final : public PluginHost {
 public:
  std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>&, bool) const override {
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

std::shared_ptr<const StubProvider> make_empty_stub_provider() { return std::make_shared<EmptyStubProvider>(); }
std::shared_ptr<const PluginHost> make_inert_plugin_host() { return std::make_shared<InertPluginHost>(); }

std::vector<std::string> loaded_plugin_codes(const std::optional<std::vector<LoadedPlugin>>& loaded) {
  std::vector<std::string> out;
  if (!loaded) return out;
  out.reserve(loaded->size());
  for (const auto& plugin : *loaded) out.push_back(plugin.code);
  return out;
}

}  // namespace orvane::server::lsp

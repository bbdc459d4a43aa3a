// The least stub provider and plug-in host: an empty stub store and no plug-ins.
#include "server/lsp/seams/plugin_host.hpp"
#include "server/lsp/seams/stub_provider.hpp"

namespace orvane::server::lsp {
namespace {

class EmptyStubProvider final : public StubProvider {
 public:
  std::shared_ptr<const PreResolvedGlobals> load_stubs() const override { return empty_store(); }
  void materialize_stub_files() const override {}
};

class InertPluginHost final : public PluginHost {
 public:
  std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>&, bool) const override {
    return {};
  }
};

}  // namespace

std::shared_ptr<const StubProvider> make_empty_stub_provider() { return std::make_shared<EmptyStubProvider>(); }
std::shared_ptr<const PluginHost> make_inert_plugin_host() { return std::make_shared<InertPluginHost>(); }

}  // namespace orvane::server::lsp

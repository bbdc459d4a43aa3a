// The least stub provider: an empty stub store and no stub files.
#include "workspace/stubs/stub_provider.hpp"

namespace orvane::workspace {
namespace {

class EmptyStubProvider final : public StubProvider {
 public:
  StubsResult<LoadedStubs> load_stubs() const override { return empty_loaded_stubs(); }
  void materialize_stub_files() const override {}
};

}  // namespace

std::shared_ptr<const StubProvider> make_empty_stub_provider() { return std::make_shared<EmptyStubProvider>(); }

}  // namespace orvane::workspace

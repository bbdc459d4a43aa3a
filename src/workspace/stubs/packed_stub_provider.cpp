// The stub provider over the packed blobs of a `stubs` folder.
#include <optional>
#include <utility>

#include "engine/pre_globals/blob/stub_files_on_disk.hpp"
#include "workspace/stubs/stub_provider.hpp"

namespace orvane::workspace {
namespace {

namespace blob = engine::pre_globals::blob;

class PackedStubProvider final : public StubProvider {
 public:
  explicit PackedStubProvider(std::optional<std::filesystem::path> stubs_dir) : stubs_dir_(std::move(stubs_dir)) {}

  StubsResult<LoadedStubs> load_stubs() const override {
    return blob::load_stubs_or_empty(stubs_dir_ ? stubs_dir_ : blob::find_stubs_dir());
  }

  // The stub file texts come from the executable's own folder, so a provider on another
  // folder writes none of them.
  void materialize_stub_files() const override {
    if (!stubs_dir_) blob::materialize_stub_files();
  }

 private:
  std::optional<std::filesystem::path> stubs_dir_;
};

}  // namespace

std::shared_ptr<const StubProvider> make_packed_stub_provider() {
  return std::make_shared<PackedStubProvider>(std::nullopt);
}

std::shared_ptr<const StubProvider> make_packed_stub_provider(std::filesystem::path stubs_dir) {
  return std::make_shared<PackedStubProvider>(std::move(stubs_dir));
}

LoadedStubs empty_loaded_stubs() { return LoadedStubs{{}, workspace::empty_store()}; }

}  // namespace orvane::workspace

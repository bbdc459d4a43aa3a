// The game API's packed stubs of the build and a generated add-on with cross-file use, for the
// benchmarks that run `check` and the server on a whole add-on against the real stubs.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "engine/pre_globals/blob/stub_loader.hpp"
#include "support/addon_folder.hpp"

namespace orvane::bench {

// The folder the build packs the annotation set's blobs into (empty when the target was not
// set up for them).
inline std::filesystem::path packed_stubs_dir() {
#ifdef ORVANE_PACKED_STUBS_DIR
  return ORVANE_PACKED_STUBS_DIR;
#else
  return {};
#endif
}

// Why the packed stubs cannot be used, or nothing when the main blob is there.
inline std::optional<std::string> packed_stubs_missing() {
  const std::filesystem::path dir = packed_stubs_dir();
  std::error_code ec;
  if (!dir.empty() && std::filesystem::is_regular_file(dir / "precomputed.bin.zst", ec)) return std::nullopt;
  return "no precomputed.bin.zst in '" + dir.string() +
         "': the build packs it from the shared annotation set at ../shared/data/annotations/, which must be "
         "present beside the project root";
}

// The packed stubs loaded as the server and `check` load them; null with `error` set when they
// are missing or unusable.
inline std::shared_ptr<const engine::pre_globals::blob::LoadedStubs> load_packed_stubs(std::string& error) {
  if (auto missing = packed_stubs_missing()) {
    error = *missing;
    return nullptr;
  }
  auto loaded = engine::pre_globals::blob::load_stubs_or_empty(packed_stubs_dir());
  if (!loaded.ok()) {
    error = loaded.error().text();
    return nullptr;
  }
  return std::make_shared<const engine::pre_globals::blob::LoadedStubs>(std::move(loaded).value());
}

// The module count of the whole-add-on benchmarks: ORVANE_BENCH_ADDON_FILES, else 200.
inline std::size_t addon_module_count() { return module_count_from_env("ORVANE_BENCH_ADDON_FILES", 200); }

// A generated add-on with cross-file use below the temporary folder, removed with the object.
struct CrossFileAddon {
  std::filesystem::path root;
  AddonFolder folder;

  explicit CrossFileAddon(const std::string& tag, std::size_t modules = addon_module_count()) {
    root = std::filesystem::temp_directory_path() / ("orvane_bench_" + tag + "_" + std::to_string(::getpid()));
    AddonFolderShape shape;
    shape.modules = modules;
    shape.cross_file = true;
    folder = write_addon_folder(root, shape);
  }
  CrossFileAddon(const CrossFileAddon&) = delete;
  CrossFileAddon& operator=(const CrossFileAddon&) = delete;
  ~CrossFileAddon() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

}  // namespace orvane::bench

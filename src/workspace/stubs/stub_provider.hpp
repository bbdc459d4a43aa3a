// The game-API stub store as start-up loads it, and the stub files written for the editor.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/pre_globals/blob/stub_loader.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::workspace {

using engine::pre_globals::blob::LoadedStubs;
using engine::pre_globals::blob::StubsResult;

class StubProvider {
 public:
  virtual ~StubProvider() = default;
  // Runs on its own thread while the workspace files are collected. An unusable blob comes
  // back as the error: ending the process is start-up's call, on its own thread.
  virtual StubsResult<LoadedStubs> load_stubs() const = 0;
  // Runs on a detached thread that nobody waits for.
  virtual void materialize_stub_files() const = 0;
};

// No stubs: an empty store and nothing written.
std::shared_ptr<const StubProvider> make_empty_stub_provider();

// The blobs of the `stubs` folder beside the executable (or its folder's parent); none there
// gives a warning and the empty store. Writes the stub files for the editor when asked to.
std::shared_ptr<const StubProvider> make_packed_stub_provider();
// The blobs of `stubs_dir` instead; the stub files for the editor are left alone.
std::shared_ptr<const StubProvider> make_packed_stub_provider(std::filesystem::path stubs_dir);

// The bundle of an empty store.
LoadedStubs empty_loaded_stubs();

}  // namespace orvane::workspace

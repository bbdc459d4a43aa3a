// The game-API stub store as start-up loads it, and the stub files written for the editor.
#pragma once

#include <memory>

#include "server/lsp/seams/pre_resolved_globals.hpp"

namespace orvane::server::lsp {

class StubProvider {
 public:
  virtual ~StubProvider() = default;
  // Runs on its own thread while the workspace files are collected.
  virtual std::shared_ptr<const PreResolvedGlobals> load_stubs() const = 0;
  // Runs on a detached thread that nobody waits for.
  virtual void materialize_stub_files() const = 0;
};

// No stubs yet: an empty store and nothing written.
std::shared_ptr<const StubProvider> make_empty_stub_provider();

}  // namespace orvane::server::lsp

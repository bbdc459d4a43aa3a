// One scan-and-build pass of a stub regeneration: the listed stub files scanned for
// their declarations, the scanned globals tidied for the store, and the stub store built.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "stub_gen/classic/flavor_map.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/stub_timing.hpp"

namespace orvane::stub_gen {

struct StubPass {
  // What the store was built from: globals without the records the store does not take,
  // class and alias declarations in scan order.
  std::vector<engine::annotations::ExternalGlobal> globals;
  std::vector<engine::annotations::ClassDeclaration> classes;
  std::vector<engine::annotations::AliasDeclaration> aliases;
  engine::analysis::model::PreResolvedGlobals store;
};

// Scans `stub_files` (globals of `override_paths` marked as overrides), records each
// unreadable file in `source_failures` once, applies the stub type aliases and the
// flavor bits of `flavor_map` (an empty map changes nothing), prunes the globals, gives
// every event type a string alias, builds the store and registers the events. `pass`
// numbers the progress and timing lines. A file that cannot be read never stops the
// pass; the caller judges `source_failures`.
StubPass scan_and_build_stub_pass(const std::vector<std::filesystem::path>& stub_files, const PathSet& override_paths,
                                  const FlavorMap& flavor_map, int pass, std::vector<std::string>& source_failures,
                                  StubTimer& timer);

}  // namespace orvane::stub_gen

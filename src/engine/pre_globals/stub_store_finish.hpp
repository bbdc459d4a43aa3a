// The stub build's own steps around the shared passes: the anchored name paths and the
// global-creating argument positions read off the scanned globals, the finishing maps, the
// assembly of the store and its freezing into shared bases.
#pragma once

#include <span>

#include "engine/annotations/global_lists.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

// The name paths of the anchored globals: a global function's name, a member function's
// name followed by its path.
annotations::NamePathSet anchored_name_paths(const annotations::GlobalLists& globals);

// Global name to the 1-based argument position that names the global a call creates; a later
// global of the same name wins.
model::StringMap<std::uint64_t> creates_global_arg_positions(const annotations::GlobalLists& globals);

// The finished store from the builder: `symbol_name_ids` keyed by symbol, the FrameXML globals
// moved out of `scope0_symbols`, the by-file maps, the event maps empty and
// `stub_symbols_end` 0; the build tables are dropped with the builder.
model::PreResolvedGlobals assemble_stub_store(StubStoreBuilder&& builder,
                                              const annotations::GlobalLists& globals,
                                              annotations::NamePathSet anchored_paths);

// Every vector and shared map whose base is empty takes its own part as its shared base.
void freeze_stub_store(model::PreResolvedGlobals& store);

}  // namespace orvane::engine::pre_globals

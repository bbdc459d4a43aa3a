// Moving the layer's positions of a file's function records after an edit that changed the length
// of the text before them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::workspace {

// One moved record's ids in the layer: its name's symbol and the function it holds.
struct MovedFunction {
  SymbolIndex symbol;
  FunctionIndex function;
};

// The ids of the records `before` of a file in `layer` (the layer before the edit), or none
// when the layer cannot be shown to hold nothing else of the file at or after `moved_from` (the
// old end of the edited declaration, or the first moved record's start). The records are plain
// global functions, each its name's only workspace declaration, whose locations and site the
// layer holds as the records make them.
std::optional<std::vector<MovedFunction>> plan_function_moves(const model::PreResolvedGlobals& layer,
                                                              const model::PreResolvedGlobals& stub_store,
                                                              const std::string& path, syntax::TextSize moved_from,
                                                              std::span<const annotations::ExternalGlobal> before);

// The planned records' locations and sites set from `after` (the moved records, in the plan's
// order) in a copy of the layer; false leaves the copy partly moved, to be dropped.
bool apply_function_moves(model::PreResolvedGlobals& layer, const std::vector<MovedFunction>& moves,
                          std::span<const annotations::ExternalGlobal> after);

// The nonzero delta by which `after` is `before` moved: the four declaration offsets differ by
// it and nothing else differs; none otherwise, or when the record carries a position those four
// do not cover.
std::optional<std::int64_t> record_move_delta(const annotations::ExternalGlobal& before,
                                              const annotations::ExternalGlobal& after);

// `previous` with only the records `before` of a file moved to `after` (an edit that changed no
// declaration but the length of the text before them): planned on `previous`, then a copy of it
// moved; none when the plan fails.
std::optional<model::PreResolvedGlobals> move_workspace_functions(const model::PreResolvedGlobals& stub_store,
                                                                  const model::PreResolvedGlobals& previous,
                                                                  const std::string& path, syntax::TextSize moved_from,
                                                                  std::span<const annotations::ExternalGlobal> before,
                                                                  std::span<const annotations::ExternalGlobal> after);

}  // namespace orvane::engine::pre_globals::workspace

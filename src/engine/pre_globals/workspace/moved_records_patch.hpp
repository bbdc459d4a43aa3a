// Moving the layer's positions of a file's later function records after an edit that changed the
// length of an earlier declaration in the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::workspace {

// `layer` (a patched copy that still holds the old positions of `before`) with each record of
// `before` moved to its `after` counterpart, every position `delta` bytes on; false when the
// layer cannot be shown to hold nothing else of the file at or after `moved_from` (the old end
// of the edited declaration), in which case `layer` is left partly moved and must be dropped.
// The records are plain global functions, each its name's only workspace declaration, equal
// to their counterparts but for the four declaration offsets.
// The nonzero delta by which `after` is `before` moved: the four declaration offsets differ by
// it and nothing else differs; none otherwise, or when the record carries a position those four
// do not cover.
std::optional<std::int64_t> record_move_delta(const annotations::ExternalGlobal& before,
                                              const annotations::ExternalGlobal& after);

// `previous` with only the records `before` of a file moved to `after` (an edit that changed no
// declaration but the length of the text before them): a copy moved as `move_later_functions`
// does, or none when that fails.
std::optional<model::PreResolvedGlobals> move_workspace_functions(const model::PreResolvedGlobals& stub_store,
                                                                  const model::PreResolvedGlobals& previous,
                                                                  const std::string& path, syntax::TextSize moved_from,
                                                                  std::span<const annotations::ExternalGlobal> before,
                                                                  std::span<const annotations::ExternalGlobal> after);

bool move_later_functions(model::PreResolvedGlobals& layer, const model::PreResolvedGlobals& stub_store,
                          const std::string& path, syntax::TextSize moved_from,
                          std::span<const annotations::ExternalGlobal> before,
                          std::span<const annotations::ExternalGlobal> after);

}  // namespace orvane::engine::pre_globals::workspace

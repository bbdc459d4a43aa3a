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
// The delta by which each record of `after` is its `before` counterpart moved: the four
// declaration offsets differ by one nonzero delta and nothing else differs; none otherwise, or
// when the lists differ in length or a record carries a position those four do not cover.
std::optional<std::int64_t> uniform_record_delta(std::span<const annotations::ExternalGlobal> before,
                                                 std::span<const annotations::ExternalGlobal> after);

bool move_later_functions(model::PreResolvedGlobals& layer, const model::PreResolvedGlobals& stub_store,
                          const std::string& path, syntax::TextSize moved_from,
                          std::span<const annotations::ExternalGlobal> before,
                          std::span<const annotations::ExternalGlobal> after);

}  // namespace orvane::engine::pre_globals::workspace

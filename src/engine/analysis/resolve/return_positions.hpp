// Return positions of calls whose function offers alternative return lists: folding
// one list into another, merging the lists of several overloads at one position, and
// filling a position from a function's named returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

using ReturnLists = std::vector<std::vector<core::ValueType>>;
// A function's named returns: return position to the projection naming it.
using NamedReturns = std::unordered_map<std::uint64_t, ProjectionKind, core::IdHash>;

// Folds list `absorbed` into list `absorbing` when they differ only where the absorbing
// list allows nil and the other gives the plain type; the absorbed list is removed
// (later lists move down). Both indexes must be within `lists`.
bool absorb_return_list(ReturnLists& lists, std::size_t absorbing, std::size_t absorbed);

// The type at `position` of the candidates' return lists once they are padded to one
// width and folded into each other; none when a return is `Any` or nothing folds.
std::optional<core::ValueType> merged_return_slot_type(std::span<const core::ResolvedOverload* const> candidates,
                                                       std::uint64_t position);

// The declared return of the function that `names` binds to the named return nearest
// at or below `position`; none when nothing applies.
std::optional<core::ValueType> named_return_type(const AnalysisData& data, const NamedReturns& positions,
                                                 std::uint64_t position, const BindingMap* names);

}  // namespace orvane::engine::analysis::resolve

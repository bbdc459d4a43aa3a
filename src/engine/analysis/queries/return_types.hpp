// The return types of a function: by return-slot index, by overload position, and the
// list that documentation, deferred resolution and type resolution read.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// For each distinct return index of the slots, ascending, that slot's type (call
// resolution's inferred_return_type); indexes no slot carries are not padded.
std::vector<std::optional<core::ValueType>> return_types_by_index(const AnalysisData& data,
                                                                  std::span<const model::SymbolIndex> rets);

// For each position up to the longest overload, the union of the overloads' returns
// there (past its end an overload gives its vararg tail, else nil).
std::vector<core::ValueType> return_types_by_position(std::span<const core::ResolvedOverload> overloads);

// The return-only overloads' returns by position when it has any; else the slots' types
// by index (an untyped index is `any`), nil added to each when the function may end
// without a return.
std::vector<core::ValueType> function_return_types(const AnalysisData& data, const model::Function& function);

}  // namespace orvane::engine::analysis::queries

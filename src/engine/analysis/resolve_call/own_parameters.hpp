// A function's own parameter list as calls see it: the stored type at a position
// (a repeated parameter symbol reads its later version) and the self test.
#pragma once

#include <cstdint>
#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::resolve_call {

// The resolved type of the parameter at `position` of the function's `args`: version j
// of its symbol, j counting the earlier positions that hold the same symbol. None past
// the list, for a missing version or one without a type.
std::optional<core::ValueType> own_param_type(const AnalysisData& data, FunctionIndex function,
                                              std::uint64_t position);

// The callee's function when `type`, under its wrappers, names one.
std::optional<FunctionIndex> function_of_type(const core::ValueType& type);

}  // namespace orvane::engine::analysis::resolve_call

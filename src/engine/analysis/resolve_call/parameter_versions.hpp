// The version of a parameter symbol that belongs to one parameter position: Lua lets a
// parameter name repeat, and each repetition is a further version of the same symbol.
#pragma once

#include <cstdint>
#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve_call {

// The version position of parameter `position` of the function (the count of earlier
// parameters with the same symbol); none past the parameter list.
std::optional<VersionKey> parameter_version(const AnalysisData& data, FunctionIndex function,
                                            std::uint64_t position);

// The stored type of that version; none when it is missing or not typed yet.
std::optional<core::ValueType> parameter_type(const AnalysisData& data, FunctionIndex function,
                                              std::uint64_t position);

}  // namespace orvane::engine::analysis::resolve_call

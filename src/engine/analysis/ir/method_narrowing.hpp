// Which argument a call of a method named N narrows when N does not resolve to a
// function: the store's index of narrowing names, then the file's own class tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::ir {

// The 1-based argument position every narrowing method named `name` of the class map
// agrees on; none when there is none or two disagree. The store's classes are answered
// by its name index (built once per store), so only the file's own class entries are
// looked at per call.
std::optional<std::uint64_t> method_narrowing_position(const AnalysisData& data, std::string_view name);

// The same answer from a walk over every visible class of the class map; kept to check
// the indexed form against.
std::optional<std::uint64_t> method_narrowing_position_by_scan(const AnalysisData& data, std::string_view name);

}  // namespace orvane::engine::analysis::ir

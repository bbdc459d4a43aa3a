// The index over a file's secret ranges and field-assignment records, and its lookups.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// Rebuilds `narrowing.secret_index`, its scope locator included, over the lists as they are now.
// The IR build makes it once, in the post-walk's function-scope pass; readers never fill it.
// The lookups below scan the entries appended after it, so no answer depends on whether or when
// it was built.
void build_secret_range_index(AnalysisData& data);

// Positions (ascending) of the secret ranges with start <= offset < end.
std::vector<std::uint32_t> secret_ranges_containing(const AnalysisData& data, TextSize offset);

// Positions (ascending) of the field-assignment records whose root symbol is `root`.
std::vector<std::uint32_t> field_assignments_of_root(const AnalysisData& data, SymbolIndex root);

}  // namespace orvane::engine::analysis

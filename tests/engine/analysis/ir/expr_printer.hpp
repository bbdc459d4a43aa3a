// Test helper: compact text of IR expressions, so lowering cases compare whole trees.
#pragma once

#include <cstddef>
#include <string>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::testing {

// One expression with its operands: Ref(x@0), Field(Truthy(Ref(t@0)).k), Call(Ref(f@0);Num 1)...
std::string show(const AnalysisData& data, ExprId id);

// Every entry appended from `from` on, one per line: "#3 Field(#2.y)".
std::string appended(const AnalysisData& data, std::size_t from = 0);

}  // namespace orvane::engine::analysis::testing

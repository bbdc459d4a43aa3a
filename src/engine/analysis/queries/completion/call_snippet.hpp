// The call snippet completion inserts for a function name: its parameters as placeholders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// `name(${1:a}, ${2:b})`: trailing optional parameters left out, `self` skipped in method
// form, "..." last for a vararg function. None when nothing would go between the parentheses.
std::optional<std::string> call_snippet(const AnalysisData& data, std::string_view name, FunctionIndex function,
                                        bool is_method);

}  // namespace orvane::engine::analysis::queries

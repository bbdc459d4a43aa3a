// Small navigation lookups shared by hover and the where-queries: the function an offset
// lies in.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::queries {

// The innermost of the file's own functions whose body scope holds the offset (followed
// outwards from the innermost scope there); none at file level.
std::optional<FunctionIndex> enclosing_function_at(const FileAnalysis& analysis, TextSize offset);

}  // namespace orvane::engine::analysis::queries

// One file table per static string value (`ns[KEY]` with KEY a constant), made on
// first request, so definitions through the same value share a table.
#pragma once

#include <optional>
#include <string>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// A string literal, or a symbol whose value is one (followed with a visited set).
std::optional<std::string> expr_static_string(const AnalysisData& data, ExprId expr);

// None without a static value; otherwise the table kept for that value, an empty
// file table appended the first time.
std::optional<TableIndex> table_for_static_value(AnalysisContext& ctx, ExprId expr);

}  // namespace orvane::engine::analysis::ir

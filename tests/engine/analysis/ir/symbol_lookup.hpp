// Test helper: symbols by their name text and the expression their newest version holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::testing {

// The last file symbol created under that name (locals of nested functions included).
SymbolIndex symbol_named(const AnalysisData& data, std::string_view name);

// The newest version's source as the expression printer shows it; "none" without one.
std::string newest_source(const AnalysisData& data, std::string_view name);

// The symbol a name denotes from the root scope.
SymbolIndex root_symbol(const AnalysisContext& ctx, std::string_view name);
// The newest version's source of that symbol as the printer shows it; "none" without one.
std::string newest_root_source(const AnalysisContext& ctx, std::string_view name);

}  // namespace orvane::engine::analysis::testing

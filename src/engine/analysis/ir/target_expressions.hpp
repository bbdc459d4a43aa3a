// Expression builders of the assignment handlers: the current value of a target
// path, and further values of a call that feeds several targets.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// `a` or `a.b.c` read at the scope (a SymbolRef of the visible version, then field
// reads without name ranges); none for other targets or a root that does not resolve.
std::optional<ExprId> lower_target_path(AnalysisContext& ctx, const syntax::SyntaxNode& node, ScopeIndex scope);

// A copy of a Call standing for result `index` (callee and arguments shared); none
// for anything but a Call.
std::optional<ExprId> call_with_result_index(AnalysisContext& ctx, ExprId expr, std::uint64_t index);

}  // namespace orvane::engine::analysis::ir

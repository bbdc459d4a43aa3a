// Lowering of binary operators. For `and` and `or` the right operand is lowered
// under what the left operand proves (true for `and`, false for `or`): narrowing
// versions, path facts and flavors are applied around it and taken back after it.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

ExprId lower_binary(AnalysisContext& ctx, syntax::SyntaxNode node, ScopeIndex scope);

}  // namespace orvane::engine::analysis::ir

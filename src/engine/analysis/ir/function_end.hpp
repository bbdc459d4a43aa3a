// The end of a function body: the implicit nil return, widened single-value
// returns, and return-only overloads inferred from differently shaped returns.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

void finish_function(AnalysisContext& ctx, FunctionIndex function, const syntax::SyntaxNode& body, ScopeIndex scope);

}  // namespace orvane::engine::analysis::ir

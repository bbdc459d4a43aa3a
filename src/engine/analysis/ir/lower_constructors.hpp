// Lowering of function literals (a Function record whose body the walk takes
// later) and table constructors (a TableInfo with its fields, items and entries).
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

ExprId lower_function_literal(AnalysisContext& ctx, syntax::SyntaxNode node, ScopeIndex scope);
ExprId lower_table_constructor(AnalysisContext& ctx, syntax::SyntaxNode node, ScopeIndex scope);

// The node whose doc comments describe a function literal: a table field, the
// assignment an `or`/`and` value stands in, a call statement taking it as its only
// function argument; otherwise the literal itself.
syntax::SyntaxNode function_literal_anchor(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::analysis::ir

// What the return checks share: a statement's value expressions, nil-admitting types and
// the display type of an expression.
#pragma once

#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// The expressions of a node's first ExpressionList or ArgumentList child, in source order;
// empty when it has none.
std::vector<syntax::AstExpr> statement_expressions(const syntax::SyntaxNode& node);

// `nil` itself, or a union with a `nil` member.
bool admits_nil(const core::ValueType& type);

// The display type of an expression, walked with a fresh visited set; none when untyped.
std::optional<core::ValueType> expr_display_type(const analysis::FileAnalysis& file, analysis::ExprId expr);

// The syntax node an analysis record names; none when absent or outside the tree.
std::optional<syntax::SyntaxNode> recorded_node(const syntax::SyntaxTree& tree,
                                                const std::optional<core::NodeId>& node);

// The function a callee's display type names directly (unions are not looked through).
std::optional<analysis::FunctionIndex> named_function(const std::optional<core::ValueType>& type);

}  // namespace orvane::engine::diagnostics

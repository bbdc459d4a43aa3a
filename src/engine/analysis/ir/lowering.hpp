// Expression lowering: one syntax expression becomes entries of the context's
// expression list (operands first, wrappers after) and the id that stands for its
// value. Lowering never fails on user input: what it cannot use lowers to
// Expr::Unknown. Recursive steps go through the stack check of lower_subexpression
// or of the call lowering, so nesting depth is bounded only by memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// What lower_subexpression gives: the id callers use, and the id before an `@as`
// cast (equal to `value` when none applied).
struct LoweredExpr {
  ExprId value;
  bool cast_applied = false;
  ExprId before_cast;
  friend bool operator==(const LoweredExpr&, const LoweredExpr&) = default;
};

// One expression in `scope`, without cast handling or a stack check of its own.
ExprId lower_expression(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);

// The step callers and recursive steps use: a stack check (a fresh segment when the
// stack runs low), lower_expression, then an `@as` cast written on the expression.
LoweredExpr lower_subexpression(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);

// A FunctionCall or MethodCall node as one Expr::Call entry standing for result
// `return_index`; `is_statement` marks a call whose results are discarded.
ExprId lower_call_expression(AnalysisContext& ctx, syntax::SyntaxNode call, ScopeIndex scope,
                             std::uint64_t return_index, bool is_statement);

// lower_subexpression's value alone, the id most callers use.
ExprId lower_value(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);

// lower_subexpression for the walk and narrowing, with the call entry of a call
// expression (the entry before a cast; none for other expressions).
struct NarrowedExpr {
  ExprId value;
  std::optional<ExprId> call;
  friend bool operator==(const NarrowedExpr&, const NarrowedExpr&) = default;
};
NarrowedExpr narrow_with_stack_growth(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);

// Whether a node of `tree` may carry an `@as` cast, from what the context knows without a
// search: true for a tree not searched yet as for one whose text holds the tag.
[[gnu::always_inline]] inline bool cast_may_apply(const AnalysisContext& ctx, const syntax::SyntaxTree& tree) {
  return ctx.cast_scan_tree.get() != &tree || ctx.cast_scan_found;
}

// The `@as` cast written after `node` (annotations::as_cast_comment_type), answered
// at once for a node of the context's tree when its text holds no `@as` at all.
std::optional<annotations::AnnotationType> inline_cast_of(AnalysisContext& ctx, const syntax::SyntaxNode& node);

// A declared or cast annotation lowered with no generics in scope, the declared-shape
// flag raised meanwhile.
std::optional<core::ValueType> lower_declared_annotation(AnalysisContext& ctx,
                                                         const annotations::AnnotationType& annotation);

// The content of a string literal's source text as a byte range: quotes or long
// brackets removed, escapes as written; unterminated literals run to the end.
std::pair<std::size_t, std::size_t> string_literal_content_range(std::string_view text);

// Where a node defines something: its range and its node index.
DefNode def_node_of(const syntax::SyntaxNode& node);

// A node's byte range, (0, 0) when it has no significant token.
TextRange node_range(const syntax::SyntaxNode& node);
// node_range's answer in line, for the sites that ask it of every expression they
// lower: a call would cost as much as the answer.
[[gnu::always_inline]] inline TextRange node_range_in_line(const syntax::SyntaxNode& node) {
  return node.text_range().value_or(TextRange{0, 0});
}
// The same, its end moved back to the last token that is neither white space nor a
// line break (a comment counts) and ends after the start.
TextRange trimmed_node_range(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::analysis::ir

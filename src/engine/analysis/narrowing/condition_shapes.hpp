// How every narrowing walker reads a condition: parentheses looked through, `not`
// operands, comparisons with `nil`, and plain names.
#pragma once

#include <optional>
#include <string>

#include "engine/analysis/analysis_data.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing::detail {

// The expression inside a group; none for a group without one.
std::optional<syntax::AstExpr> grouped_inner(const syntax::AstExpr& group);

// The operand of a `not`; none for another unary operator or a missing operand.
std::optional<syntax::AstExpr> not_operand(const syntax::AstExpr& unary);

// The two operands of a binary expression whose operator is `op`; none otherwise.
std::optional<std::pair<syntax::AstExpr, syntax::AstExpr>> comparison_operands(const syntax::AstExpr& expr,
                                                                               syntax::Operator op);

// A `nil` literal.
bool is_nil_literal(const syntax::AstExpr& expr);

// The operand compared with a `nil` literal: the second operand is checked for `nil`
// first, so in `nil == nil` the first operand is the tested one.
std::optional<syntax::AstExpr> nil_compared_operand(const syntax::AstExpr& first, const syntax::AstExpr& second);

// The text of a plain name: a lone name reference. A chain with one static segment
// (`t[k]`, `f().x`) is not a plain name.
std::optional<std::string> plain_name_text(const syntax::AstExpr& expr);

// Whether an access chain walks down through `.` and `[...]` to a name reference
// (not to a call, a method call or a parenthesised expression).
bool chain_starts_at_name(const syntax::SyntaxNode& var);

// A plain name resolved from the scope.
std::optional<SymbolIndex> resolved_plain_name(const AnalysisData& data, const syntax::AstExpr& expr,
                                               ScopeIndex scope);

}  // namespace orvane::engine::analysis::narrowing::detail

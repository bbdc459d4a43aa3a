// The names and field paths a condition tests: plain names, access chains, nil and
// falsiness tests.
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/condition_shapes.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Reads a condition's syntax and answers which symbol, fact target or field path it tests, giving
// an empty result whenever the shape does not fit. Syntax is matched first through the detail
// helpers, then the name is looked up from the given scope; the field path functions skip the
// lookup and return display names. The functions differ in where they look through parentheses, so
// they are not interchangeable. Those that do so recurse inside grow_stack, because nesting depth
// comes from the analysed source. Nothing here changes the analysis data.
std::optional<SymbolIndex> plain_name_symbol(const AnalysisData& data, const AstExpr& expr, ScopeIndex scope) {
  if (expr.kind() == AstExpr::Kind::Grouped) {
    const std::optional<AstExpr> inner = detail::grouped_inner(expr);
    if (!inner) return std::nullopt;
    return platform::grow_stack([&] { return plain_name_symbol(data, *inner, scope); });
  }
  return detail::resolved_plain_name(data, expr, scope);
}

// Does not look through parentheses: `(x)` is a group, not a name reference, and gives none, where
// plain_name_symbol would resolve x.
std::optional<SymbolIndex> name_ref_symbol(const AnalysisData& data, ScopeIndex scope, const AstExpr& expr) {
  return detail::resolved_plain_name(data, expr, scope);
}

std::optional<FactTarget> access_chain_target(const AnalysisData& data, ScopeIndex scope, const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Var) return std::nullopt;
  const SyntaxNode node = expr.node();
  // The first segment is looked up as a name below, so a chain that starts at a call, such as
  // `f().x`, has to be turned away here. A key that is not constant would leave the path without a
  // fixed segment to record.
  if (!detail::chain_starts_at_name(node) || node.has_non_constant_bracket_key()) return std::nullopt;
  std::vector<std::string> segments;
  node.display_path_segments(segments);
  // Keeps front() below from reading an empty list.
  if (segments.empty()) return std::nullopt;
  const std::optional<SymbolIndex> base = lookup_name(data, SymbolNameRef::name(segments.front()), scope);
  if (!base) return std::nullopt;
  if (segments.size() == 1) return FactTarget::symbol(*base);
  // The base symbol stands for the first segment, so the path holds just the rest: segments {a, b,
  // c} give the symbol of a with path {b, c}, while {a} alone has already become a symbol target.
  return FactTarget::path(*base, std::vector<std::string>(segments.begin() + 1, segments.end()));
}

std::optional<FactTarget> first_argument_target(const AnalysisData& data, ScopeIndex scope, const SyntaxNode& call) {
  std::optional<AstExpr> first;
  // A method call is asked for its first child expression instead of its argument list, so
  // `x:m(y)` yields x, the value passed implicitly ahead of y. Other calls without arguments leave
  // `first` empty and give none.
  if (call.kind() == SyntaxKind::MethodCall) {
    first = call.first_child_expression();
  } else if (const std::optional<SyntaxNode> arguments = call.call_arguments()) {
    const std::vector<AstExpr> expressions = arguments->child_expressions();
    if (!expressions.empty()) first = expressions.front();
  }
  if (!first) return std::nullopt;
  return access_chain_target(data, scope, *first);
}

// Accepts `not x`, `x == nil` and `nil == x`, also with parentheses around the whole condition. `x
// ~= nil` gives none, since just Operator::Equal is asked for.
std::optional<SymbolIndex> nil_tested_name(const AnalysisData& data, const AstExpr& condition, ScopeIndex scope) {
  switch (condition.kind()) {
    case AstExpr::Kind::Grouped: {
      const std::optional<AstExpr> inner = detail::grouped_inner(condition);
      if (!inner) return std::nullopt;
      return platform::grow_stack([&] { return nil_tested_name(data, *inner, scope); });
    }
    case AstExpr::Kind::Unary: {
      // `not (x)` is not a nil test here.
      const std::optional<AstExpr> operand = detail::not_operand(condition);
      if (!operand) return std::nullopt;
      return detail::resolved_plain_name(data, *operand, scope);
    }
    case AstExpr::Kind::Binary: {
      const auto operands = detail::comparison_operands(condition, Operator::Equal);
      if (!operands) return std::nullopt;
      const std::optional<AstExpr> tested = detail::nil_compared_operand(operands->first, operands->second);
      if (!tested) return std::nullopt;
      // The operand is not unwrapped either, so `(x) == nil` gives none.
      return name_ref_symbol(data, scope, *tested);
    }
    default:
      return std::nullopt;
  }
}

// Handles negation alone: `x == nil` gives none. Unlike nil_tested_name it ends in
// plain_name_symbol, so `not (x)` does resolve x. `not not x` gives none, because the operand is
// itself a unary expression.
std::optional<SymbolIndex> negated_name(const AnalysisData& data, const AstExpr& expr, ScopeIndex scope) {
  if (expr.kind() == AstExpr::Kind::Grouped) {
    const std::optional<AstExpr> inner = detail::grouped_inner(expr);
    if (!inner) return std::nullopt;
    return platform::grow_stack([&] { return negated_name(data, *inner, scope); });
  }
  const std::optional<AstExpr> operand = detail::not_operand(expr);
  if (!operand) return std::nullopt;
  return plain_name_symbol(data, *operand, scope);
}

namespace {

// A field path of two or more display names whose keys are all known.
std::optional<std::vector<std::string>> tested_field_path(const AstExpr& operand) {
  if (operand.kind() != AstExpr::Kind::Var) return std::nullopt;
  const SyntaxNode node = operand.node();
  if (!detail::chain_starts_at_name(node) || node.has_unnamed_bracket_key()) return std::nullopt;
  std::vector<std::string> path = node.display_path();
  // A single name is no field path; `not x` and `x == nil` are answered by nil_tested_name
  // instead.
  if (path.size() < 2) return std::nullopt;
  return path;
}

}  // namespace

// Matches the same condition shapes as nil_tested_name but takes no scope: the result is display
// names, with the first one still unresolved.
std::optional<std::vector<std::string>> nil_tested_field_path(const AstExpr& condition) {
  switch (condition.kind()) {
    case AstExpr::Kind::Grouped: {
      const std::optional<AstExpr> inner = detail::grouped_inner(condition);
      if (!inner) return std::nullopt;
      return platform::grow_stack([&] { return nil_tested_field_path(*inner); });
    }
    case AstExpr::Kind::Unary: {
      const std::optional<AstExpr> operand = detail::not_operand(condition);
      if (!operand) return std::nullopt;
      return tested_field_path(*operand);
    }
    case AstExpr::Kind::Binary: {
      const auto operands = detail::comparison_operands(condition, Operator::Equal);
      if (!operands) return std::nullopt;
      const std::optional<AstExpr> tested = detail::nil_compared_operand(operands->first, operands->second);
      if (!tested) return std::nullopt;
      return tested_field_path(*tested);
    }
    default:
      return std::nullopt;
  }
}

// Appends at most one entry and leaves what `out` already holds, so one vector can gather the
// tests of several conditions. A name that does not resolve adds nothing.
void collect_nil_tested_name(std::vector<NilTest>& out, const AnalysisData& data, const AstExpr& condition,
                             ScopeIndex scope) {
  switch (condition.kind()) {
    case AstExpr::Kind::Grouped: {
      if (const std::optional<AstExpr> inner = detail::grouped_inner(condition))
        platform::grow_stack([&] { collect_nil_tested_name(out, data, *inner, scope); });
      return;
    }
    case AstExpr::Kind::Unary: {
      const std::optional<AstExpr> operand = detail::not_operand(condition);
      if (!operand) return;
      const std::optional<std::string> name = detail::plain_name_text(*operand);
      if (!name) return;
      // The flag is true for `not x` and false for `x == nil`. The two must stay apart because
      // `not x` also holds when x is false, so it does not prove nil.
      if (const std::optional<SymbolIndex> symbol = lookup_name(data, SymbolNameRef::name(*name), scope))
        out.push_back(NilTest{*symbol, true, *name});
      return;
    }
    case AstExpr::Kind::Binary: {
      const auto operands = detail::comparison_operands(condition, Operator::Equal);
      if (!operands) return;
      const std::optional<AstExpr> tested = detail::nil_compared_operand(operands->first, operands->second);
      if (!tested) return;
      const std::optional<std::string> name = detail::plain_name_text(*tested);
      if (!name) return;
      if (const std::optional<SymbolIndex> symbol = lookup_name(data, SymbolNameRef::name(*name), scope))
        out.push_back(NilTest{*symbol, false, *name});
      return;
    }
    default:
      return;
  }
}

}  // namespace orvane::engine::analysis::narrowing

// How every narrowing walker reads a condition.
#include "engine/analysis/narrowing/condition_shapes.hpp"

#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis::narrowing::detail {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxKind;

// Small syntax matchers that the condition readers share, so that they agree on what counts as a
// `not`, a comparison or a plain name. Each checks the node's kind before asking for its operator
// or children, and answers none or false on a mismatch, including incomplete syntax. They peel one
// layer at a time and leave recursion to the caller. resolved_plain_name alone goes past syntax,
// looking the matched text up from a scope.
std::optional<AstExpr> grouped_inner(const AstExpr& group) { return group.node().first_child_expression(); }

std::optional<AstExpr> not_operand(const AstExpr& unary) {
  if (unary.kind() != AstExpr::Kind::Unary || unary.node().unary_operator() != Operator::Not) return std::nullopt;
  return unary.node().first_child_expression();
}

std::optional<std::pair<AstExpr, AstExpr>> comparison_operands(const AstExpr& expr, Operator op) {
  if (expr.kind() != AstExpr::Kind::Binary || expr.node().binary_operator() != op) return std::nullopt;
  const std::vector<AstExpr> operands = expr.node().child_expressions();
  // Callers read both operands without checking, so a comparison with one side missing has to end
  // here.
  if (operands.size() != 2) return std::nullopt;
  return std::pair{operands[0], operands[1]};
}

bool is_nil_literal(const AstExpr& e) { return e.kind() == AstExpr::Kind::Literal && e.node().is_nil_literal(); }

std::optional<AstExpr> nil_compared_operand(const AstExpr& first, const AstExpr& second) {
  if (is_nil_literal(second)) return first;
  if (is_nil_literal(first)) return second;
  return std::nullopt;
}

std::optional<std::string> plain_name_text(const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Var || expr.node().kind() != SyntaxKind::NameRef) return std::nullopt;
  const std::vector<std::string> path = expr.node().static_path();
  if (path.size() != 1) return std::nullopt;
  return path.front();
}

bool chain_starts_at_name(const syntax::SyntaxNode& var) {
  std::optional<syntax::SyntaxNode> node = var;
  while (node) {
    const SyntaxKind kind = node->kind();
    if (kind == SyntaxKind::NameRef) return true;
    if (kind != SyntaxKind::DotAccess && kind != SyntaxKind::BracketAccess) return false;
    std::optional<syntax::SyntaxNode> next;
    // Steps to the first child that is a node, passing over tokens. `a.b[k]` goes from the bracket
    // access to the dot access to the name `a` and gives true; `f().x` reaches a call and gives
    // false.
    for (const syntax::SyntaxElement e : node->children()) {
      if (e.is_node()) {
        next = e.as_node();
        break;
      }
    }
    node = next;
  }
  // Reached when an access has no child node at all, as with incomplete syntax.
  return false;
}

std::optional<SymbolIndex> resolved_plain_name(const AnalysisData& data, const AstExpr& expr, ScopeIndex scope) {
  const std::optional<std::string> name = plain_name_text(expr);
  if (!name) return std::nullopt;
  return lookup_name(data, SymbolNameRef::name(*name), scope);
}

}  // namespace orvane::engine::analysis::narrowing::detail

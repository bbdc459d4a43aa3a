// The static name paths of `Var` operands.
#include "engine/analysis/narrowing/static_names.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;

// Reads the names a variable operand spells, and gives no value for one that passes through a
// call, an expression base or a non-string key, or whose path is empty.
std::optional<std::vector<std::string>> static_var_path(const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Var) return std::nullopt;
  const syntax::SyntaxNode node = expr.node();
  if (node.prefix_contains_call() || node.access_base_is_expression() || node.has_non_string_bracket_key())
    return std::nullopt;
  std::vector<std::string> path = node.static_path();
  if (path.empty()) return std::nullopt;
  return path;
}

// The node itself must be a name reference, so a dotted or bracketed access gives no value.
std::optional<std::string> single_var_name(const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Var || expr.node().kind() != syntax::SyntaxKind::NameRef) return std::nullopt;
  std::vector<std::string> path = expr.node().static_path();
  if (path.size() != 1) return std::nullopt;
  return std::move(path.front());
}

}  // namespace orvane::engine::analysis::narrowing

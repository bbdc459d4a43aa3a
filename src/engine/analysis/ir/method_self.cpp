// Whether a value is the method a function statement binds on a table.
#include "engine/analysis/ir/method_self.hpp"

#include "engine/analysis/expr_queries.hpp"

namespace orvane::engine::analysis::ir {

// Works on syntax, not types: it peels SameAs wrappers off the value, requires a function literal
// whose first parameter is `self`, climbs from the definition node to the enclosing
// FunctionDefinition, and compares that statement's dotted target with the name and table.
bool resolve_method_self(const AnalysisData& data, ExprId value, TableIndex table, std::string_view name) {
  const Expr* e = &data.expr(value);
  while (const auto* same = e->as<Expr::SameAs>()) e = &data.expr(same->inner);
  const auto* literal = e->as<Expr::FunctionLiteral>();
  if (!literal || !data.tree) return false;
  const Function& f = data.function(literal->function);
  if (f.args.empty()) return false;
  const SymbolName& first = data.symbol(f.args.front()).name;
  if (!first.text() || *first.text() != "self") return false;
  if (!f.def_node.node_id) return false;
  std::optional<syntax::SyntaxNode> node = syntax::SyntaxNode(data.tree.get(), f.def_node.node_id->value());
  while (node && node->kind() != syntax::SyntaxKind::FunctionDefinition) node = node->parent();
  if (!node) return false;
  const auto target = node->child_node_of_kind(syntax::SyntaxKind::DotAccess);
  if (!target) return false;
  const std::vector<std::string> path = target->static_path();
  // Exactly one root segment may precede the name: `T.name` passes, `A.T.name` has three segments
  // and fails.
  if (path.size() != 2 || path.back() != name) return false;
  // The root is looked up from the parent scope, so a parameter or local of the function itself
  // cannot stand in for the table.
  const auto outer = data.scope(f.scope).parent;
  return outer && name_table_id(data, path.front(), *outer) == table;
}

}  // namespace orvane::engine::analysis::ir

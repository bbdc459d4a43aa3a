// Test helper: the first condition of a snippet and the names of symbols.
#include "scans_fixture.hpp"

#include <stdexcept>

namespace orvane::engine::analysis::testing {

// Builds a snippet and hands tests what a condition scan needs: the first node of a kind in tree
// order, the expression inside the first condition, and symbols looked up from the scope fixed at
// build time. A missing node, expression or name throws `std::logic_error`, so a mistaken snippet
// stops the test instead of passing as an empty answer.
syntax::SyntaxNode ScannedCondition::first_node(syntax::SyntaxKind kind) const {
  for (const syntax::SyntaxNode node : built.tree->root().descendant_nodes())
    if (node.kind() == kind) return node;
  throw std::logic_error("no node of the kind");
}

syntax::AstExpr ScannedCondition::condition() const {
  const std::optional<syntax::AstExpr> expr = first_node(syntax::SyntaxKind::Condition).first_child_expression();
  if (!expr) throw std::logic_error("empty condition");
  return *expr;
}

std::string ScannedCondition::name(SymbolIndex symbol) const {
  const std::string* text = built.ctx.symbol(symbol).name.text();
  return text ? *text : "?";
}

// Order and repeats are kept, so tests can check both.
std::vector<std::string> ScannedCondition::names(const std::vector<SymbolIndex>& symbols) const {
  std::vector<std::string> out;
  for (SymbolIndex s : symbols) out.push_back(name(s));
  return out;
}

SymbolIndex ScannedCondition::symbol(std::string_view name) const {
  const std::optional<SymbolIndex> s = built.symbol(name, scope);
  if (!s) throw std::logic_error("unknown name");
  return *s;
}

ScannedCondition scan(std::string_view source, std::string_view marker) {
  NarrowBuilt built = build_narrowed(source);
  // The scope must be read before `built` is moved into the result.
  const ScopeIndex scope = marker.empty() ? ScopeIndex(0) : built.scope_at(marker);
  return ScannedCondition{std::move(built), scope};
}

}  // namespace orvane::engine::analysis::testing

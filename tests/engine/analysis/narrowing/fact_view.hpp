// Test helper: reading the fact maps and the newest symbol version of a built file, and
// finding an expression by its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::testing {

inline model::FactTarget sym(SymbolIndex s) { return model::FactTarget::symbol(s); }
inline model::FactTarget path(SymbolIndex root, std::vector<std::string> names) {
  return model::FactTarget::path(root, std::move(names));
}

template <class Map, class Key>
bool holds(const Map& map, ScopeIndex scope, const Key& key) {
  const auto it = map.find(scope);
  return it != map.end() && it->second.contains(key);
}

template <class Map, class Key>
auto entry(const Map& map, ScopeIndex scope, const Key& key) -> std::optional<typename Map::mapped_type::mapped_type> {
  const auto it = map.find(scope);
  if (it == map.end()) return std::nullopt;
  const auto found = it->second.find(key);
  if (found == it->second.end()) return std::nullopt;
  return found->second;
}

// The expression of the symbol's newest version, when it has one.
inline const Expr* last_version_expr(const AnalysisContext& ctx, SymbolIndex s) {
  const auto& versions = ctx.symbol(s).versions;
  if (versions.empty() || !versions.back().source) return nullptr;
  return &ctx.expr(*versions.back().source);
}

// The first expression whose source text is exactly `text`.
inline std::optional<syntax::AstExpr> expression(const syntax::SyntaxTree& tree, std::string_view text) {
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    if (node.text() != text) continue;
    if (std::optional<syntax::AstExpr> e = syntax::AstExpr::cast(node)) return e;
  }
  return std::nullopt;
}

// The source text of each expression.
inline std::vector<std::string> expr_texts(const std::vector<syntax::AstExpr>& exprs) {
  std::vector<std::string> out;
  for (const syntax::AstExpr& e : exprs) out.emplace_back(e.node().text());
  return out;
}

}  // namespace orvane::engine::analysis::testing

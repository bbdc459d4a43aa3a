// Test helper: syntax nodes at source markers of a built snippet, and records added
// to its context by hand.
#pragma once

#include <optional>
#include <string_view>

#include "engine/analysis/support/table_fixtures.hpp"
#include "narrowing_fixture.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::testing {

// The outermost node starting at `at` whose kind `accept` takes.
template <class Accept>
std::optional<syntax::SyntaxNode> node_at_offset(const NarrowBuilt& built, TextSize at, Accept accept) {
  for (syntax::SyntaxNode node : built.tree->root().descendant_nodes()) {
    std::optional<TextRange> range = node.text_range();
    if (range && range->start == at && accept(node)) return node;
  }
  return std::nullopt;
}
template <class Accept>
std::optional<syntax::SyntaxNode> node_at(const NarrowBuilt& built, std::string_view marker, Accept accept) {
  return node_at_offset(built, built.offset_of(marker), accept);
}

// The call (function or method call) that starts at the marker.
inline syntax::SyntaxNode call_at(const NarrowBuilt& built, std::string_view marker) {
  auto node = node_at(built, marker, [](const syntax::SyntaxNode& n) {
    return n.kind() == syntax::SyntaxKind::FunctionCall || n.kind() == syntax::SyntaxKind::MethodCall;
  });
  return node ? *node : syntax::SyntaxNode();
}

// The outermost expression that starts at the marker.
inline std::optional<syntax::AstExpr> expr_at(const NarrowBuilt& built, std::string_view marker) {
  auto node = node_at(built, marker,
                      [](const syntax::SyntaxNode& n) { return syntax::AstExpr::cast(n).has_value(); });
  if (!node) return std::nullopt;
  return syntax::AstExpr::cast(*node);
}

// The outermost expression that starts right after the marker.
inline std::optional<syntax::AstExpr> expr_after(const NarrowBuilt& built, std::string_view marker) {
  const TextSize at = built.offset_of(marker) + static_cast<TextSize>(marker.size());
  auto node =
      node_at_offset(built, at, [](const syntax::SyntaxNode& n) { return syntax::AstExpr::cast(n).has_value(); });
  if (!node) return std::nullopt;
  return syntax::AstExpr::cast(*node);
}

inline TableIndex add_table(AnalysisContext& ctx, TableInfo table = {}) {
  const TableIndex id(ctx.tables.size());
  ctx.tables.push_back(std::move(table));
  return id;
}

inline FunctionIndex add_function(AnalysisContext& ctx, Function function = {}) {
  const FunctionIndex id(ctx.functions.size());
  ctx.functions.push_back(std::move(function));
  return id;
}

// A function whose first declared return is the literal `value`.
inline Function returning_literal(bool value) {
  Function f;
  f.return_annotations.push_back(core::ValueType::boolean_literal(value));
  return f;
}

}  // namespace orvane::engine::analysis::testing

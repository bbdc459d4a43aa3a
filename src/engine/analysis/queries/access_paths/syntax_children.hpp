// Child lookups by kind that the member-target queries share: chain and call kinds, the
// first child node of a kind, a node's own tokens of a kind, and the global-table test.
#pragma once

#include <optional>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries::nav_syntax {

inline bool is_chain_kind(syntax::SyntaxKind k) {
  return k == syntax::SyntaxKind::NameRef || k == syntax::SyntaxKind::DotAccess ||
         k == syntax::SyntaxKind::MethodCall || k == syntax::SyntaxKind::BracketAccess;
}
inline bool is_call_kind(syntax::SyntaxKind k) {
  return k == syntax::SyntaxKind::FunctionCall || k == syntax::SyntaxKind::MethodCall;
}

template <class Pred>
std::optional<syntax::SyntaxNode> first_child_node_where(const syntax::SyntaxNode& node, Pred pred) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_node() && pred(child.as_node().kind())) return child.as_node();
  }
  return std::nullopt;
}

inline std::optional<syntax::SyntaxNode> first_child_node_of(const syntax::SyntaxNode& node, syntax::SyntaxKind kind) {
  return first_child_node_where(node, [kind](syntax::SyntaxKind k) { return k == kind; });
}

inline std::vector<syntax::SyntaxToken> own_tokens_of(const syntax::SyntaxNode& node, syntax::SyntaxKind kind) {
  std::vector<syntax::SyntaxToken> out;
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token() && child.as_token().kind() == kind) out.push_back(child.as_token());
  }
  return out;
}

inline bool has_own_token(const syntax::SyntaxNode& node, syntax::SyntaxKind kind) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token() && child.as_token().kind() == kind) return true;
  }
  return false;
}

// Token choice at an offset: the right of two adjacent tokens when it is a Name, else the
// left when it is one; a single token only when it is a Name.
inline std::optional<syntax::SyntaxToken> name_token_at(const syntax::SyntaxTree& tree, TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.kind == syntax::TokenAtOffset::Kind::Single && at.left.kind() == syntax::SyntaxKind::Name) return at.left;
  if (at.kind != syntax::TokenAtOffset::Kind::Between) return std::nullopt;
  if (at.right.kind() == syntax::SyntaxKind::Name) return at.right;
  if (at.left.kind() == syntax::SyntaxKind::Name) return at.left;
  return std::nullopt;
}

// Token choice at an offset: the right of two adjacent tokens, whatever its kind.
inline std::optional<syntax::SyntaxToken> right_token_at(const syntax::SyntaxTree& tree, TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  return at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
}

// The analysis's global table, or a table named "_G".
inline bool is_global_table_id(const AnalysisData& analysis, TableIndex table) {
  if (analysis.global_table && *analysis.global_table == table) return true;
  const std::optional<std::string>& name = analysis.table(table).name;
  return name && *name == "_G";
}

// A node's range, (0, 0) for a node without tokens.
inline syntax::TextRange node_range_or_empty(const syntax::SyntaxNode& node) {
  const std::optional<syntax::TextRange> range = node.text_range();
  return range ? *range : syntax::TextRange{0, 0};
}

}  // namespace orvane::engine::analysis::queries::nav_syntax

// Wildcard patterns of globals that a file writes under computed names (`_G["Prefix_" .. k] = v`).

#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/string_keys.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "platform/invariant.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The bracket access is applied to the name `_G` itself (not `_G.x[k]`, not `t[k]`).
bool indexes_g(const SyntaxNode& access) {
  for (syntax::SyntaxElement e : access.children()) {
    if (e.is_token()) {
      if (e.kind() == SyntaxKind::LeftSquareBracket) return false;
      if (e.kind() == SyntaxKind::Name && e.as_token().text() == "_G") return true;
      continue;
    }
    if (e.kind() == SyntaxKind::NameRef) {
      auto name = e.as_node().child_token_of_kind(SyntaxKind::Name);
      if (name && name->text() == "_G") return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> scan_dynamic_global_patterns(const syntax::SyntaxTree& tree, std::uint32_t node) {
  platform::invariant(node < tree.nodes().size(), "index out of bounds");
  std::vector<std::string> patterns;
  const SyntaxNode root(&tree, node);
  if (root.kind() != SyntaxKind::Block) return patterns;
  StringKeySet seen;
  // Each statement is read once, in the flattened order: no list of them is kept.
  for_each_flattened_statement(root, [&](const syntax::Statement& s) {
    if (s.kind() != syntax::Statement::Kind::Assign) return;
    auto variables = s.node().variable_list();
    if (!variables) return;
    // Read in place: nearly every assignment has no bracket target, and a list of the targets
    // would cost every one of them a block.
    for (syntax::SyntaxElement e : variables->children()) {
      if (!e.is_node() || e.kind() != SyntaxKind::BracketAccess) continue;
      const SyntaxNode target = e.as_node();
      if (!indexes_g(target)) continue;
      auto part = target.bracket_concat_key();
      if (!part || part->first.size() <= 2) continue;
      std::string pattern = part->second ? part->first + "*" : "*" + part->first;
      if (seen.insert(pattern).second) patterns.push_back(std::move(pattern));
    }
  });
  return patterns;
}

}  // namespace orvane::engine::annotations

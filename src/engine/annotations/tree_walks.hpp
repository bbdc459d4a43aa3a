// Walks the scans share: statement lists of blocks and their nested control-flow blocks, the
// names of a subtree, static paths, and calls in pre-order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/deep_call.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Appends the statements of a block and, in place, of its nested control-flow blocks, in source
// order: a `do` statement is replaced by its body's statements; loops and `if` chains come
// before their bodies; function bodies are not entered.
void flatten_block_statements(std::vector<syntax::Statement>& out, const syntax::SyntaxNode& block);

// The blocks a control-flow statement holds, in source order (`if` branches, then `else`);
// nothing for other statements, function bodies included.
std::vector<syntax::SyntaxNode> nested_blocks_of_statement(const syntax::Statement& statement);

// The same blocks handed to `visit` one by one, without a list.
template <class Visit>
void for_each_nested_block(const syntax::Statement& statement, const Visit& visit) {
  using K = syntax::Statement::Kind;
  syntax::SyntaxNode n = statement.node();
  switch (statement.kind()) {
    case K::Do:
    case K::While:
    case K::RepeatUntil:
    case K::ForCount:
    case K::ForIn:
      if (auto body = n.block()) visit(*body);
      return;
    case K::If:
      for (syntax::SyntaxElement e : n.children()) {
        if (!e.is_node() || e.kind() != syntax::SyntaxKind::IfBranch) continue;
        if (auto body = e.as_node().block()) visit(*body);
      }
      if (auto otherwise = n.else_branch()) {
        if (auto body = otherwise->block()) visit(*body);
      }
      return;
    default:
      return;
  }
}

// The statements `flatten_block_statements` lists, handed to `visit` one by one in its order,
// for a scan that reads each once and keeps none.
template <class Visit>
void for_each_flattened_statement(const syntax::SyntaxNode& block, const Visit& visit) {
  for (syntax::SyntaxElement e : block.children()) {
    if (!e.is_node()) continue;
    auto statement = syntax::Statement::cast(e.as_node());
    if (!statement) continue;
    if (statement->kind() != syntax::Statement::Kind::Do) visit(*statement);
    for_each_nested_block(*statement, [&](const syntax::SyntaxNode& body) {
      detail::deep_call([&] { for_each_flattened_statement(body, visit); });
    });
  }
}

// `a.b`: a field access written on a plain name, as the name and the field's Name token; none
// for longer paths, accesses on call results or parentheses, and bracket keys.
struct NameFieldAccess {
  std::string_view base;
  syntax::SyntaxToken field;
};
std::optional<NameFieldAccess> name_field_access(const syntax::SyntaxNode& target);

// Every node of the subtree, the root included, in no particular order: the whole tree by
// index (no stack), any other subtree in pre-order.
template <class Visit>
void for_each_subtree_node(const syntax::SyntaxNode& root, const Visit& visit) {
  if (root.index() == 0) {
    const std::size_t count = root.tree().nodes().size();
    for (std::uint32_t i = 0; i < count; ++i) visit(syntax::SyntaxNode(&root.tree(), i));
    return;
  }
  for (syntax::SyntaxNode node : root.descendant_nodes()) visit(node);
}

struct NameToken {
  syntax::TextSize start = 0;
  std::string_view text;  // a slice of the tree's source
  std::uint32_t token = 0;
};
// The first Name token of the node's subtree.
std::optional<NameToken> first_name_token(const syntax::SyntaxNode& node);

// The segments `SyntaxNode::static_path_segments` appends, appended as views into the source
// text (the syntax layer's own walk; no string built). Most lists handed in are fresh: one
// block for a short path instead of a growth step per segment.
inline void static_path_views(const syntax::SyntaxNode& node, std::vector<std::string_view>& out) {
  if (out.capacity() == 0) out.reserve(4);
  node.static_path_views(out);
}
// `SyntaxNode::static_path` and `static_path_segments`, with the list sized once.
std::vector<std::string> static_path_strings(const syntax::SyntaxNode& node);
void append_static_path(const syntax::SyntaxNode& node, std::vector<std::string>& out);

// The calls under the block (method calls only, or all calls) in pre-order, found by one pass
// over the node kinds rather than a walk of every node: sorted by start, an enclosing call
// (ending later) before the calls inside it. A call without tokens has no range and no path, so
// it is left out.
std::vector<std::uint32_t> calls_in_preorder(const syntax::SyntaxNode& block, bool method_calls_only);

}  // namespace orvane::engine::annotations

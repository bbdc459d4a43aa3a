// Lowering of call arguments into expression ids with the ranges they cover.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "core/ids.hpp"
#include "syntax/ast.hpp"
#include "syntax/text_range.hpp"
#include "syntax/tree_accessors.hpp"

namespace orvane::core {

struct LoweredArguments {
  std::vector<ExprId> ids;
  std::vector<syntax::TextRange> ranges;
};

// Lowers one argument expression (with stack growth and inline casts) in the
// caller's analysis context and scope, and gives the id that stands for it.
using LowerArgumentFn = std::function<ExprId(const syntax::AstExpr&)>;

// Lowers the arguments in order, one completing before the next starts.
LoweredArguments lower_call_arguments(std::span<const syntax::AstExpr> args, const LowerArgumentFn& lower);

namespace call_arguments_detail {
// argument_range for the shapes its inline part leaves: a subtree ending in white space, a
// line break or an empty node, and a node without significant tokens.
syntax::TextRange argument_range_walked(const syntax::SyntaxNode& node);
}  // namespace call_arguments_detail

// The node's range, its end extended over a comment that ends its subtree;
// a node without significant tokens starts at 0. Inline for a subtree whose last token,
// found on the path down through last children, is significant (a name, a closing
// bracket): the range the lowering asks of most arguments and receivers.
inline syntax::TextRange argument_range(const syntax::SyntaxNode& node) {
  const syntax::SyntaxTree& tree = node.tree();
  const syntax::NodeRecord& data = tree.node_record(node.index());
  if (data.start == syntax::kNoStart) return call_arguments_detail::argument_range_walked(node);
  const syntax::ChildEntry* all = tree.children().data();
  for (const syntax::NodeRecord* d = &data; d->children_len != 0;) {
    const syntax::ChildEntry last = all[d->children_start + d->children_len - 1];
    if (!last.is_token()) {
      d = &tree.node_record(last.index());
      continue;
    }
    const syntax::TokenData tok = tree.token_data(last.index());
    if (tok.end > data.start && tok.kind != syntax::SyntaxKind::Whitespace && tok.kind != syntax::SyntaxKind::Newline)
      return {data.start, tok.end};
    break;
  }
  return call_arguments_detail::argument_range_walked(node);
}

}  // namespace orvane::core

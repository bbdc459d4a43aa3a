// Call arguments: lowered ids and ranges that keep a trailing comment.
#include "core/call_arguments.hpp"

namespace orvane::core {

namespace {

// The end of the subtree's last token that is neither white space nor a line break (a
// comment counts), searched backwards from `last` over the tokens ending after `start`.
syntax::TextSize trimmed_end(const syntax::SyntaxTree& tree, std::uint32_t last, syntax::TextSize start,
                             syntax::TextSize node_end) {
  for (std::size_t i = std::size_t{last} + 1; i-- > 0;) {
    const syntax::TokenData tok = tree.token_data(static_cast<std::uint32_t>(i));
    if (tok.end <= start) break;
    if (tok.kind == syntax::SyntaxKind::Whitespace || tok.kind == syntax::SyntaxKind::Newline) continue;
    return tok.end;
  }
  return node_end;
}

// A node whose path down through last children meets an empty node: the full walk.
[[gnu::noinline]] syntax::TextSize trimmed_end_walked(const syntax::SyntaxNode& node, syntax::TextSize start,
                                                      syntax::TextSize node_end) {
  const std::optional<syntax::SyntaxToken> last = node.last_token();
  if (!last) return node_end;
  return trimmed_end(node.tree(), last->index(), start, node_end);
}

}  // namespace

// The subtree's last token, trivia included, is found on one path down through last
// children, read field by field.
syntax::TextRange call_arguments_detail::argument_range_walked(const syntax::SyntaxNode& node) {
  const syntax::SyntaxTree& tree = node.tree();
  const syntax::NodeRecord& data = tree.node_record(node.index());
  const bool significant = data.start != syntax::kNoStart;
  const syntax::TextSize start = significant ? data.start : 0;
  const syntax::TextSize node_end = significant ? data.end : 0;
  const syntax::ChildEntry* all = tree.children().data();
  const syntax::NodeRecord* d = &data;
  for (bool top = true;; top = false) {
    if (d->children_len == 0) {
      if (top) return {start, node_end};
      return {start, trimmed_end_walked(node, start, node_end)};
    }
    const syntax::ChildEntry e = all[d->children_start + d->children_len - 1];
    if (e.is_token()) return {start, trimmed_end(tree, e.index(), start, node_end)};
    d = &tree.node_record(e.index());
  }
}

LoweredArguments lower_call_arguments(std::span<const syntax::AstExpr> args, const LowerArgumentFn& lower) {
  LoweredArguments out;
  out.ids.reserve(args.size());
  out.ranges.reserve(args.size());
  for (const auto& arg : args) {
    out.ids.push_back(lower(arg));
    out.ranges.push_back(argument_range(arg.node()));
  }
  return out;
}

}  // namespace orvane::core

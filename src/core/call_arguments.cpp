// Call arguments: lowered ids and ranges that keep a trailing comment.
#include "core/call_arguments.hpp"

namespace orvane::core {

namespace {

// The subtree's last token, trivia included: one path down through last children;
// an empty node on that path needs the full walk.
std::optional<std::uint32_t> last_token_index(const syntax::SyntaxNode& node) {
  const syntax::SyntaxTree& tree = node.tree();
  const syntax::ChildEntry* all = tree.children().data();
  std::uint32_t current = node.index();
  for (;;) {
    const syntax::NodeRecord& d = tree.node_record(current);
    if (d.children_len == 0) break;
    const syntax::ChildEntry e = all[d.children_start + d.children_len - 1];
    if (e.is_token()) return e.index();
    current = e.index();
  }
  if (current == node.index()) return std::nullopt;
  const std::optional<syntax::SyntaxToken> last = node.last_token();
  if (!last) return std::nullopt;
  return last->index();
}

}  // namespace

syntax::TextRange argument_range(const syntax::SyntaxNode& node) {
  const syntax::NodeData& data = node.data();
  const bool significant = data.start != syntax::kNoStart;
  const syntax::TextSize start = significant ? data.start : 0;
  const syntax::TextSize node_end = significant ? data.end : 0;
  const std::optional<std::uint32_t> last = last_token_index(node);
  if (!last) return {start, node_end};
  const auto& tokens = node.tree().tokens();
  for (std::size_t i = std::size_t{*last} + 1; i-- > 0;) {
    const syntax::TokenData& tok = tokens[i];
    if (tok.end <= start) break;
    if (tok.kind == syntax::SyntaxKind::Whitespace || tok.kind == syntax::SyntaxKind::Newline) continue;
    return {start, tok.end};
  }
  return {start, node_end};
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

// Call arguments: lowered ids and ranges that keep a trailing comment.
#include "core/call_arguments.hpp"

namespace orvane::core {

syntax::TextRange argument_range(const syntax::SyntaxNode& node) {
  const syntax::NodeData& data = node.data();
  const bool significant = data.start != syntax::kNoStart;
  const syntax::TextSize start = significant ? data.start : 0;
  const syntax::TextSize node_end = significant ? data.end : 0;
  auto last = node.last_token();
  if (!last) return {start, node_end};
  const auto& tokens = node.tree().tokens();
  for (std::size_t i = last->index() + 1; i-- > 0;) {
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

// The call node is the nearest FunctionCall or MethodCall above the token; its Call
// expression is found by the node's range among the file's own expressions.
#include "engine/analysis/queries/call_argument_position.hpp"

#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

// Places a token in a call by going up the syntax tree to the nearest call node, counting commas
// in its argument list, and then matching the node's range to an analysed expression. The syntax
// gives the indexes and the analysis gives the resolution record, so a result needs both. For f(a,
// g(b, c), d), the token d has argument index 2, because the comma inside g's list is not a direct
// child of f's.
std::optional<syntax::SyntaxNode> nearest_call_node(const syntax::SyntaxToken& token) {
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node && node->valid(); node = node->parent()) {
    const SyntaxKind kind = node->kind();
    if (kind == SyntaxKind::FunctionCall || kind == SyntaxKind::MethodCall) return node;
  }
  return std::nullopt;
}

// Comma tokens among the argument list's own children that start before the token.
std::uint64_t commas_before(const syntax::SyntaxNode& arguments, TextSize token_start) {
  std::uint64_t commas = 0;
  for (const syntax::SyntaxElement child : arguments.children()) {
    const std::optional<syntax::TextRange> range = child.text_range();
    if ((range ? range->start : 0) >= token_start) break;
    if (child.is_token() && child.kind() == SyntaxKind::Comma) ++commas;
  }
  return commas;
}

// Both tree shapes count: a MethodCall node, and a FunctionCall whose target is written in method
// form.
bool uses_method_syntax(const syntax::SyntaxNode& call) {
  if (call.kind() == SyntaxKind::MethodCall) return true;
  const std::optional<syntax::SyntaxNode> target = call.call_target();
  return target && target->is_method_syntax();
}

}  // namespace

// Both ends must match: in f(x)(y) the two calls start at 0 but end at 4 and 7. Expressions that
// share a range but have no record are passed over.
std::optional<ExprId> resolved_call_with_range(const FileAnalysis& file, syntax::TextRange range) {
  if (file.calls.resolved_calls.empty()) return std::nullopt;
  for (std::size_t i = 0; i < file.exprs.size(); ++i) {
    const auto* call = file.exprs[i].as<Expr::Call>();
    if (!call || call->range.start != range.start || call->range.end != range.end) continue;
    const ExprId id(i);
    if (file.calls.resolved_calls.contains(id)) return id;
  }
  return std::nullopt;
}

std::optional<CallArgumentPosition> call_argument_position(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                           std::uint32_t token_index) {
  // The index comes from the caller, so it is checked before a token is built from it.
  if (token_index >= tree.tokens().size()) return std::nullopt;
  const syntax::SyntaxToken token(&tree, token_index);
  const std::optional<syntax::SyntaxNode> call = nearest_call_node(token);
  if (!call) return std::nullopt;
  const std::optional<syntax::SyntaxNode> arguments = call->child_node_of_kind(SyntaxKind::ArgumentList);
  if (!arguments) return std::nullopt;

  CallArgumentPosition out;
  out.argument_index = commas_before(*arguments, token.text_range().start);
  // In obj:m(a, b), the token b has argument index 1 and parameter index 2.
  out.parameter_index = out.argument_index + (uses_method_syntax(*call) ? 1 : 0);
  const syntax::TextRange range = call->text_range().value_or(syntax::TextRange{0, 0});
  const std::optional<ExprId> expr = resolved_call_with_range(file, range);
  if (!expr) return std::nullopt;
  out.call = *expr;
  // The id was returned because the map contains it, so the lookup with at() finds its entry.
  out.resolved_call = &file.calls.resolved_calls.at(*expr);
  return out;
}

}  // namespace orvane::engine::analysis::queries

// Control-flow and access-chain walks over the syntax tree.
#include "engine/analysis/syntax_walks.hpp"

#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

bool block_always_exits(const syntax::SyntaxNode&, const NeverReturns&) {
  platform::invariant_stop("block_always_exits is not built yet");
}
bool loop_never_ends(const syntax::Statement&) {
  platform::invariant_stop("loop_never_ends is not built yet");
}
bool block_has_break(const syntax::SyntaxNode&) {
  platform::invariant_stop("block_has_break is not built yet");
}
bool expr_is_bool_literal(const syntax::AstExpr&, bool) {
  platform::invariant_stop("expr_is_bool_literal is not built yet");
}
void access_chain_name_tokens(const syntax::SyntaxNode&, std::vector<syntax::SyntaxToken>&) {
  platform::invariant_stop("access_chain_name_tokens is not built yet");
}
std::optional<model::FunctionIndex> enclosing_function_of_node(const syntax::SyntaxTree&, std::uint32_t, const model::OffsetMap<model::FunctionIndex>&) {
  platform::invariant_stop("enclosing_function_of_node is not built yet");
}

}  // namespace orvane::engine::analysis

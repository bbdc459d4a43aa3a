// Statement lists of blocks and their nested control-flow blocks, and the first name of a subtree.
#include "engine/annotations/tree_walks.hpp"

#include "engine/annotations/deep_call.hpp"

namespace orvane::engine::annotations {

using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

void flatten_into(std::vector<Statement>& out, const SyntaxNode& block) {
  for (syntax::SyntaxElement e : block.children()) {
    if (!e.is_node()) continue;
    auto statement = Statement::cast(e.as_node());
    if (!statement) continue;
    if (statement->kind() != Statement::Kind::Do) out.push_back(*statement);
    for_each_nested_block(*statement, [&](const SyntaxNode& body) {
      detail::deep_call([&] { flatten_into(out, body); });
    });
  }
}

}  // namespace

void flatten_block_statements(std::vector<Statement>& out, const SyntaxNode& block) { flatten_into(out, block); }

std::vector<SyntaxNode> nested_blocks_of_statement(const Statement& statement) {
  std::vector<SyntaxNode> out;
  for_each_nested_block(statement, [&](const SyntaxNode& body) { out.push_back(body); });
  return out;
}

std::optional<NameToken> first_name_token(const SyntaxNode& node) {
  auto first = node.first_token();
  auto last = node.last_token();
  if (!first || !last) return std::nullopt;
  const syntax::TokenTable tokens = node.tree().tokens();
  // A subtree's tokens are one run of the token array, so its pre-order walk is that run.
  for (std::uint32_t i = first->index(); i <= last->index(); ++i) {
    if (tokens.kind(i) != SyntaxKind::Name) continue;
    syntax::TextSize start = tokens.start(i);
    return NameToken{start, node.tree().source().substr(start, tokens.end(i) - start), i};
  }
  return std::nullopt;
}

}  // namespace orvane::engine::annotations

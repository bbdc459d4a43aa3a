// Test helper standing in for the IR build: scopes from blocks, declared locals.
#include "engine/analysis/support/parsed_context.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/versions.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Parses a text and walks its nodes in one pass, giving each block a scope and declaring locals
// and parameters through the builder. parse_with_scopes fills block_scopes as it goes while
// enclosing_block_scope reads the same map, so an outer block has to be visited before the nodes
// inside it. find and scope_of_block search the finished context by text prefix and report a miss
// as a test failure.
bool is_loop_kind(SyntaxKind k) {
  return k == SyntaxKind::WhileLoop || k == SyntaxKind::RepeatUntilLoop || k == SyntaxKind::ForCountLoop ||
         k == SyntaxKind::ForInLoop;
}

// The climb starts at the parent, so a block asking for its enclosing scope never gets its own.
// Blocks that have no entry in the map are passed over.
std::optional<ScopeIndex> enclosing_block_scope(const ParsedContext& p, const SyntaxNode& node) {
  for (auto a = node.parent(); a; a = a->parent()) {
    if (a->kind() != SyntaxKind::Block) continue;
    auto it = p.block_scopes.find(a->index());
    if (it != p.block_scopes.end()) return it->second;
  }
  return std::nullopt;
}

void declare(ParsedContext& p, const syntax::SyntaxToken& name, ScopeIndex scope) {
  const syntax::TextRange r = name.text_range();
  declare_symbol(p.ctx(), SymbolName::name(std::string(name.text())), scope, DefNode{r.start, r.end, std::nullopt});
}

}  // namespace

ParsedContext parse_with_scopes(std::string_view text, StoreRef store) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  ParsedContext p{tree, ContextBuilder(std::move(store), tree), {}};
  const SyntaxNode root = tree->root();
  // Seeded before the walk, so that the climb from a top-level statement ends at scope 0.
  p.block_scopes.emplace(root.index(), ScopeIndex(0));
  p.builder.range(ScopeIndex(0), 0, static_cast<TextSize>(text.size()));
  for (SyntaxNode node : root.descendant_nodes()) {
    if (node.kind() == SyntaxKind::Block && node.index() != root.index()) {
      const ScopeIndex parent = enclosing_block_scope(p, node).value_or(ScopeIndex(0));
      const auto owner = node.parent();
      const ScopeIndex scope = p.builder.scope(parent, owner && is_loop_kind(owner->kind()));
      p.block_scopes.emplace(node.index(), scope);
      // A block without a usable start still gets its scope, but no range is recorded for it.
      if (auto r = node.text_range(); r && r->start != syntax::kNoStart) p.builder.range(scope, r->start, r->end);
      // Parameters belong to the body scope of their function.
      if (owner && owner->kind() == SyntaxKind::FunctionDefinition) {
        // Names can stand directly in the list or inside Parameter nodes, so both forms are
        // gathered.
        if (auto params = owner->parameter_list()) {
          for (syntax::SyntaxElement e : params->children())
            if (e.is_token() && e.kind() == SyntaxKind::Name) declare(p, e.as_token(), scope);
          for (SyntaxNode param : params->descendant_nodes())
            if (param.kind() == SyntaxKind::Parameter)
              if (auto t = param.child_token_of_kind(SyntaxKind::Name)) declare(p, *t, scope);
        }
      }
    }
    if (node.kind() == SyntaxKind::LocalAssignStatement) {
      const ScopeIndex scope = enclosing_block_scope(p, node).value_or(ScopeIndex(0));
      if (auto names = node.name_list())
        for (syntax::SyntaxElement e : names->children())
          if (e.is_token() && e.kind() == SyntaxKind::Name) declare(p, e.as_token(), scope);
    }
    if (node.kind() == SyntaxKind::FunctionDefinition && node.has_child_of_kind(SyntaxKind::LocalKeyword)) {
      // The name of a `local function` goes into the scope around the definition, not into the
      // body's scope, which holds the parameters.
      const ScopeIndex scope = enclosing_block_scope(p, node).value_or(ScopeIndex(0));
      if (auto t = node.child_token_of_kind(SyntaxKind::Name)) declare(p, *t, scope);
    }
  }
  return p;
}

SyntaxNode ParsedContext::find(SyntaxKind kind, std::string_view prefix) const {
  for (SyntaxNode node : tree->root().descendant_nodes())
    if (node.kind() == kind && node.text().substr(0, prefix.size()) == prefix) return node;
  // ADD_FAILURE marks the test failed without stopping it, so a node must still be returned.
  ADD_FAILURE() << "no node starting with " << prefix;
  return tree->root();
}

ScopeIndex ParsedContext::scope_of_block(std::string_view block_prefix) const {
  const SyntaxNode block = find(SyntaxKind::Block, block_prefix);
  // After a failed find this is the root block, which has an entry, so the result is scope 0.
  auto it = block_scopes.find(block.index());
  if (it == block_scopes.end()) {
    ADD_FAILURE() << "block without scope: " << block_prefix;
    return ScopeIndex(0);
  }
  return it->second;
}

}  // namespace orvane::engine::analysis::testing

// Test helper: one expression of a snippet lowered in its block's scope.
#include "lowering_fixture.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/ir/lowering.hpp"
#include "expr_printer.hpp"

namespace orvane::engine::analysis::testing {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

std::string Lowered::text() { return show(ctx(), value); }

// The walk starts at the parent, so a Block passed in yields the scope around it. Blocks without a
// registered scope are passed over, and scope 0 is the fallback.
ScopeIndex scope_of(const ParsedContext& parsed, const SyntaxNode& node) {
  for (auto a = node.parent(); a; a = a->parent()) {
    if (a->kind() != SyntaxKind::Block) continue;
    if (auto it = parsed.block_scopes.find(a->index()); it != parsed.block_scopes.end()) return it->second;
  }
  return ScopeIndex(0);
}

Lowered lower_returned(std::string_view source, LoweringSetup setup) {
  Lowered out{parse_with_scopes(source, setup.store), ExprId(), 0};
  // Hooks go in ahead of `before`, so that callback sees the final setup and can still change it.
  if (setup.hooks) out.ctx().ir_state.narrowing_hooks = setup.hooks;
  if (setup.before) setup.before(out.parsed);
  std::optional<SyntaxNode> ret;
  for (SyntaxNode node : out.parsed.tree->root().descendant_nodes()) {
    if (node.kind() != SyntaxKind::ReturnStatement) continue;
    ret = node;
    break;
  }
  if (!ret) {
    // Fatal gtest assertions need a void function, so this records the failure and returns with a
    // default `value`.
    ADD_FAILURE() << "no return in " << source;
    return out;
  }
  const std::optional<SyntaxNode> list = ret->child_node_of_kind(SyntaxKind::ExpressionList);
  const std::optional<syntax::AstExpr> expr = list ? list->first_child_expression() : std::nullopt;
  if (!expr) {
    ADD_FAILURE() << "return without a value in " << source;
    return out;
  }
  // Counted after `before` has run, so entries it adds are not taken for lowered ones.
  out.first = out.ctx().exprs.size();
  // Of several returned values, the first alone is lowered.
  out.value = ir::lower_subexpression(out.ctx(), *expr, scope_of(out.parsed, *ret)).value;
  return out;
}

}  // namespace orvane::engine::analysis::testing

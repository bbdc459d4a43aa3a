// Test helper for the secret context: syntax nodes and expressions at source markers,
// local functions given secret metadata, hand-made contexts.
#pragma once

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/secrets.hpp"
#include "engine/analysis/narrowing_result.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {

// The first node of one of the kinds that starts at the marker.
inline std::optional<syntax::SyntaxNode> kind_node_at(const NarrowBuilt& b, std::string_view marker,
                                                 std::initializer_list<syntax::SyntaxKind> kinds) {
  const TextSize at = b.offset_of(marker);
  // Several nodes can start at one offset, such as a call and the name it begins with. The order
  // of the tree walk picks among those of a wanted kind; the order of `kinds` has no influence.
  for (syntax::SyntaxNode node : b.tree->root().descendant_nodes()) {
    const auto range = node.text_range();
    // A node may have no text range, so that is tested before the range is read.
    if (!range || range->start != at) continue;
    for (syntax::SyntaxKind k : kinds)
      if (node.kind() == k) return node;
  }
  return std::nullopt;
}

// The marker has to begin where the call begins but needn't cover all of it: "obj:M" is enough to
// find `obj:M(a, c)`.
inline std::optional<syntax::SyntaxNode> call_node_at(const NarrowBuilt& b, std::string_view marker) {
  return kind_node_at(b, marker, {syntax::SyntaxKind::FunctionCall, syntax::SyntaxKind::MethodCall});
}

inline std::optional<syntax::AstExpr> widest_expr_at(const NarrowBuilt& b, std::string_view marker) {
  const TextSize at = b.offset_of(marker);
  std::optional<syntax::AstExpr> widest;
  TextSize width = 0;
  for (syntax::SyntaxNode node : b.tree->root().descendant_nodes()) {
    const auto range = node.text_range();
    if (!range || range->start != at) continue;
    // The strict comparison keeps the first node found when two have the same width. At the start
    // of `F() == 1`, the name F, the call and the comparison are all candidates, and the
    // comparison wins as the longest.
    if (auto e = syntax::AstExpr::cast(node); e && (!widest || range->end - range->start > width)) {
      widest = e;
      width = range->end - range->start;
    }
  }
  return widest;
}

// The first `Call` expression starting at the marker.
inline std::optional<ExprId> call_expr_at(const NarrowBuilt& b, std::string_view marker) {
  // Searches the analysed expressions in index order, not the syntax tree, so a call can be
  // compared in both forms.
  const TextSize at = b.offset_of(marker);
  for (std::size_t i = 0; i < b.ctx.exprs.size(); ++i)
    if (const auto* c = b.ctx.exprs[i].as<Expr::Call>(); c && c->range.start == at) return ExprId(i);
  return std::nullopt;
}

// An empty result means either that no call starts at the marker or that the call has no
// arguments. A test that needs to tell these apart must also check the size it expects.
inline std::vector<ExprId> call_args_at(const NarrowBuilt& b, std::string_view marker) {
  const std::optional<ExprId> call = call_expr_at(b, marker);
  if (!call) return {};
  const auto& args = b.ctx.expr(*call).as<Expr::Call>()->args;
  return {args.begin(), args.end()};
}

// The function a file-level `local function name` defines.
inline std::optional<FunctionIndex> local_function(const NarrowBuilt& b, std::string_view name) {
  const std::optional<SymbolIndex> symbol = b.symbol(name, ScopeIndex(0));
  if (!symbol) return std::nullopt;
  // Goes through the versions from the oldest on and takes the first function literal, so a later
  // assignment to the same name doesn't hide the function.
  for (const SymbolVersion& v : b.ctx.symbol(*symbol).versions)
    if (v.source)
      if (const auto* literal = b.ctx.expr(*v.source).as<Expr::FunctionLiteral>()) return literal->function;
  return std::nullopt;
}

// Replaces whatever metadata the function had, so a test may call this repeatedly on one build. A
// misspelt name throws instead of leaving the test to run without metadata.
inline FunctionIndex with_meta(NarrowBuilt& b, std::string_view name, core::SecretMeta meta) {
  const std::optional<FunctionIndex> f = local_function(b, name);
  if (!f) throw std::runtime_error("no local function " + std::string(name));
  b.ctx.function_mut(*f).secret = core::SecretMetaBox(std::move(meta));
  return *f;
}

inline core::SecretMeta secret_when(std::vector<std::string> predicates) {
  core::SecretMeta meta;
  // The predicate strings are moved out of the by-value parameter, which leaves the caller's own
  // vector alone.
  for (std::string& p : predicates) meta.when.push_back(core::SecretPredicate{std::move(p), std::nullopt});
  return meta;
}

inline SecretContext clearing(std::vector<std::string> predicates, std::vector<BoundArgument> bindings = {}) {
  SecretContext c;
  // The positions stay 0, 0 until the context is recorded over a range, which stamps them.
  c.cleared.push_back(SecretClearEntry{std::move(predicates), std::move(bindings), 0, 0});
  return c;
}

// `bits` is a mask and not a restriction number: restriction 3 is passed as 8.
inline SecretContext inactive(std::uint8_t bits) {
  SecretContext c;
  c.inactive_restrictions = bits;
  return c;
}

}  // namespace orvane::engine::analysis::testing

// Never-returning calls: every function the callee may denote is `---@noreturn`.
#include "engine/analysis/ir/never_returns.hpp"

#include <string>
#include <vector>

#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::analysis::ir {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

TextSize start_of(const SyntaxNode& node) {
  const std::optional<syntax::TextRange> range = node.text_range();
  return range ? range->start : 0;
}

bool all_targets_never_return(const AnalysisContext& ctx, const SyntaxNode& call, ScopeIndex scope) {
  const std::vector<FunctionIndex> targets = narrowing_hooks(ctx).guard_call_targets(ctx, call, scope);
  if (targets.empty()) return false;
  for (FunctionIndex f : targets)
    if (!ctx.function(f).noreturn) return false;
  return true;
}

// A `local N`, `local a, N` or `local function N` before `before` in the block's subtree.
bool shadowed_before(const SyntaxNode& block, std::string_view name, TextSize before) {
  for (const SyntaxNode node : block.descendant_nodes()) {
    if (const std::optional<syntax::TextRange> range = node.text_range(); range && range->end > before) continue;
    if (node.kind() == SyntaxKind::LocalAssignStatement) {
      for (const syntax::SyntaxElement child : node.children()) {
        if (!child.is_node() || child.kind() != SyntaxKind::NameList) continue;
        for (const std::string& text : child.as_node().name_texts())
          if (text == name) return true;
      }
    } else if (node.kind() == SyntaxKind::FunctionDefinition && node.has_child_of_kind(SyntaxKind::LocalKeyword)) {
      if (const std::optional<std::string> text = node.name_text(); text && *text == name) return true;
    }
  }
  return false;
}

}  // namespace

NeverReturns call_never_returns_at(AnalysisContext& ctx) {
  return [&ctx](const SyntaxNode& call) {
    const std::optional<ScopeIndex> scope = current_scope_locator(ctx).at(start_of(call));
    return scope && all_targets_never_return(ctx, call, *scope);
  };
}

bool call_never_returns(const AnalysisContext& ctx, ScopeIndex scope, const SyntaxNode& block, const SyntaxNode& call) {
  if (!all_targets_never_return(ctx, call, scope)) return false;
  const std::optional<SyntaxNode> callee = call.call_target();
  if (!callee) return false;
  std::vector<std::string> path;
  callee->static_path_segments(path);
  if (path.empty()) return false;
  return !shadowed_before(block, path.front(), start_of(call));
}

NeverReturns call_never_returns(const AnalysisContext& ctx, ScopeIndex scope, const SyntaxNode& block) {
  return [&ctx, scope, block](const SyntaxNode& call) { return call_never_returns(ctx, scope, block, call); };
}

}  // namespace orvane::engine::analysis::ir

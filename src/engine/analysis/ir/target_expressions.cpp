// Target paths read as expressions, and further results of one call.
#include "engine/analysis/ir/target_expressions.hpp"

#include <string>
#include <vector>

#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis::ir {

using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

std::optional<ExprId> lower_target_path(AnalysisContext& ctx, const SyntaxNode& node, ScopeIndex scope) {
  // The chain from the target down to its root name, walked without recursion.
  std::vector<std::pair<SyntaxNode, std::string>> chain;
  SyntaxNode current = node;
  for (;;) {
    std::optional<std::string> name;
    for (SyntaxElement e : current.children())
      if (e.is_token() && e.kind() == SyntaxKind::Name) name = std::string(e.as_token().text());
    if (!name) return std::nullopt;
    chain.emplace_back(current, std::move(*name));
    if (current.kind() == SyntaxKind::NameRef) break;
    if (current.kind() != SyntaxKind::DotAccess) return std::nullopt;
    std::optional<SyntaxNode> receiver;
    for (SyntaxElement e : current.children()) {
      if (e.is_node()) {
        receiver = e.as_node();
        break;
      }
    }
    if (!receiver) return std::nullopt;
    current = *receiver;
  }
  const std::optional<SymbolIndex> root = lookup_name(ctx, SymbolNameRef::name(chain.back().second), scope);
  if (!root) return std::nullopt;
  ExprId value = ctx.push_expr(Expr::SymbolRef{*root, visible_version(ctx, *root, scope)});
  for (std::size_t i = chain.size() - 1; i-- > 0;)
    value = ctx.push_expr(Expr::FieldAccess{value, chain[i].second, std::nullopt});
  return value;
}

std::optional<ExprId> call_with_result_index(AnalysisContext& ctx, ExprId expr, std::uint64_t index) {
  const auto* call = ctx.expr(expr).as<Expr::Call>();
  if (!call) return std::nullopt;
  Expr::Call copy = *call;
  copy.result_index = static_cast<std::uint32_t>(index);
  return ctx.push_expr(std::move(copy));
}

}  // namespace orvane::engine::analysis::ir

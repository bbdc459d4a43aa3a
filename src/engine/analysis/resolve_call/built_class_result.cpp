// The class a builder chain has built, returned by the method that ends the chain.
#include <algorithm>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

std::optional<ValueType> built_class_result(AnalysisContext& ctx, FunctionIndex function, ExprId callee) {
  const auto* access = ctx.expr(callee).as<Expr::FieldAccess>();
  if (!access) return std::nullopt;
  const ExprId receiver = access->receiver;
  const std::optional<ValueType> r = resolve::resolve_expr(ctx, receiver);
  if (!r || !r->is(core::TypeKind::Table) || !r->table_index()) return std::nullopt;
  const std::optional<std::uint64_t> built = ctx.table(*r->table_index()).builder;
  if (!built) return ValueType::table(std::nullopt);
  const TableIndex k(*built);
  const std::optional<std::string> parent_name = ctx.function(function).returns_built_parent;
  if (parent_name && !k.is_global()) {
    // The file's classes are layered over the store's.
    if (const TableIndex* parent = ctx.classes.get(*parent_name)) {
      const TableIndex p = *parent;
      std::vector<TableIndex>& parents = ctx.table_mut(k).parents;
      if (std::find(parents.begin(), parents.end(), p) == parents.end()) parents.push_back(p);
    }
  }
  return ValueType::table(k);
}

}  // namespace orvane::engine::analysis::resolve_call

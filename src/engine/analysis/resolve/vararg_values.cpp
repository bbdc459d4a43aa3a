// Vararg values and the never-nil test.
#include <vector>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// What a file receives in `...`: the add-on's name and its namespace table.
ValueType file_level_vararg(AnalysisContext& ctx, std::uint64_t index) {
  if (index == 0) return ctx.addon_name ? ValueType::string_literal(*ctx.addon_name) : ValueType::string();
  if (index != 1) return ValueType::nil();
  if (ctx.addon_table) return ValueType::table(*ctx.addon_table);
  if (ctx.shared && ctx.store().addon_table_idx) return ValueType::table(*ctx.store().addon_table_idx);
  // No namespace table anywhere: each read gets a table of its own; the context's field stays unset.
  const TableIndex id(ctx.tables.size());
  ctx.tables.push_back(TableInfo{});
  return ValueType::table(id);
}

// The variadic types of the nearest enclosing function body that has them.
std::optional<ValueType> function_vararg(const AnalysisContext& ctx, ExprId id, std::uint64_t index) {
  const auto scope_of = ctx.vararg_scopes.find(id);
  if (scope_of == ctx.vararg_scopes.end()) return std::nullopt;
  const auto& payloads = ctx.resolve.scope_event_payloads;
  std::optional<ScopeIndex> scope = scope_of->second;
  // At most one step per scope, so a parent cycle cannot hold the walk.
  for (std::size_t steps = 0; scope && scope->value() < ctx.scopes.size() && steps <= ctx.scopes.size(); ++steps) {
    if (!payloads.empty()) {
      if (auto it = payloads.find(*scope); it != payloads.end()) {
        if (index < it->second.size()) return it->second[index];
        return std::nullopt;
      }
    }
    scope = ctx.scopes[scope->value()].parent;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ValueType> resolve_vararg_value(AnalysisContext& ctx, ExprId id, std::uint64_t index,
                                              bool file_level) {
  if (file_level) return file_level_vararg(ctx, index);
  return function_vararg(ctx, id, index);
}

bool expr_never_nil(AnalysisContext& ctx, ExprId id) {
  if (const auto* merge = ctx.expr(id).as<Expr::BranchMerge>()) {
    const std::vector<ExprId> members = merge->sources.to_vector();
    for (const ExprId member : members) {
      if (!platform::grow_stack([&] { return expr_never_nil(ctx, member); })) return false;
    }
    return true;
  }
  const std::optional<ValueType> type = resolve_expr(ctx, id);
  if (!type) return false;
  if (type->is(TypeKind::Union)) {
    for (const ValueType& m : type->members()) {
      if (m.is(TypeKind::Nil)) return false;
    }
    return true;
  }
  return !type->is(TypeKind::Nil);
}

}  // namespace orvane::engine::analysis::resolve

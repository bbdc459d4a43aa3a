// resolve_expr_uncached: one rule per Expr variant. The simple rules live here;
// the larger ones are the slots of rules.hpp, each handed a copy of the payload,
// since records may be appended or rewritten while a rule runs.
#include <utility>
#include <variant>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/resolve/value_views.hpp"
#include "engine/analysis/table_shape_type.hpp"
#include "engine/analysis/type_helpers.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

using core::ValueType;
using Type = std::optional<ValueType>;

// Call resolution types the call; then the call's result table and lowering's widening apply, in that order.
Type resolve_call_expr(AnalysisContext& ctx, ExprId id, Expr::Call call) {
  Type type = hooks_of(ctx).resolve_call(ctx, id, call);
  if (!type) return std::nullopt;
  if (!ctx.call_tables.empty()) {
    if (auto it = ctx.call_tables.find(id); it != ctx.call_tables.end()) type = table_shape_type(it->second, *type);
  }
  const auto& widenings = ctx.resolve_state.call_result_widenings;
  if (!widenings.empty()) {
    if (auto it = widenings.find(id); it != widenings.end()) {
      type = hooks_of(ctx).widen_deferred_type(*type, it->second);
    }
  }
  return type;
}

// Nil removed from the inner type when the witness can never be nil; else the inner type as it is.
Type resolve_class_narrow(AnalysisContext& ctx, Expr::ClassNarrow narrow) {
  Type inner = resolve_expr(ctx, narrow.inner);
  if (!expr_never_nil(ctx, narrow.witness)) return inner;
  if (!inner) return std::nullopt;
  return non_nil_type(*inner);
}

Type resolve_view(AnalysisContext& ctx, ExprKind kind, ExprId inner) {
  const Type type = resolve_expr(ctx, inner);
  if (!type) return std::nullopt;
  return view_of_type(kind, *type);
}

// The type tests of narrowing, with the analysis answering enumeration questions.
template <class Apply>
Type with_inner(AnalysisContext& ctx, ExprId inner, Apply&& apply) {
  const Type type = resolve_expr(ctx, inner);
  if (!type) return std::nullopt;
  return apply(*type);
}

}  // namespace

std::optional<ValueType> resolve_expr_uncached(AnalysisContext& ctx, ExprId id) {
  // A bad own id stops the unit of work here; a shared id reads the store.
  const Expr& e = ctx.expr(id);
  switch (e.kind()) {
    case ExprKind::Constant: return e.as<Expr::Constant>()->type;
    case ExprKind::SymbolRef: {
      const Expr::SymbolRef ref = *e.as<Expr::SymbolRef>();
      return ctx.version(ref.symbol, ref.version).resolved;
    }
    case ExprKind::Binary: return resolve_binary(ctx, id, Expr::Binary(*e.as<Expr::Binary>()));
    case ExprKind::Unary: return resolve_unary(ctx, id, Expr::Unary(*e.as<Expr::Unary>()));
    case ExprKind::SameAs: return resolve_expr(ctx, e.as<Expr::SameAs>()->inner);
    case ExprKind::Call: return resolve_call_expr(ctx, id, *e.as<Expr::Call>());
    case ExprKind::FunctionLiteral: return ValueType::function(e.as<Expr::FunctionLiteral>()->function);
    case ExprKind::TableConstructor: return ValueType::table(e.as<Expr::TableConstructor>()->table);
    case ExprKind::FieldAccess: return resolve_field_access(ctx, id, Expr::FieldAccess(*e.as<Expr::FieldAccess>()));
    case ExprKind::BracketIndex: {
      Expr::BracketIndex index = *e.as<Expr::BracketIndex>();
      return resolve_bracket_index(ctx, index.receiver, index.key, std::move(index.key_name));
    }
    case ExprKind::VarargValue: {
      const Expr::VarargValue vararg = *e.as<Expr::VarargValue>();
      return resolve_vararg_value(ctx, id, vararg.index, vararg.file_level);
    }
    case ExprKind::NonNilView: return resolve_view(ctx, e.kind(), e.as<Expr::NonNilView>()->inner);
    case ExprKind::TruthyView: return resolve_view(ctx, e.kind(), e.as<Expr::TruthyView>()->inner);
    case ExprKind::FalsyView: return resolve_view(ctx, e.kind(), e.as<Expr::FalsyView>()->inner);
    case ExprKind::ClassNarrow: return resolve_class_narrow(ctx, *e.as<Expr::ClassNarrow>());
    case ExprKind::OverloadReturn:
      return resolve_overload_return(ctx, id, Expr::OverloadReturn(*e.as<Expr::OverloadReturn>()));
    case ExprKind::WidenWith: {
      Expr::WidenWith widen = *e.as<Expr::WidenWith>();
      return with_inner(ctx, widen.inner, [&](const ValueType& t) { return ValueType::union_pair(t, widen.type); });
    }
    case ExprKind::NarrowExcludeType: {
      Expr::NarrowExcludeType narrow = *e.as<Expr::NarrowExcludeType>();
      return with_inner(ctx, narrow.inner,
                        [&](const ValueType& t) { return t.exclude_type(narrow.type, AnalysisNarrowContext(ctx)); });
    }
    case ExprKind::NarrowByType: {
      Expr::NarrowByType narrow = *e.as<Expr::NarrowByType>();
      return with_inner(ctx, narrow.inner,
                        [&](const ValueType& t) { return t.narrow_to_type(narrow.type, AnalysisNarrowContext(ctx)); });
    }
    case ExprKind::CallReturn: {
      const Expr::CallReturn ret = *e.as<Expr::CallReturn>();
      return for_loop_variable_type(ctx, ret.callee, ret.index, ret.argument);
    }
    case ExprKind::BranchMerge: return resolve_branch_merge(ctx, id, Expr::BranchMerge(*e.as<Expr::BranchMerge>()));
    case ExprKind::Unknown: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve

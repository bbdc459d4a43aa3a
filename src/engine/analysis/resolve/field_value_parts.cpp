// The parts a field's value expressions are split into, and the type tests of value lists.
#include "engine/analysis/resolve/field_value_parts.hpp"

#include <algorithm>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

// Splits value expressions into the parts that can supply a field's type and tests what the types
// say. The pairs map an expression to its recorded type; expansion keeps a definitely typed
// expression whole and otherwise descends through same-as links and `or` operands. A part without
// a recorded type can yield nothing but its own parts, so callers record the alternatives before
// they expand. Excluded expressions, held in the shared resolve state, are left out of expansions
// and split out of plain lists.
void ValuePairs::add(ExprId id, std::optional<ValueType> type) {
  // emplace leaves an existing entry alone, so a second pair for the same expression does not
  // change its recorded type. The size is read before the push and is therefore the new pair's
  // index.
  first_.emplace(id, pairs_.size());
  pairs_.emplace_back(id, std::move(type));
}

// The pointer leads into `pairs_`, so a later add may reallocate the vector and leave it dangling;
// read it before adding more pairs.
const std::optional<ValueType>* ValuePairs::recorded(ExprId id) const {
  auto it = first_.find(id);
  return it == first_.end() ? nullptr : &pairs_[it->second].second;
}

namespace {

bool is_or(const Expr& e) {
  const auto* b = e.as<Expr::Binary>();
  return b && b->op == OperatorCode::Or;
}

// `on_path` holds the expressions being descended through: expressions rewritten in
// place may loop back on themselves.
void alternatives(const AnalysisContext& ctx, ExprId expr, std::vector<ExprId>& out, IdSet<ExprId>& on_path) {
  // Stops at an expression that is already being descended through. The entry is erased on the way
  // out, so a part shared by two operands is listed twice. `(a or b) or c` gives `a or b`, `a`,
  // `b`, `c`.
  if (!on_path.insert(expr).second) return;
  const Expr& e = ctx.expr(expr);
  const auto descend = [&](ExprId part) {
    out.push_back(part);
    platform::grow_stack([&] { alternatives(ctx, part, out, on_path); });
  };
  if (const auto* same = e.as<Expr::SameAs>()) {
    descend(same->inner);
  } else if (is_or(e)) {
    const auto* b = e.as<Expr::Binary>();
    descend(b->lhs);
    descend(b->rhs);
  }
  on_path.erase(expr);
}

bool has_excluded_alternative(const AnalysisContext& ctx, ExprId expr) {
  const IdSet<ExprId>& excluded = ctx.resolve_state.excluded_value_exprs;
  if (excluded.empty()) return false;
  std::vector<ExprId> alts;
  value_alternatives(ctx, expr, alts);
  return std::any_of(alts.begin(), alts.end(), [&](ExprId a) { return excluded.contains(a); });
}

// The left operand of an `or` as a value: through same-as links, and the right side of
// an `a and b` found there.
ExprId or_left_value(const AnalysisContext& ctx, ExprId lhs) {
  // `seen` ends the walk when same-as links form a loop. For `a and b or c` the result is `b`: a
  // falsy `a` makes the `or` take `c`, so `a` never comes out as the value.
  IdSet<ExprId> seen;
  while (seen.insert(lhs).second) {
    const auto* same = ctx.expr(lhs).as<Expr::SameAs>();
    if (!same) break;
    lhs = same->inner;
  }
  const auto* b = ctx.expr(lhs).as<Expr::Binary>();
  return b && b->op == OperatorCode::And ? b->rhs : lhs;
}

void expand(const AnalysisContext& ctx, ExprId expr, const ValuePairs& pairs, std::vector<ExprId>& out,
            IdSet<ExprId>& on_path) {
  if (ctx.resolve_state.excluded_value_exprs.contains(expr)) return;
  const std::optional<ValueType>* type = pairs.recorded(expr);
  // A definite type is not enough when a part is excluded: `a or b` with `b` excluded is split, so
  // that `a` alone can contribute. A leaf that is untyped or holds Any falls through and appends
  // nothing.
  if (type && *type && !(*type)->contains_any() && !has_excluded_alternative(ctx, expr)) {
    out.push_back(expr);
    return;
  }
  if (!on_path.insert(expr).second) return;
  const Expr& e = ctx.expr(expr);
  const auto descend = [&](ExprId part) { platform::grow_stack([&] { expand(ctx, part, pairs, out, on_path); }); };
  if (const auto* same = e.as<Expr::SameAs>()) {
    descend(same->inner);
  } else if (is_or(e)) {
    const auto* b = e.as<Expr::Binary>();
    descend(or_left_value(ctx, b->lhs));
    descend(b->rhs);
  }
  on_path.erase(expr);
}

}  // namespace

void value_alternatives(const AnalysisContext& ctx, ExprId expr, std::vector<ExprId>& out) {
  IdSet<ExprId> on_path;
  alternatives(ctx, expr, out, on_path);
}

void expand_value_expr(const AnalysisContext& ctx, ExprId expr, const ValuePairs& pairs, std::vector<ExprId>& out) {
  IdSet<ExprId> on_path;
  expand(ctx, expr, pairs, out, on_path);
}

FieldValueExprs plain_field_value_exprs(const AnalysisContext& ctx, ExprId definition,
                                        std::span<const ExprId> further, bool definition_is_nil) {
  FieldValueExprs out;
  const auto* constant = ctx.expr(definition).as<Expr::Constant>();
  const bool shared_any = definition.is_global() && constant && constant->type.is(TypeKind::Any) &&
                          std::any_of(further.begin(), further.end(), [](ExprId id) { return !id.is_global(); });
  // The definition is dropped if it is nil, or a shared Any constant with a local value beside it,
  // but not when it is the sole value. A nil definition with further value `5` gives `5`, marked
  // incomplete; without further values it gives nil, complete.
  if (!further.empty() && (definition_is_nil || shared_any)) {
    out.exprs.assign(further.begin(), further.end());
    out.incomplete = true;
  } else {
    out.exprs.push_back(definition);
    out.exprs.insert(out.exprs.end(), further.begin(), further.end());
  }
  const IdSet<ExprId>& excluded = ctx.resolve_state.excluded_value_exprs;
  if (excluded.empty()) return out;
  std::vector<ExprId> replaced;
  for (ExprId x : out.exprs) {
    std::vector<ExprId> alts;
    value_alternatives(ctx, x, alts);
    if (std::none_of(alts.begin(), alts.end(), [&](ExprId a) { return excluded.contains(a); })) {
      replaced.push_back(x);
      continue;
    }
    for (ExprId a : alts) {
      const Expr& e = ctx.expr(a);
      // Same-as and `or` nodes are skipped because their parts follow in `alts`. `(a or b) or c`
      // with `b` excluded leaves `a` and `c`; a value whose leaves are all excluded vanishes, so
      // the list can end up empty.
      if (!e.as<Expr::SameAs>() && !is_or(e) && !excluded.contains(a)) replaced.push_back(a);
    }
  }
  out.exprs = std::move(replaced);
  return out;
}

bool expr_has_mixed_elements(const AnalysisContext& ctx, ExprId expr) {
  std::optional<TableIndex> table = expr_table_id(ctx, expr, false);
  if (!table) return false;
  const TableInfo& info = ctx.table(*table);
  if (info.item_count == 0 || !info.value_type || !info.value_type->is(TypeKind::Union)) return false;
  std::span<const ValueType> members = info.value_type->members();
  // `number | string` and `number | table` count as mixed, a union of tables and shapes does not.
  return members.size() >= 2 && std::any_of(members.begin(), members.end(), [](const ValueType& m) {
           return !m.is(TypeKind::Table) && !m.is(TypeKind::TableShape);
         });
}

bool type_is_uninformative(const AnalysisContext& ctx, const ValueType& type) {
  switch (type.kind()) {
    case TypeKind::Any:
    case TypeKind::Nil: return true;
    case TypeKind::Table: {
      std::optional<TableIndex> table = type.table_index();
      return !table || ctx.table(*table).is_bare();
    }
    case TypeKind::Union: {
      std::span<const ValueType> members = type.members();
      // One telling member is enough to make a union informative: `nil | number` is, `nil | any`
      // is not. For an intersection below it is the reverse, where a single member holding Any
      // spoils the whole.
      return std::all_of(members.begin(), members.end(), [&](const ValueType& m) {
        return platform::grow_stack([&] { return type_is_uninformative(ctx, m); });
      });
    }
    case TypeKind::Intersection: {
      std::span<const ValueType> members = type.members();
      return std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.contains_any(); });
    }
    default: return false;
  }
}

std::vector<ExprId> member_value_exprs_without_empty_tables(const AnalysisContext& ctx,
                                                            std::span<const ExprId> candidates,
                                                            const ValuePairs& pairs) {
  std::vector<ExprId> out;
  for (ExprId id : candidates) {
    const std::optional<ValueType>* type = pairs.recorded(id);
    // Candidates without a pair or without a type are kept, in their given order, since nothing
    // shows them to be empty tables.
    if (type && *type && type_is_empty_table(ctx, **type)) continue;
    out.push_back(id);
  }
  return out;
}

}  // namespace orvane::engine::analysis::resolve

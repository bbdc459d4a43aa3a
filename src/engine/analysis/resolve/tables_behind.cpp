// The table behind a symbol version or an expression without running the resolver
// again, and an expression's type as far as the memo already knows it.
#include <algorithm>
#include <utility>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/member_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/small_predicates.hpp"
#include "engine/analysis/resolve/value_views.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// Past this many nested steps the memo-only type gives up.
constexpr std::uint32_t MEMO_ONLY_DEPTH = 8;

// Looks at direct members only and passes over a Table that carries no id.
std::optional<TableIndex> first_table_member(const ValueType& type) {
  for (const ValueType& m : type.members()) {
    if (m.is(TypeKind::Table) && m.table_index()) return m.table_index();
  }
  return std::nullopt;
}

// Without shared data no table is excluded.
bool excluded_table(const AnalysisData& data, TableIndex table) {
  return data.shared && data.shared->excluded_tables.contains(table);
}

// The one table of an intersection that is not excluded, when every other member is
// `any`, a type variable or an excluded table.
std::optional<TableIndex> sole_intersection_table(const AnalysisData& data, const ValueType& type) {
  std::optional<TableIndex> sole;
  for (const ValueType& m : type.members()) {
    const std::optional<TableIndex> id = m.is(TypeKind::Table) ? m.table_index() : std::nullopt;
    if (id && !excluded_table(data, *id)) {
      // A second eligible table makes the choice ambiguous. Tables A and B give none, while A with
      // an excluded B, or A with any, gives A.
      if (sole) return std::nullopt;
      sole = id;
    } else if (!id && !m.is(TypeKind::Any) && !m.is(TypeKind::TypeVariable)) {
      // A Table without an id ends up here too and rules out the whole intersection.
      return std::nullopt;
    }
  }
  return sole;
}

// A union is content with its first table, however many it has; an intersection must leave exactly
// one candidate.
std::optional<TableIndex> table_of_version_type(const AnalysisData& data, const ValueType& type) {
  if (type.is(TypeKind::Table)) return type.table_index();
  if (type.is(TypeKind::Union)) return first_table_member(type);
  if (type.is(TypeKind::Intersection)) return sole_intersection_table(data, type);
  return std::nullopt;
}

// The table or one of its ancestors has the field in its own map.
bool table_has_field_in_chain(const AnalysisData& data, TableIndex table, std::string_view name) {
  const std::vector<TableIndex> chain = ancestor_tables(data, table);
  return std::any_of(chain.begin(), chain.end(), [&](TableIndex t) { return own_map_field(data, t, name); });
}

// The symbol's first version declares a constant of exactly that type (or of a union
// holding it); never for a shared symbol.
bool field_type_on_symbol(const AnalysisData& data, SymbolIndex symbol, const ValueType& type) {
  if (symbol.is_global()) return false;
  const Symbol& s = data.symbol(symbol);
  // Only the first version is examined, since the declared type is looked for there and not in
  // later assignments.
  if (s.versions.empty() || !s.versions.front().source) return false;
  const Expr::Constant* constant = data.expr(*s.versions.front().source).as<Expr::Constant>();
  if (!constant) return false;
  if (constant->type.eq(type)) return true;
  if (!constant->type.is(TypeKind::Union)) return false;
  const auto members = constant->type.members();
  return std::any_of(members.begin(), members.end(), [&](const ValueType& m) { return m.eq(type); });
}

// Picks the table that a field not yet known on the intersection should belong to. A shared table
// wins over local ones; a local table is taken only if the symbol's first version declares this
// very type.
std::optional<TableIndex> intersection_target(const AnalysisData& data, SymbolIndex symbol, const ValueType& type,
                                              std::string_view field) {
  std::vector<TableIndex> ids;
  for (const ValueType& m : type.members()) {
    if (const std::optional<TableIndex> id = m.is(TypeKind::Table) ? m.table_index() : std::nullopt) ids.push_back(*id);
  }
  // Once some member table, or an ancestor of it, has the field, no table is singled out.
  if (std::any_of(ids.begin(), ids.end(), [&](TableIndex t) { return table_has_field_in_chain(data, t, field); })) {
    return std::nullopt;
  }
  const auto shared = std::find_if(ids.begin(), ids.end(), [](TableIndex t) { return t.is_global(); });
  if (shared != ids.end()) return *shared;
  // With local tables 4 and 9 in that order, and the type declared on the symbol, the result is 4.
  if (!ids.empty() && field_type_on_symbol(data, symbol, type)) return ids.front();
  return std::nullopt;
}

// Finds the table of one side of an `or`. Nested `or` operands go back to expr_table_source, so a
// chain is unfolded by the two functions calling each other. For the rest, the direct table id is
// tried before the memoised type.
std::optional<TableIndex> operand_table_source(AnalysisContext& ctx, ExprId operand) {
  const Expr& e = ctx.expr(operand);
  if (const Expr::Binary* b = e.as<Expr::Binary>(); b && b->op == OperatorCode::Or) {
    return expr_table_source(ctx, operand);
  }
  // A bracket read is refused before the memo is consulted, so its element type can't stand in for
  // a table source.
  if (e.as<Expr::BracketIndex>()) return std::nullopt;
  if (const std::optional<TableIndex> table = expr_table_id(ctx, operand, false)) return table;
  const ValueType* memo = memo_type(ctx, operand);
  if (!memo) return std::nullopt;
  if (memo->is(TypeKind::Table)) return memo->table_index();
  // Takes the first table of an intersection as well, without the single-candidate rule that
  // version types follow.
  if (memo->is(TypeKind::Union) || memo->is(TypeKind::Intersection)) return first_table_member(*memo);
  return std::nullopt;
}

// Asks memo_type first and then the context's own memo vector. The pointer refers to stored data,
// so callers copy the type before doing more work.
const ValueType* memoised(const AnalysisContext& ctx, ExprId expr) {
  if (const ValueType* t = memo_type(ctx, expr)) return t;
  // The memo may be shorter than the id, so the index is checked first.
  if (expr.value() < ctx.expr_type_memo.size() && ctx.expr_type_memo[expr.value()]) {
    return &*ctx.expr_type_memo[expr.value()];
  }
  return nullptr;
}

// Joins the declared types of the field over all tables the receiver may be. Tables without a
// declared type for it are passed over and add no nil; if none has one, there is no result.
std::optional<ValueType> memo_only_field_type(AnalysisContext& ctx, const Expr::FieldAccess& access,
                                              std::uint32_t depth) {
  const std::optional<ValueType> receiver = memo_only_type(ctx, access.receiver, depth + 1);
  if (!receiver) return std::nullopt;
  std::vector<ValueType> types;
  for (const TableIndex table : member_table_ids_of_type(ctx, receiver->unwrapped())) {
    std::optional<FieldView> view = field_record_lookup(ctx, table, access.name);
    if (view && view->declared) types.push_back(std::move(*view->declared));
  }
  if (types.empty()) return std::nullopt;
  return ValueType::union_of(std::move(types));
}

}  // namespace

// Tries its sources from the most direct to the least: the argument that a call hands back, the
// defining expression's table, the version's resolved type, a shared table behind the definition,
// and finally an intersection member chosen by field. The first hit wins, so reordering the steps
// changes which table receives a write.
std::optional<TableIndex> symbol_version_table(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version,
                                               std::string_view field, ExprId value) {
  const std::optional<ExprId> def = ctx.version(symbol, version).source;
  if (def) {
    if (const Expr::Call* call = ctx.expr(*def).as<Expr::Call>()) {
      const auto returned = ctx.call_returns_argument.find(*def);
      // The recorded argument index is checked against this call's argument count before it is
      // used.
      if (returned != ctx.call_returns_argument.end() && returned->second < call->args.size()) {
        const Expr::SymbolRef* ref = ctx.expr(call->args[returned->second]).as<Expr::SymbolRef>();
        // For version 3 of x defined by a call that returns its argument x at version 2, the
        // search moves to version 2. Requiring a smaller version makes the recursion end.
        if (ref && ref->symbol == symbol && ref->version < version) {
          const std::uint64_t earlier = ref->version;
          const std::optional<TableIndex> passed = platform::grow_stack(
              [&] { return symbol_version_table(ctx, symbol, earlier, field, value); });
          // When the earlier version has no table, the call itself is still examined below.
          if (passed) return passed;
        }
      }
    }
    if (const std::optional<TableIndex> table = expr_table_id(ctx, *def, false)) return table;
  }
  const std::optional<ValueType> resolved = ctx.version(symbol, version).resolved;
  // The resolved type of a version defined by a bracket read is not used to name a table here.
  if (!(def && ctx.expr(*def).as<Expr::BracketIndex>()) && resolved) {
    if (const std::optional<TableIndex> table = table_of_version_type(ctx, *resolved)) return table;
  }
  if (def) {
    const std::optional<TableIndex> source = expr_table_source(ctx, *def);
    // Only a shared table is accepted from this source; a local one is dropped and the search goes
    // on.
    if (source && source->is_global()) return source;
  }
  // Assigning the constant nil never selects an intersection member.
  if (resolved && resolved->is(TypeKind::Intersection) && !is_nil_constant(ctx, value)) {
    return intersection_target(ctx, symbol, *resolved, field);
  }
  return std::nullopt;
}

// Sees through `or` and through views of an inner expression; every other form gives none.
std::optional<TableIndex> expr_table_source(AnalysisContext& ctx, ExprId expr) {
  const Expr& e = ctx.expr(expr);
  if (const Expr::Binary* b = e.as<Expr::Binary>()) {
    if (b->op != OperatorCode::Or) return std::nullopt;
    // Both ids are copied out, so the lookups below don't read them through a reference into the
    // expression storage.
    const ExprId lhs = b->lhs;
    const ExprId rhs = b->rhs;
    return platform::grow_stack([&]() -> std::optional<TableIndex> {
      // The right side goes first: in `t or {}` the new table is preferred, and the left side is
      // asked only if the right has none.
      if (const std::optional<TableIndex> right = operand_table_source(ctx, rhs)) return right;
      return operand_table_source(ctx, lhs);
    });
  }
  if (const std::optional<ExprId> inner = view_inner_expr(e)) {
    const ExprId next = *inner;
    return platform::grow_stack([&] { return expr_table_source(ctx, next); });
  }
  return std::nullopt;
}

// Reads what is already known and never starts the resolver, so none means not known yet, not that
// the expression has no type.
std::optional<ValueType> memo_only_type(AnalysisContext& ctx, ExprId expr, std::uint32_t depth) {
  for (;;) {
    if (const ValueType* memo = memoised(ctx, expr)) return *memo;
    // The memo was asked first, so an id beyond this file's expressions can still be answered from
    // there.
    if (expr.value() >= ctx.exprs.size()) return std::nullopt;
    const Expr& e = ctx.expr(expr);
    if (const auto* same = e.as<Expr::SameAs>()) {
      // Links are followed in the loop without recursion, but still count as depth: starting from
      // 0, seven are followed and the eighth gives up.
      if (++depth >= MEMO_ONLY_DEPTH) return std::nullopt;
      expr = same->inner;
      continue;
    }
    // Placed before the depth test because it needs no further step; the result is none while the
    // version is unresolved.
    if (const auto* ref = e.as<Expr::SymbolRef>()) return ctx.version(ref->symbol, ref->version).resolved;
    if (depth >= MEMO_ONLY_DEPTH) return std::nullopt;
    if (const auto* access = e.as<Expr::FieldAccess>()) {
      // Copied because the field lookup gets the mutable context while access points into its
      // expressions.
      const Expr::FieldAccess copy = *access;
      return platform::grow_stack([&] { return memo_only_field_type(ctx, copy, depth); });
    }
    if (e.as<Expr::NonNilView>() || e.as<Expr::TruthyView>()) {
      // The kind is taken before the recursion, then applied to the inner type so that the view's
      // narrowing isn't lost.
      const model::ExprKind kind = e.kind();
      const ExprId inner = e.as<Expr::NonNilView>() ? e.as<Expr::NonNilView>()->inner : e.as<Expr::TruthyView>()->inner;
      const std::optional<ValueType> type = platform::grow_stack([&] { return memo_only_type(ctx, inner, depth + 1); });
      if (!type) return std::nullopt;
      return view_of_type(kind, *type);
    }
    return std::nullopt;
  }
}

}  // namespace orvane::engine::analysis::resolve

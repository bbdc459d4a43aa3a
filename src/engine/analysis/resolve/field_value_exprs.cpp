// The value expressions that type an undeclared field: cross-file substitutes, map-table
// substitutes of mixed elements, `or` and same-as values split into their parts.
#include <algorithm>
#include <utility>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/resolve/class_field_group_exprs.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/field_value_parts.hpp"
#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/table_predicates.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// Chooses the expressions whose types make up an undeclared field. A definition that has no
// substitutes entry, is not deferred in the shared store and is no shared anonymous table gets its
// plain value list at once. Otherwise the definition, its file-local further values and its class
// group are resolved into one list of typed pairs, along with parts of their `or` and same-as
// values. Substitution reads those pairs first, and the fallback takes over when it has no answer,
// so the pairs must be built before either runs.
bool is_local(ExprId id) { return !id.is_global(); }

std::vector<ExprId> local_ids(std::span<const ExprId> ids) {
  std::vector<ExprId> out;
  std::copy_if(ids.begin(), ids.end(), std::back_inserter(out), is_local);
  return out;
}

bool contains_expr(const std::vector<ExprId>& list, ExprId id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void append_missing(std::vector<ExprId>& list, const std::vector<ExprId>& more) {
  for (ExprId id : more) {
    if (!contains_expr(list, id)) list.push_back(id);
  }
}

bool is_constant_nil(const AnalysisContext& ctx, ExprId id) {
  const auto* c = ctx.expr(id).as<Expr::Constant>();
  return c && c->type.is(TypeKind::Nil);
}

// A recorded type has two empty states: a null pointer means that no pair holds the expression, an
// empty optional that it was resolved without a type. Neither counts as an empty table.
bool is_empty_table(const AnalysisContext& ctx, const std::optional<ValueType>* type) {
  return type && *type && type_is_empty_table(ctx, **type);
}

// A table with a declared value type, or a shape with one, that does not hold Any.
bool has_definite_value_type(const AnalysisContext& ctx, const ValueType& type) {
  if (type.is(TypeKind::TableShape)) {
    const std::optional<ValueType>& value = type.table_shape().value_type;
    return value && !value->contains_any();
  }
  if (!type.is(TypeKind::Table) || !type.table_index()) return false;
  const std::optional<ValueType>& value = ctx.table(*type.table_index()).value_type;
  return value && !value->contains_any();
}

// State of one walk over one field. build_pairs fills `pairs`; the later steps look types up there
// instead of resolving again, so an expression outside the pairs reads as untyped. `further` is a
// view, so the caller's list must outlive the walk.
struct ValueExprWalk {
  AnalysisContext& ctx;
  ExprId def;
  std::span<const ExprId> further;
  bool def_is_nil;
  ValuePairs pairs;

  const std::optional<ValueType>* recorded(ExprId id) const { return pairs.recorded(id); }

  void add_resolved(ExprId id) { pairs.add(id, resolve_expr(ctx, id)); }

  std::vector<ExprId> expansions(std::span<const ExprId> ids) const {
    std::vector<ExprId> out;
    for (ExprId id : ids) expand_value_expr(ctx, id, pairs, out);
    return out;
  }

  // Steps 1 to 5 of the main part: the candidates with their types, then their alternatives.
  void build_pairs() {
    std::vector<ExprId> candidates{def};
    for (ExprId id : further) {
      if (is_local(id)) candidates.push_back(id);
    }
    append_missing(candidates, class_field_group_exprs(ctx, def));
    for (ExprId id : candidates) add_resolved(id);

    note_mixed_elements();

    // A global definition sits at index 0 and is left out: it is neither noted as an unresolved
    // read nor split into parts. With two local values and no group members, a global definition
    // leaves pairs 1 and 2, a local one pairs 0 to 2.
    const std::size_t tail_start = def.is_global() ? 1 : 0;
    const std::size_t tail_end = pairs.size();
    std::vector<ExprId> alternatives;
    for (std::size_t i = tail_start; i < tail_end; ++i) {
      if (!pairs.at(i).second) note_unresolved_read(ctx);
    }
    // Nested parts are already listed by value_alternatives, so the pairs added below lie past
    // `tail_end` and need no split of their own.
    for (std::size_t i = tail_start; i < tail_end; ++i) value_alternatives(ctx, pairs.at(i).first, alternatives);
    for (ExprId id : alternatives) {
      if (!pairs.holds(id)) add_resolved(id);
    }
  }

  void note_mixed_elements() {
    auto& state = ctx.resolve_state;
    // The mark is kept in the shared resolve state, so a definition once marked skips the table
    // checks on later walks.
    if (!state.field_value_table_substitutes.contains(def) || state.mixed_element_fields.contains(def)) return;
    IdSet<TableIndex> asked;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      std::optional<TableIndex> table = expr_table_id(ctx, pairs.at(i).first, false);
      if (!table || table->is_global() || ctx.table(*table).item_count == 0 || !asked.insert(*table).second) continue;
      if (table_contents_check(ctx, *table) == TableContents::Mixed) {
        state.mixed_element_fields.insert(def);
        return;
      }
    }
  }

  std::optional<FieldValueExprs> substitution(std::optional<ExprId> substitute) {
    const auto& state = ctx.resolve_state;
    std::vector<ExprId> values;
    if (is_local(def)) values.push_back(def);
    for (ExprId id : further) {
      if (is_local(id)) values.push_back(id);
    }
    append_missing(values, class_field_group_exprs(ctx, def));

    if (auto table = state.field_value_table_substitutes.find(def); table != state.field_value_table_substitutes.end()) {
      // One value is enough: a single `{}` among typed values makes the table substitute the whole
      // answer.
      const bool stands_alone =
          state.mixed_element_fields.contains(def) || std::any_of(values.begin(), values.end(), [&](ExprId v) {
            return expr_has_mixed_elements(ctx, v) || is_empty_table(ctx, recorded(v));
          });
      if (stands_alone) return FieldValueExprs{{table->second}, false};
    }

    std::vector<ExprId> expanded = expansions(values);
    // True for no values at all; one untyped or Any-holding value makes it false and lets the
    // empty tables be pruned.
    const bool definite = std::all_of(values.begin(), values.end(), [&](ExprId v) {
      const std::optional<ValueType>* type = recorded(v);
      return type && *type && !(*type)->contains_any();
    });
    if (!definite) prune_empty_tables(expanded);

    std::vector<ExprId> list;
    if (substitute) list.push_back(*substitute);
    list.insert(list.end(), expanded.begin(), expanded.end());
    // An empty list passes this test too, so a global definition with nothing to expand answers
    // with itself.
    if (def.is_global() &&
        std::all_of(list.begin(), list.end(), [&](ExprId id) { return is_constant_nil(ctx, id); })) {
      return FieldValueExprs{{def}, false};
    }
    // An expression without a recorded type counts as informative, which covers a substitute that
    // is not among the pairs.
    const bool informative = std::any_of(list.begin(), list.end(), [&](ExprId id) {
      const std::optional<ValueType>* type = recorded(id);
      return !type || !*type || !(*type)->is(TypeKind::Nil);
    });
    if (informative) return FieldValueExprs{std::move(list), true};
    // Reached when the list holds nothing but nil types. For a local `x or nil` with `x` of type
    // Any, expansion drops `x` and keeps nil; the unexpanded `or` is returned so that the
    // unsettled part is not lost.
    if (!substitute && !definite && !list.empty() && state.class_field_value_exprs.contains(def)) {
      return FieldValueExprs{std::move(values), true};
    }
    return std::nullopt;
  }

  void prune_empty_tables(std::vector<ExprId>& expanded) const {
    const auto empty = [&](ExprId id) { return is_empty_table(ctx, recorded(id)); };
    // A list of nothing but empty tables says nothing and is cleared. Otherwise they go when
    // another value tells the element type: `{}` beside a table of numbers is dropped, `{}` beside
    // a string stays.
    if (std::all_of(expanded.begin(), expanded.end(), empty)) {
      expanded.clear();
      return;
    }
    const bool definite_elsewhere = std::any_of(expanded.begin(), expanded.end(), [&](ExprId id) {
      const std::optional<ValueType>* type = recorded(id);
      return type && *type && has_definite_value_type(ctx, **type);
    });
    if (definite_elsewhere) std::erase_if(expanded, empty);
  }

  FieldValueExprs fallback() {
    const PreResolvedGlobals& store = ctx.store();
    if (shared_expr_is_anonymous_table(ctx, def)) {
      std::vector<ExprId> locals = local_ids(further);
      // Unlike in substitution, an untyped value does not count as informative here. One
      // informative local makes the locals replace the shared table; without one the table stands
      // alone.
      const bool informative = std::any_of(locals.begin(), locals.end(), [&](ExprId id) {
        const std::optional<ValueType>* type = recorded(id);
        return type && *type && !type_is_uninformative(ctx, **type);
      });
      if (informative) return {std::move(locals), true};
      return {{def}, false};
    }
    // A definition that came here through its substitutes entry need not be deferred, hence the
    // second test.
    if (!def.is_global() || !store.deferred_value_exprs.contains(def)) return plain();

    std::optional<ExprId> substitute;
    const auto& shared_subs = ctx.resolve_state.shared_value_substitutes;
    if (auto it = shared_subs.find(def); it != shared_subs.end()) substitute = it->second;
    const std::optional<ValueType>* def_type = recorded(def);
    const bool concrete_function =
        def_type && *def_type && (*def_type)->is_function_like() && !(*def_type)->contains_any_or_bare_function();

    bool marked = false;
    bool collect = false;
    // Searches for one local value worth collecting and stops at the first. A function beside a
    // concrete function definition, or an Any-holding value without expansion, just marks the
    // field; an untyped value without expansion does neither, so if there is nothing else the
    // plain list is used.
    for (ExprId m : further) {
      if (!is_local(m)) continue;
      const std::optional<ValueType>* type = recorded(m);
      if (!type || !*type) {
        if (!expansions({&m, 1}).empty()) {
          collect = true;
          break;
        }
        continue;
      }
      if (concrete_function && (*type)->is_function_like()) {
        marked = true;
        continue;
      }
      if ((*type)->contains_any() && expansions({&m, 1}).empty()) {
        marked = true;
        continue;
      }
      collect = true;
      break;
    }
    if (!collect) {
      if (marked) return {{substitute.value_or(def)}, false};
      return plain();
    }
    // The definition itself is not added; its substitute, if there is one, comes first.
    std::vector<ExprId> list;
    if (substitute) list.push_back(*substitute);
    std::vector<ExprId> expanded = expansions(further);
    list.insert(list.end(), expanded.begin(), expanded.end());
    return {std::move(list), true};
  }

  FieldValueExprs plain() const { return plain_field_value_exprs(ctx, def, further, def_is_nil); }
};

}  // namespace

FieldValueExprs field_value_exprs(AnalysisContext& ctx, ExprId definition, std::span<const ExprId> further,
                                  bool definition_is_nil) {
  const auto& substitutes = ctx.resolve_state.field_value_substitutes;
  if (!substitutes.contains(definition)) {
    const bool deferred = definition.is_global() && ctx.store().deferred_value_exprs.contains(definition);
    if (!deferred && !shared_expr_is_anonymous_table(ctx, definition)) {
      return plain_field_value_exprs(ctx, definition, further, definition_is_nil);
    }
    seed_shared_value(ctx, definition, further);
  }

  ValueExprWalk walk{ctx, definition, further, definition_is_nil, {}};
  walk.build_pairs();
  // Searched after seeding and resolving, so an entry made in the meantime counts.
  if (auto it = substitutes.find(definition); it != substitutes.end()) {
    if (std::optional<FieldValueExprs> out = walk.substitution(it->second)) return std::move(*out);
  }
  return walk.fallback();
}

}  // namespace orvane::engine::analysis::resolve

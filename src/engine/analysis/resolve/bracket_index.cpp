// Bracket reads `t[k]`: literal and typed keys, declared key and value types,
// tables filled by bracket writes, table shapes, and unions and intersections of those.
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/key_string_literals.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/resolve/small_type_operations.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "engine/analysis/type_relation.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;
using Type = std::optional<ValueType>;

namespace {

bool key_fits(AnalysisContext& ctx, const ValueType& key, const ValueType& expected) {
  return type_fits(ctx, ctx.expr_type_memo, key, expected);
}

// A field on the table or its parents: its declared type, else its value's type.
Type found_field_type(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const FieldInfo* field = find_field(ctx, table, name);
  if (!field) return std::nullopt;
  if (field->ty) return field->ty;
  // The id is copied before resolving, so the field pointer is not used once resolving may have
  // changed the tables.
  const ExprId value = field->value_expr;
  return resolve_expr(ctx, value);
}

// Every own field's type free of type variables, with nil: a missing key reads as nil.
Type field_union(AnalysisContext& ctx, TableIndex table) {
  std::vector<std::string> names;
  {
    // The inner block ends the life of the `info` reference before anything is looked up or
    // resolved; only the copied names go on.
    const TableInfo& info = ctx.table(table);
    // A declared key type means the table is described by its key and value types, so no union of
    // its fields is built.
    if (info.key_type) return std::nullopt;
    names.reserve(info.fields.size());
    for (const auto& entry : info.fields) names.push_back(entry.first);
  }
  struct Noted {
    Type declared;
    ExprId value;
  };
  // Declared types and value ids are all gathered before the first resolve_expr call, so the loop
  // that resolves holds no pointer into the field maps.
  std::vector<Noted> noted;
  noted.reserve(names.size());
  for (const std::string& name : names) {
    // Fills the cross-file cache of a shared table's field; the answer is not needed.
    if (table.is_global()) (void)field_record_lookup(ctx, table, name);
    if (const FieldInfo* field = find_field(ctx, table, name)) noted.push_back({field->ty, field->value_expr});
  }
  std::vector<ValueType> kept;
  for (Noted& n : noted) {
    Type type = n.declared ? std::move(n.declared) : resolve_expr(ctx, n.value);
    // Fields without a type yet are skipped rather than blocking the answer: with a string, b
    // number and c untyped, the result is string | number | nil.
    if (!type || type->contains_type_variable()) continue;
    add_unless_equivalent(ctx, kept, *type);
  }
  // Tested before nil is added; otherwise a table without any typed field would read as plain nil.
  if (kept.empty()) return std::nullopt;
  kept.push_back(ValueType::nil());
  return ValueType::union_of(std::move(kept));
}

// The element types of a table with named fields that is also filled by writes;
// `settled` false means the answer is no type for now.
Type element_union(AnalysisContext& ctx, TableIndex table, bool& settled) {
  settled = true;
  // Positional items make the answer unsettled here, and the caller then gives no type.
  if (!ctx.table(table).items.empty()) {
    settled = false;
    return std::nullopt;
  }
  // The keys are copied out first because resolving one may reach the bracket-write map again.
  std::vector<ExprId> keys;
  if (auto it = ctx.resolve_state.table_bracket_writes.find(table); it != ctx.resolve_state.table_bracket_writes.end()) {
    for (const BracketWrite& w : it->second) keys.push_back(w.key);
  }
  for (ExprId key : keys) {
    // One untyped key is enough to hold back the whole answer, whatever the other writes would
    // give.
    if (!resolve_expr(ctx, key)) {
      settled = false;
      return std::nullopt;
    }
  }
  std::optional<std::vector<ValueType>> elements = table_element_types(ctx, table, false);
  if (!elements) {
    settled = false;
    return std::nullopt;
  }
  return union_of_narrowed_members(std::move(*elements));
}

Type table_index_type(AnalysisContext& ctx, TableIndex table, ExprId receiver, ExprId key,
                      const std::optional<std::string>& key_name) {
  if (key_name) {
    // A field that exists but has no type yet does not end the search; the steps below still get
    // their turn.
    if (Type type = found_field_type(ctx, table, *key_name)) return type;
  }
  const ResolveHooks& hooks = hooks_of(ctx);
  if (Type value_type = ctx.table(table).value_type) {
    if (value_type->contains_type_variable()) {
      const std::vector<ValueType> args = hooks.collect_self_type_args(ctx, receiver);
      if (!args.empty()) {
        const std::vector<std::string> params = ctx.table(table).generic_params;
        BindingMap bindings;
        // Parameters and arguments pair up by position, and the shorter list sets the limit. With
        // params K, V and args string, number, a value type V becomes number; with string alone, V
        // stays unbound.
        for (std::size_t i = 0; i < params.size() && i < args.size(); ++i) bindings.insert_or_assign(params[i], args[i]);
        return hooks.substitute_type_vars(ctx, *value_type, bindings);
      }
    }
    // Also reached when the value type has type variables but the receiver supplies no arguments;
    // the variables are then returned as they are.
    return value_type;
  }

  if (const Type key_type = resolve_expr(ctx, key)) {
    std::vector<ValueType> found;
    // The key's type may list several literals. For a key typed "a" | "b" on a table whose only
    // field is a number a, the missing b is skipped and the result is number, without nil.
    for (const std::string& name : key_string_literals(*key_type)) {
      if (Type type = found_field_type(ctx, table, name)) add_unless_equivalent(ctx, found, *type);
    }
    if (!found.empty()) return ValueType::union_of(std::move(found));
  }
  // A named table ends here with any, so the inference below from writes and fields applies to
  // unnamed tables only.
  if (ctx.table(table).name) return ValueType::any();

  const bool late = ctx.resolve_state.late_phase_flag;
  const bool dynamic = ctx.resolve_state.dynamic_key_tables.contains(table);
  if (!ctx.table(table).fields.empty() && table_has_element_writes(ctx, table)) {
    // Before the late phase an unsettled element union returns no type at once, instead of a field
    // union that would leave out the written elements. A settled one without a type falls through
    // to the fields.
    if (!late) {
      bool settled = true;
      Type elements = element_union(ctx, table, settled);
      if (!settled) return std::nullopt;
      if (elements) return elements;
    } else if (dynamic) {
      // In the late phase element types are no longer collected here: a table with dynamic keys
      // reads as any, and one without them goes on to its field union.
      return ValueType::any();
    }
  }
  if (Type fields = field_union(ctx, table)) return fields;
  // Last resort for a dynamic table whose fields gave no type; before the late phase the read
  // stays untyped.
  if (late && dynamic) return ValueType::any();
  return std::nullopt;
}

Type composite_index_type(AnalysisContext& ctx, const ValueType& receiver, ExprId key,
                          const std::optional<std::string>& key_name) {
  for (const ValueType& m : receiver.members()) {
    // One Table member without id makes the whole read any. This pass also guarantees that every
    // Table member in the loop below has an id to dereference.
    if (m.is(TypeKind::Table) && !m.table_index()) return ValueType::any();
  }
  const Type key_type = resolve_expr(ctx, key);
  std::vector<ValueType> found;
  for (const ValueType& m : receiver.members()) {
    if (m.is(TypeKind::TableShape)) {
      if (Type type = shape_index_type(ctx, m.table_shape(), key_name, key_type)) {
        add_unless_equivalent(ctx, found, *type);
      }
      continue;
    }
    if (!m.is(TypeKind::Table)) continue;
    const TableIndex table = *m.table_index();
    if (key_name) {
      if (Type type = found_field_type(ctx, table, *key_name)) {
        add_unless_equivalent(ctx, found, *type);
        // A typed named field takes precedence, so this member's declared value type is not added
        // as well.
        continue;
      }
    }
    // Copies: the subtype test may resolve, and tables may be appended meanwhile.
    const Type declared_key = ctx.table(table).key_type;
    // The member is skipped only when both key types are known and do not fit. An untyped key
    // still collects the value type.
    if (key_type && declared_key && !key_fits(ctx, *key_type, *declared_key)) continue;
    if (const Type value_type = ctx.table(table).value_type) add_unless_equivalent(ctx, found, *value_type);
  }
  if (found.empty()) return std::nullopt;
  // A single type needs no intersection around it. For string and number from two members, a union
  // receiver gives string | number and an intersection receiver gives their intersection.
  if (found.size() == 1 || receiver.is(TypeKind::Union)) return ValueType::union_of(std::move(found));
  return ValueType::intersection(std::move(found));
}

}  // namespace

Type shape_index_type(AnalysisContext& ctx, const core::TableShape& shape, const std::optional<std::string>& key,
                      const Type& key_type) {
  if (key) {
    for (const core::TableShapeField& field : shape.fields) {
      // A named field wins over the shape's value type, and its key is not checked against the key
      // type.
      if (field.name == *key) return field.type;
    }
  }
  if (!shape.value_type) return std::nullopt;
  // A shape with a value type but no key type is read like an array: a key that does not fit
  // number gives no type.
  const ValueType expected = shape.key_type ? *shape.key_type : ValueType::number();
  if (key_type && !key_fits(ctx, *key_type, expected)) return std::nullopt;
  return shape.value_type;
}

Type resolve_bracket_index(AnalysisContext& ctx, ExprId receiver, ExprId key, std::optional<std::string> key_name) {
  const Type receiver_type = resolve_expr(ctx, receiver);
  if (!receiver_type) return std::nullopt;
  if (receiver_type->is(TypeKind::Any)) return ValueType::any();
  // `inner` refers into receiver_type, which has to stay alive until the switch is done.
  const ValueType& inner = receiver_type->unwrapped();
  switch (inner.kind()) {
    case TypeKind::Union:
    case TypeKind::Intersection: return composite_index_type(ctx, inner, key, key_name);
    case TypeKind::TableShape: {
      const core::TableShape& shape = inner.table_shape();
      // The key type is passed as absent, so the fit test is skipped and any shape with a value
      // type answers here. Only shapes without one reach the closed-shape rule.
      if (Type type = shape_index_type(ctx, shape, key_name, std::nullopt)) return type;
      if (shape.closed) return shape_dynamic_key_type(ctx, shape, key);
      return std::nullopt;
    }
    case TypeKind::Table: {
      const std::optional<TableIndex> table = inner.table_index();
      if (!table) return ValueType::any();
      return table_index_type(ctx, *table, receiver, key, key_name);
    }
    default: return std::nullopt;
  }
}

}  // namespace orvane::engine::analysis::resolve

// Small type operations: named tables, shape keys, table id substitution, element writes.
#include "engine/analysis/resolve/small_type_operations.hpp"

#include <vector>

#include "engine/analysis/resolve/key_string_literals.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/type_equivalence.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

// Keeps first-seen order and the first of several equivalent types; each call compares against the
// whole list.
void add_unless_equivalent(const AnalysisData& data, std::vector<ValueType>& list, const ValueType& type) {
  for (const ValueType& kept : list) {
    if (types_equivalent(data, kept, type, 0)) return;
  }
  list.push_back(type);
}

// Union members are searched depth first in their stored order, nested unions included. An
// intersection gives none, even when it holds a named table.
std::optional<std::pair<TableIndex, std::string>> named_table_of_type(const AnalysisData& data,
                                                                      const ValueType& type) {
  if (type.is(TypeKind::Table)) {
    const std::optional<TableIndex> id = type.table_index();
    if (!id) return std::nullopt;
    const std::optional<std::string>& name = data.table(*id).name;
    if (!name) return std::nullopt;
    return std::make_pair(*id, *name);
  }
  if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members()) {
      // The nesting of the type sets the recursion depth, hence grow_stack around each step.
      if (auto found = platform::grow_stack([&] { return named_table_of_type(data, m); })) return found;
    }
  }
  return std::nullopt;
}

std::optional<ValueType> shape_dynamic_key_type(AnalysisContext& ctx, const core::TableShape& shape, ExprId key) {
  std::vector<std::string> names;
  // A key without a type leaves the list empty, which leads to the fallback over all fields.
  if (const std::optional<ValueType> key_type = resolve_expr(ctx, key)) names = key_string_literals(*key_type);
  std::vector<ValueType> found;
  for (const std::string& name : names) {
    for (const core::TableShapeField& field : shape.fields) {
      if (field.name == name) {
        add_unless_equivalent(ctx, found, field.type);
        // Only the first field of that name counts for each literal.
        break;
      }
    }
  }
  // One match is enough: for the key "a" or "z" on a shape with just the field a, the result is
  // the type of a, without nil.
  if (!found.empty()) return ValueType::union_of(std::move(found));
  for (const core::TableShapeField& field : shape.fields) {
    if (!field.type.contains_type_variable()) add_unless_equivalent(ctx, found, field.type);
  }
  // Tested before nil is added, so a shape with no usable field gives no type instead of plain
  // nil.
  if (found.empty()) return std::nullopt;
  found.push_back(ValueType::nil());
  return ValueType::union_of(std::move(found));
}

// With from 3 and to 7, the union of Table(3) and nil becomes the union of Table(7) and nil. A
// Table without an id is left as it is, and types nested in other kinds are not entered.
ValueType substitute_table_id(ValueType type, TableIndex from, TableIndex to) {
  if (type.is(TypeKind::Table)) {
    return type.table_index() == from ? ValueType::table(to) : type;
  }
  if (!type.is(TypeKind::Union) && !type.is(TypeKind::Intersection)) return type;
  // Read before the members are moved out, since the type can't be asked for its kind afterwards.
  const bool is_union = type.is(TypeKind::Union);
  std::vector<ValueType> members = std::move(type).into_members();
  for (ValueType& m : members) {
    m = platform::grow_stack([&] { return substitute_table_id(std::move(m), from, to); });
  }
  return is_union ? ValueType::union_of(std::move(members)) : ValueType::intersection(std::move(members));
}

bool table_has_element_writes(AnalysisContext& ctx, TableIndex table) {
  // The recorded appends answer by a lookup; the hook is asked only when there are none.
  if (ctx.resolve_state.table_bracket_writes.contains(table)) return true;
  return !hooks_of(ctx).table_stored_values(ctx, table).empty();
}

}  // namespace orvane::engine::analysis::resolve

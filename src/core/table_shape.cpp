// Table shape constructors and the lookups of fields through shapes.
#include <algorithm>

#include "core/value_type.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::core {
namespace {

// Visits every TableShape reached through aliases and union/intersection
// members, in order; stops when `visit` returns true.
template <typename Visit>
bool walk_shapes(const ValueType& type, Visit& visit) {
  // Aliases are peeled in a loop, so a chain of them costs no recursion. Other wrappers are not
  // opened, and shapes inside them go unvisited.
  const ValueType* t = &type;
  while (t->is(TypeKind::OpaqueAlias)) t = &t->inner();
  switch (t->kind()) {
    case TypeKind::TableShape: return visit(t->table_shape());
    case TypeKind::Union:
    case TypeKind::Intersection:
      for (const auto& m : t->members()) {
        // A true from a nested member ends the whole walk, not just this union's part.
        if (platform::grow_stack([&] { return walk_shapes(m, visit); })) return true;
      }
      return false;
    default: return false;
  }
}

template <typename Entry>
void sort_by_name(std::vector<Entry>& entries) {
  // Stable, so entries with equal names keep their given order and the lookups below find the
  // first one given.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return std::string_view(a.name) < std::string_view(b.name); });
}

}  // namespace

TableShape TableShape::create(std::vector<TableShapeField> fields, std::vector<TableShapeFieldDef> field_defs) {
  sort_by_name(fields);
  sort_by_name(field_defs);
  TableShape shape;
  shape.fields = std::move(fields);
  shape.field_defs = std::move(field_defs);
  return shape;
}

// Leaves field_defs empty. Without a key_type the shape still counts as indexed, but
// collect_field_types never falls back to its value_type.
TableShape TableShape::with_value_type(std::vector<TableShapeField> fields, std::optional<ValueType> key_type,
                                       ValueType value_type) {
  sort_by_name(fields);
  TableShape shape;
  shape.fields = std::move(fields);
  shape.value_type = std::move(value_type);
  shape.key_type = std::move(key_type);
  return shape;
}

// The result points into the shape's own field_defs, so it must not outlive them; null when no
// shape defines the name.
const ExternalLocation* ValueType::find_shape_field_def(std::string_view name) const {
  const ExternalLocation* found = nullptr;
  auto visit = [&](const TableShape& shape) {
    for (const auto& def : shape.field_defs) {
      if (def.name == name) {
        found = &def.location;
        return true;
      }
    }
    return false;
  };
  walk_shapes(*this, visit);
  return found;
}

void ValueType::collect_indexed_shapes(std::vector<const TableShape*>& out) const {
  auto visit = [&](const TableShape& shape) {
    if (shape.value_type) out.push_back(&shape);
    // False keeps the walk going, so later union members are collected too.
    return false;
  };
  walk_shapes(*this, visit);
}

void ValueType::collect_shape_field_names(std::vector<std::string>& out) const {
  auto visit = [&](const TableShape& shape) {
    // Appends without clearing or removing duplicates: shapes {x, y} and {x} add x, y, x.
    for (const auto& f : shape.fields) out.push_back(f.name);
    return false;
  };
  walk_shapes(*this, visit);
}

void ValueType::collect_field_types(std::string_view name, std::vector<ValueType>& out) const {
  auto visit = [&](const TableShape& shape) {
    auto it = std::find_if(shape.fields.begin(), shape.fields.end(),
                           [&](const TableShapeField& f) { return f.name == name; });
    // A named field wins over the indexer within its shape. With a: number and string keys to
    // boolean, "a" adds number and "b" adds boolean.
    if (it != shape.fields.end()) {
      out.push_back(it->type);
    } else if (shape.key_type && shape.key_type->is_plain_string() && shape.value_type) {
      out.push_back(*shape.value_type);
    }
    return false;
  };
  walk_shapes(*this, visit);
}

}  // namespace orvane::core

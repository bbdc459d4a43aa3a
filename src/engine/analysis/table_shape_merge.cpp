// A declared table type extended with the fields its values' shapes add.
#include "engine/analysis/table_shape_merge.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/field_lookup.hpp"

namespace orvane::engine::analysis {

namespace {

using core::TableShape;
using core::TableShapeField;
using core::TableShapeFieldDef;
using core::TypeKind;
using core::ValueType;

// Widens a table type with fields that appear only in the shapes of its values, by intersecting it
// with one new shape. collect_shapes first gathers pointers to the shapes, not copies, so the
// values must stay alive while they are merged. The merge then skips names the table already has
// and joins the types of names that several shapes share.
void collect_shapes(const ValueType& value, std::vector<const TableShape*>& out) {
  const ValueType& type = value.unwrapped();
  if (type.is(TypeKind::TableShape)) {
    out.push_back(&type.table_shape());
  } else if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection)) {
    // Members are unwrapped but not descended into, so a shape in a union nested inside this one
    // is not collected.
    for (const ValueType& m : type.members()) {
      if (const ValueType& u = m.unwrapped(); u.is(TypeKind::TableShape)) out.push_back(&u.table_shape());
    }
  }
}

}  // namespace

std::optional<ValueType> merge_types_into_table_shape(const AnalysisData& data, const ValueType& table_type,
                                                      std::span<const ValueType> values) {
  const std::optional<TableIndex> table =
      table_type.is(TypeKind::Table) ? table_type.table_index() : std::nullopt;
  if (!table || values.empty()) return std::nullopt;
  std::vector<const TableShape*> shapes;
  for (const ValueType& v : values) collect_shapes(v, shapes);

  std::vector<TableShapeField> added;
  std::vector<TableShapeFieldDef> defs;
  for (const TableShape* shape : shapes) {
    for (const TableShapeField& f : shape->fields) {
      // The table's own field (declared or assigned) stays the answer for its name.
      if (find_field(data, *table, f.name)) continue;
      auto same = std::find_if(added.begin(), added.end(), [&](const TableShapeField& a) { return a.name == f.name; });
      if (same == added.end()) {
        added.push_back(f);
        // The first shape that brings a name also supplies its definition; later shapes only widen
        // the type.
        for (const TableShapeFieldDef& d : shape->field_defs) {
          if (d.name == f.name) {
            defs.push_back(d);
            break;
          }
        }
      } else if (!same->type.eq(f.type)) {
        // For a table with neither field, the shapes {a: number} and {a: string, b: string} add a
        // as number | string and b as string.
        same->type = ValueType::union_pair(std::move(same->type), f.type);
      }
    }
  }
  if (added.empty()) return std::nullopt;
  return ValueType::intersection(
      {table_type, ValueType::table_shape(TableShape::create(std::move(added), std::move(defs)))});
}

}  // namespace orvane::engine::analysis

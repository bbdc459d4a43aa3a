// A call's result type re-targeted to its result table.
#include "engine/analysis/table_shape_type.hpp"

#include <vector>

namespace orvane::engine::analysis {

namespace {

// Points the table parts of a type at one given table, whether the type is a table itself or a
// union with table members.
bool is_table_member(const core::ValueType& t) {
  return t.is(core::TypeKind::Table) || t.is(core::TypeKind::TableShape);
}

}  // namespace

core::ValueType table_shape_type(model::TableIndex table, const core::ValueType& type) {
  if (is_table_member(type)) return core::ValueType::table(table);
  // Other kinds come back unchanged, including an intersection that has a table among its members.
  if (!type.is(core::TypeKind::Union)) return type;
  std::vector<core::ValueType> members;
  members.reserve(type.members().size());
  for (const core::ValueType& m : type.members()) {
    // In A | B | nil both tables become the same Table, so the list given to union_of can hold
    // equal members.
    members.push_back(is_table_member(m) ? core::ValueType::table(table) : m);
  }
  return core::ValueType::union_of(std::move(members));
}

}  // namespace orvane::engine::analysis

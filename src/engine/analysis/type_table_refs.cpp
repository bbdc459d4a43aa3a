// The tables a type refers to, and the open-fields test.
#include "engine/analysis/type_table_refs.hpp"

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

// Walks the type only, never the table records behind the ids, so a table that refers to itself
// cannot make it loop. The list is not cleared first, and ids follow member order.
void collect_type_table_refs(const ValueType& type, std::vector<TableIndex>& out) {
  switch (type.kind()) {
    case TypeKind::Table:
      if (const std::optional<TableIndex> id = type.table_index()) out.push_back(*id);
      return;
    case TypeKind::Union:
    case TypeKind::Intersection:
      for (const ValueType& member : type.members())
        platform::grow_stack([&] { collect_type_table_refs(member, out); });
      return;
    case TypeKind::OpaqueAlias:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
      platform::grow_stack([&] { collect_type_table_refs(type.inner(), out); });
      return;
    // Function signatures and table shapes end here, so tables named inside them are not
    // collected.
    default:
      return;
  }
}

bool table_has_open_fields(const AnalysisData& data, TableIndex table) {
  const TableInfo& info = data.table(table);
  if (info.open_fields) return true;
  // A grandparent's open fields do not count, as parents are not followed further.
  for (const TableIndex parent : info.parents)
    if (data.table(parent).open_fields) return true;
  return false;
}

}  // namespace orvane::engine::analysis

// Table operations of the context.
#include "engine/analysis/table_operations.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

bool type_is_open_table(const AnalysisData& data, const ValueType& type) {
  if (type.is_plain_table()) return true;
  if (type.is(TypeKind::TableShape)) {
    const core::TableShape& shape = type.table_shape();
    return shape.fields.empty() && !shape.key_type && !shape.value_type;
  }
  const std::optional<TableIndex> id = type.table_index();
  if (!id || !id->is_global()) return false;
  const TableInfo& t = data.table(*id);
  if (t.name || !t.fields.empty() || t.key_type || t.value_type || !t.parents.empty() || t.base || t.marker_flag)
    return false;
  if (data.field_overlay.empty()) return true;
  auto it = data.field_overlay.find(*id);
  return it == data.field_overlay.end() || it->second.empty();
}

}  // namespace orvane::engine::analysis

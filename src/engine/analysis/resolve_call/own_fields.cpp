// A table's own field as this file sees it.
#include "engine/analysis/resolve_call/own_fields.hpp"

#include "engine/analysis/field_lookup.hpp"

namespace orvane::engine::analysis::resolve_call {

const FieldInfo* own_table_field(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (table.is_global())
    if (const FieldInfo* changed = overlay_field(data, table, name)) return changed;
  return data.table(table).fields.find(name);
}

}  // namespace orvane::engine::analysis::resolve_call

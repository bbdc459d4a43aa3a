// Class extensions of the file and when they may supply a field.
#include "engine/analysis/class_extensions.hpp"

#include <algorithm>

namespace orvane::engine::analysis {

namespace {

// A non-global id marks an expression of this file. The definition may come from the shared store
// while a later assignment is local, so both places are checked.
bool has_local_value(const FieldInfo& f) {
  if (!f.value_expr.is_global()) return true;
  return std::any_of(f.other_exprs.begin(), f.other_exprs.end(), [](ExprId e) { return !e.is_global(); });
}

}  // namespace

// The overlay is asked first, since a local assignment on the class must win over its extensions.
// An overlay entry that holds only shared expressions does not block the lookup.
bool extension_lookup_allowed(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (!data.field_overlay.empty()) {
    auto it = data.field_overlay.find(table);
    if (it != data.field_overlay.end() && !it->second.empty()) {
      // The file assigns the field on the class itself: that assignment answers.
      const FieldInfo* own = it->second.find(name);
      if (own && has_local_value(*own)) return false;
    }
  }
  // This test must come before the store lookup: `position()` is used as an index into the store's
  // tables, which means something for shared ids alone.
  if (!table.is_global()) return false;
  const TableInfo* info = data.store().tables.find(table.position());
  if (!info || !info->name) return false;
  if (info->fields.empty()) return true;
  const FieldInfo* declared = info->fields.find(name);
  // A name the shared class does not declare is open to extensions; for a declared one the service
  // below decides.
  if (!declared) return true;
  return data.services->shared_field_is_open(data, *declared, *info->name, name);
}

const FieldInfo* class_extension_field(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (data.class_extensions.empty()) return nullptr;
  auto it = data.class_extensions.find(table);
  if (it == data.class_extensions.end() || !extension_lookup_allowed(data, table, name)) return nullptr;
  const std::optional<TableIndex> found = first_table_with_local_field(data, it->second, name);
  // The search returned a table whose `fields` hold this name, so the result is null only when no
  // extension assigned it.
  return found ? data.table(*found).fields.find(name) : nullptr;
}

// The order of `tables` decides between several matches. A table that has the field with shared
// values alone is passed over, and the search goes on to the next one.
std::optional<TableIndex> first_table_with_local_field(const AnalysisData& data, std::span<const TableIndex> tables,
                                                       std::string_view name) {
  for (TableIndex id : tables) {
    // Extension tables are the file's own: a shared id is out of the own list's range.
    const FieldInfo* f = data.tables.at(id.value(), "extension table").fields.find(name);
    if (f && has_local_value(*f)) return id;
  }
  return std::nullopt;
}

ExtensionTables extension_tables_and_owners(const AnalysisData& data, TableIndex table) {
  ExtensionTables out;
  if (data.class_extensions.empty()) return out;
  auto it = data.class_extensions.find(table);
  if (it == data.class_extensions.end()) return out;
  out.tables = it->second;
  // An owner is added once per matching pair, so one paired with two of the tables is listed
  // twice.
  for (const ExtensionOwner& pair : data.extension_owners) {
    if (std::find(out.tables.begin(), out.tables.end(), pair.table) != out.tables.end())
      out.owners.push_back(pair.owner);
  }
  // Sorting makes the defaulted `==` independent of the order of `extension_owners`; `tables`
  // keeps its stored order, so a different order there does compare unequal.
  std::sort(out.owners.begin(), out.owners.end());
  return out;
}

}  // namespace orvane::engine::analysis

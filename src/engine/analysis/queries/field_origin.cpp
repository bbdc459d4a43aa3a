// Where a field comes from: the table that first declares an inherited field, and
// the place its definition is written.
#include "engine/analysis/queries/field_origin.hpp"

#include "engine/analysis/queries/other_file_path.hpp"
#include "engine/analysis/visit_set.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Null means either that the table has no recorded locations or that the name is not among them.
// The pointer refers into the store's own map, and callers check for shared data before calling.
const core::ExternalLocation* store_field_location(const AnalysisData& data, TableIndex table,
                                                   std::string_view name) {
  const StringMap<core::ExternalLocation>* fields = data.store().field_locations.get(table);
  if (!fields) return nullptr;
  const auto it = fields->find(name);
  return it == fields->end() ? nullptr : &it->second;
}

}  // namespace

TableIndex field_origin_table(const AnalysisData& data, TableIndex table, std::string_view name,
                              const FieldInfo& field) {
  VisitSet<TableIndex> visited;
  TableIndex current = table;
  // Table and field record advance together, so each comparison is against the record of the level
  // just reached, not the one passed in.
  const FieldInfo* current_field = &field;
  // Iterative: each step moves one parent up, and the visited set bounds the steps.
  while (visited.insert(current)) {
    if (!current.is_global() && current_field->name_range) {
      // The assignment map is keyed by the start offset of the field's name; a hit ends the walk
      // at once, before the parents are looked at.
      const auto assigned = data.field_assignment_classes.find(current_field->name_range->start);
      if (assigned != data.field_assignment_classes.end()) return assigned->second;
    }
    const FieldInfo* inherited = nullptr;
    TableIndex next = current;
    for (const TableIndex parent : data.table(current).parents) {
      const FieldInfo* candidate = data.table(parent).fields.find(name);
      // An equal value expression is what marks a field as inherited. If C, B and A all hold the
      // name with expression 7, the walk ends at A; if A holds expression 9 instead, it redeclares
      // the field and the walk ends at B.
      if (candidate && candidate->value_expr == current_field->value_expr) {
        inherited = candidate;
        next = parent;
        break;
      }
    }
    if (!inherited) return current;
    current = next;
    current_field = inherited;
  }
  // Reached only when the parents form a cycle: the result is the table that was met a second
  // time.
  return current;
}

std::optional<FieldDefinitionLocation> field_definition_location(const AnalysisData& data, TableIndex table,
                                                                 std::string_view name, const FieldInfo& field) {
  if (!table.is_global() && field.name_range) return FieldDefinitionLocation{std::nullopt, field.name_range->start};
  if (data.shared) {
    if (const core::ExternalLocation* at = store_field_location(data, table, name))
      return FieldDefinitionLocation{other_file_path(data, at->path), at->start};
    // The table's own index had no recorded location, so the lookup is repeated with the index the
    // store keeps for the class of the same name.
    if (const std::optional<std::string>& class_name = data.table(table).name) {
      const auto cls = data.store().classes.find(*class_name);
      if (cls != data.store().classes.end())
        if (const core::ExternalLocation* at = store_field_location(data, cls->second, name))
          return FieldDefinitionLocation{other_file_path(data, at->path), at->start};
    }
  }
  // Overlay fields belong to the analysed file, hence the absent path; this lookup needs no shared
  // data.
  if (const auto extra = data.field_overlay.find(table); extra != data.field_overlay.end())
    if (const FieldInfo* added = extra->second.find(name); added && added->name_range)
      return FieldDefinitionLocation{std::nullopt, added->name_range->start};
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries

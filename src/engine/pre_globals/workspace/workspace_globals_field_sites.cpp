// Definition sites of fields assigned from calls, recorded or merged under the field's value
// expression.
#include <algorithm>

#include "core/path_key.hpp"
#include "engine/pre_globals/workspace/workspace_globals.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"

namespace orvane::engine::pre_globals::workspace {

void record_field_definition_sites(WorkspaceBuilder& builder, ExprId expr, const std::optional<core::ValueType>& type,
                                   const annotations::ExternalGlobal& global, std::string_view field_name) {
  // Sites are kept only for a value whose type is a named table; other types leave the map as it
  // was.
  if (!type || type->kind() != core::TypeKind::Table) return;
  const std::optional<TableIndex> table = type->table_index();
  if (!table || !table_at(builder.tables, *table).name) return;
  std::vector<DefinitionSite> sites = definition_sites(global, field_name);
  if (sites.empty()) return;
  // Replaces whatever the expression had, unlike the merge below.
  builder.field_definition_sites.insert_or_assign(expr, std::move(sites));
}

void merge_field_definition_sites(WorkspaceBuilder& builder, TableIndex table, std::string_view field_name,
                                  const annotations::ExternalGlobal& global) {
  // The sites hang on the field's current value expression, so the field must already be in the
  // table; otherwise nothing is recorded.
  const model::FieldInfo* field = table_at(builder.tables, table).fields.find(field_name);
  if (!field) return;
  std::vector<DefinitionSite> sites = definition_sites(global, field_name);
  // No sites: nothing to record, and no empty entry is made.
  if (sites.empty()) return;
  // The loop below relies on `try_emplace` leaving `sites` unmoved when the expression already has
  // an entry.
  auto [entry, inserted] = builder.field_definition_sites.try_emplace(field->value_expr, std::move(sites));
  if (inserted) return;
  std::vector<DefinitionSite>& kept = entry->second;
  for (DefinitionSite& site : sites) {
    // Offset and path must both match. With (a, 10) kept, incoming (a, 10) and (a, 25) add only
    // the second; a repeat among the incoming sites is dropped too, as `kept` grows.
    const bool present = std::any_of(kept.begin(), kept.end(), [&](const DefinitionSite& old) {
      return old.offset == site.offset && core::path_key_equal(old.path, site.path);
    });
    if (!present) kept.push_back(std::move(site));
  }
}

}  // namespace orvane::engine::pre_globals::workspace

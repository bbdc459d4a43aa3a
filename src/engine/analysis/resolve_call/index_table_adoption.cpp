// An instance table takes the declared typing of its index class's fields for its own
// fields that have none (the fields a constructor assigns through `self`).
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

void adopt_index_table_fields(AnalysisContext& ctx, TableIndex table) {
  // A shared table is never written: its setmetatable call changes nothing here.
  if (table.is_global()) return;
  const std::optional<TableIndex> index_table = ctx.table_mut(table).base;
  if (!index_table) return;
  std::vector<std::pair<std::string, FieldInfo>> adopted;
  for (const auto& [name, field] : ctx.table(table).fields) {
    if (field.ty || field.annotation) continue;
    const FieldInfo* declared = find_field(ctx, *index_table, name);
    // Only declared typing moves over: an inferred type (no annotation) stays with its class.
    if (declared && declared->ty && declared->annotation && !declared->weak) adopted.emplace_back(name, *declared);
  }
  FieldMap& fields = ctx.table_mut(table).fields;
  for (auto& [name, declared] : adopted) {
    FieldInfo* field = fields.find(name);
    if (!field) continue;
    field->ty = std::move(declared.ty);
    field->signature_text = std::move(declared.signature_text);
    field->annotation = std::move(declared.annotation);
    field->optional = field->optional || declared.optional;
  }
}

}  // namespace orvane::engine::analysis::resolve_call

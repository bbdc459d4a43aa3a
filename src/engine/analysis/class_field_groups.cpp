// The value expressions this file gives one field of a shared class, grouped by table.
#include "engine/analysis/class_field_groups.hpp"

#include "engine/analysis/field_lookup.hpp"

namespace orvane::engine::analysis {

namespace {

// Shared expressions are dropped one by one: a shared definition with one shared and one local
// assignment gives a group of one. A field left with nothing adds no group, so callers can rely on
// every group having a first element.
void add_group(const FieldInfo* field, std::vector<std::vector<ExprId>>& groups) {
  if (!field) return;
  std::vector<ExprId> own;
  if (!field->value_expr.is_global()) own.push_back(field->value_expr);
  for (ExprId other : field->other_exprs)
    if (!other.is_global()) own.push_back(other);
  if (!own.empty()) groups.push_back(std::move(own));
}

}  // namespace

std::vector<std::vector<ExprId>> class_field_value_groups(const AnalysisContext& ctx, TableIndex class_table,
                                                          std::string_view name) {
  std::vector<std::vector<ExprId>> groups;
  const auto& overrides = ctx.resolve.class_overrides;
  // Overrides with shared ids are skipped, as only this file's tables count. The overlay's group
  // is added after the loop and therefore comes last.
  if (auto it = overrides.find(class_table); it != overrides.end())
    for (TableIndex local : it->second)
      if (!local.is_global()) add_group(ctx.table(local).fields.find(name), groups);
  add_group(overlay_field(ctx, class_table, name), groups);
  return groups;
}

}  // namespace orvane::engine::analysis

// The field writes of a finished analysis, read from its tables' field records.
#include "engine/analysis/deferred/field_write_records.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace orvane::engine::analysis::deferred {
namespace {

// Emits one record per own value. All records of a field share the field's name range, which is
// empty when the field has none, so the range does not tell its values apart.
void add_field(std::vector<FieldWriteRecord>& out, const AnalysisData& analysis, TableIndex table,
               std::string_view name, const FieldInfo& field) {
  const TextRange range = field.name_range.value_or(TextRange{});
  auto add = [&](ExprId value) {
    if (value.is_global()) return;
    out.push_back(FieldWriteRecord{table, std::string(name), value, range, is_nil_constant(analysis, value)});
  };
  add(field.value_expr);
  for (ExprId other : field.other_exprs) add(other);
}

void add_table(std::vector<FieldWriteRecord>& out, const AnalysisData& analysis, TableIndex table,
               const FieldMap& fields) {
  // Holds views and pointers into the map instead of copies, which is sound while the finished
  // analysis stays unchanged. Sorting by name makes the record order independent of map iteration.
  std::vector<std::pair<std::string_view, const FieldInfo*>> sorted;
  sorted.reserve(fields.size());
  for (const auto& [name, field] : fields) sorted.emplace_back(name, &field);
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, field] : sorted) add_field(out, analysis, table, name, *field);
}

}  // namespace

bool is_nil_constant(const AnalysisData& analysis, ExprId expr) {
  // Ids are checked against the bounds of their own side before the read: a store id needs a store
  // that holds it, an own id must lie within the file's expressions. Anything outside is simply
  // not nil.
  if (expr.is_global() && (!analysis.shared || expr.position() >= analysis.shared->exprs.len())) return false;
  if (!expr.is_global() && expr.value() >= analysis.exprs.size()) return false;
  const Expr::Constant* constant = analysis.expr(expr).as<Expr::Constant>();
  return constant && constant->type.is(core::TypeKind::Nil);
}

std::vector<FieldWriteRecord> field_write_records(const AnalysisData& analysis) {
  // Most fields hold one value: room for one record per field spares a large file the
  // copies (and fresh pages) of a doubling vector.
  std::size_t fields = 0;
  for (const TableInfo& table : analysis.tables) fields += table.fields.size();
  std::vector<FieldWriteRecord> out;
  out.reserve(fields);
  for (std::size_t t = 0; t < analysis.tables.size(); ++t)
    add_table(out, analysis, TableIndex(t), analysis.tables[t].fields);
  std::vector<TableIndex> overlaid;
  overlaid.reserve(analysis.field_overlay.size());
  for (const auto& [table, fields] : analysis.field_overlay) overlaid.push_back(table);
  // The overlay has no order of its own to rely on; sorting the ids gives the same records in the
  // same order on each run.
  std::sort(overlaid.begin(), overlaid.end());
  for (TableIndex table : overlaid) add_table(out, analysis, table, analysis.field_overlay.at(table));
  return out;
}

}  // namespace orvane::engine::analysis::deferred

// The type a field shows where one assignment writes it.
#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// The store class table the field holds: its declared type, else its value's type, nil aside.
std::optional<TableIndex> written_field_store_class(const FileAnalysis& analysis, const model::FieldInfo& field) {
  std::optional<core::ValueType> held = field.ty;
  if (!held) held = expr_display_type(analysis, field.value_expr);
  if (!held) return std::nullopt;
  const core::ValueType bare = held->without_nil();
  if (!bare.is(core::TypeKind::Table) || !bare.table_index() || !bare.table_index()->is_global()) return std::nullopt;
  if (!analysis.table(*bare.table_index()).is_class) return std::nullopt;
  return *bare.table_index();
}

// The assigned value of the write whose field name (the end of its target) holds the offset.
std::optional<ExprId> written_value_at(const FileAnalysis& analysis, TextSize offset) {
  for (const FieldWrite& write : analysis.ir.field_writes) {
    if (write.field.empty() || write.target.end < write.field.size()) continue;
    const TextSize start = write.target.end - static_cast<TextSize>(write.field.size());
    if (start <= offset && offset < write.target.end) return write.value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<core::ValueType> field_value_type_at(const FileAnalysis& analysis, TextSize offset,
                                                   const model::FieldInfo& field) {
  if (!field.other_exprs.empty()) return std::nullopt;
  const std::optional<TableIndex> table = written_field_store_class(analysis, field);
  if (!table) return std::nullopt;
  const std::optional<ExprId> value = written_value_at(analysis, offset);
  if (!value) return std::nullopt;
  const std::optional<core::ValueType> assigned = expr_display_type(analysis, *value);
  if (!assigned || assigned->is(core::TypeKind::Any)) return std::nullopt;
  // A table written into a store class field is that class; nil stays optional.
  const core::ValueType class_type = core::ValueType::table(*table);
  const core::ValueType bare = assigned->without_nil();
  if (bare.is(core::TypeKind::Table) || bare.is(core::TypeKind::TableShape) || bare.is_empty_union())
    return assigned->includes_nil() ? core::ValueType::union_pair(class_type, core::ValueType::nil()) : class_type;
  return core::ValueType::union_pair(class_type, *assigned);
}

}  // namespace orvane::engine::analysis::queries

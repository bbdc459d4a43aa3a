// Enum value kinds: an enum whose field values are all strings is a string enum.
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

bool is_string_type(const core::ValueType& t) {
  return t.is(core::TypeKind::String) || t.is(core::TypeKind::CaseInsensitive);
}

std::uint8_t value_kind_of(AnalysisContext& ctx, const std::vector<ExprId>& values) {
  bool saw_string = false;
  bool saw_other = false;
  // Every value is resolved, so each is typed (and memoised) whatever the others are.
  for (const ExprId value : values) {
    const std::optional<core::ValueType> type = resolve_expr(ctx, value);
    if (!type || type->is(core::TypeKind::Any) || type->is(core::TypeKind::Nil)) continue;
    (is_string_type(*type) ? saw_string : saw_other) = true;
  }
  return saw_string && !saw_other ? model::TABLE_STRING_ENUM : model::TABLE_NUMBER_ENUM;
}

}  // namespace

void settle_enum_value_kinds(AnalysisContext& ctx) {
  for (std::size_t t = 0; t < ctx.tables.size(); ++t) {
    const TableInfo& table = ctx.tables[t];
    if (table.kind == model::TABLE_NOT_ENUM || table.key_enum || table.fields.empty()) continue;
    std::vector<ExprId> values;
    values.reserve(table.fields.size());
    for (const auto& [name, field] : table.fields) values.push_back(field.value_expr);
    const std::uint8_t kind = value_kind_of(ctx, values);
    ctx.table_mut(TableIndex(t)).kind = kind;
  }
}

}  // namespace orvane::engine::analysis::resolve

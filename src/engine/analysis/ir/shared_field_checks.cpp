// Store fields the file writes: placeholder test and writers elsewhere.
#include "engine/analysis/ir/shared_field_checks.hpp"

#include "core/path_key.hpp"

namespace orvane::engine::analysis::ir {

using core::TypeKind;

bool field_is_unknown_by_default(const FieldInfo& field, const PreResolvedGlobals& store) {
  if (!field.ty) {
    if (!field.value_expr.is_global()) return false;
    const Expr* value = store.exprs.find(field.value_expr.position());
    const auto* constant = value ? value->as<Expr::Constant>() : nullptr;
    if (!constant) return false;
    return constant->type.is(TypeKind::Any) || (constant->type.is(TypeKind::Table) && !constant->type.table_index());
  }
  if (field.ty->is(TypeKind::Any)) return true;
  if (!field.ty->is(TypeKind::Table) || !field.weak || field.signature_text) return false;
  const auto id = field.ty->table_index();
  if (!id) return true;
  if (!id->is_global()) return false;
  const TableInfo* table = store.tables.find(id->position());
  return table && table->method_owner;
}

bool field_is_unknown(const AnalysisContext& ctx, const FieldInfo& field) {
  const auto& hook = ctx.ir_state.field_is_unknown;
  return hook ? hook(field, ctx.store()) : field_is_unknown_by_default(field, ctx.store());
}

std::optional<std::vector<WriterEntry>> field_writers_elsewhere(const AnalysisData& data, const FieldInfo& field) {
  if (!data.current_path) return std::nullopt;
  const auto& index = data.store().expr_writer_records;
  if (index.empty()) return std::nullopt;
  auto it = index.find(field.value_expr);
  if (it == index.end()) return std::nullopt;
  std::vector<WriterEntry> out;
  for (const auto& writer : it->second) {
    if (!core::path_key_equal(writer.path, *data.current_path)) out.push_back(writer);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace orvane::engine::analysis::ir

// Small per-element predicates and maps that resolution applies to lists.
#include "engine/analysis/resolution_predicates.hpp"

namespace orvane::engine::analysis {

using core::ValueType;

std::optional<ValueType> field_value_type(const AnalysisData& data, const FieldInfo& field, ResolvedTypes memo) {
  if (field.ty) return field.ty;
  const ExprId value = field.value_expr;
  const Expr& expr = data.expr(value);
  if (const auto* constant = expr.as<Expr::Constant>()) return constant->type;
  if (const auto* function = expr.as<Expr::FunctionLiteral>()) return ValueType::function(function->function);
  if (const auto* table = expr.as<Expr::TableConstructor>()) return ValueType::table(table->table);
  // A shared id is never an index into the file's memo.
  if (value.is_global() || value.value() >= memo.size()) return std::nullopt;
  return memo[value.value()];
}

bool fact_entry_changed(const model::FactKey& key, const std::optional<ValueType>& type,
                        const FactEntryMap& stored) {
  const auto it = stored.find(key);
  if (it == stored.end()) return true;
  return it->second != type;
}

bool return_entry_filter(const AnalysisData& data, ExprId candidate, bool key_has_entry) {
  if (candidate.is_global()) return false;
  if (!key_has_entry) return true;
  const auto* constant = data.expr(candidate).as<Expr::Constant>();
  return !(constant && constant->type.is(core::TypeKind::Nil));
}

bool shared_name_filter(const AnalysisData& data, TableIndex candidate, bool settled_elsewhere, bool pending,
                        std::string_view name) {
  if (!data.shared || !data.store().cross_file_fact_tables.contains(candidate)) return true;
  if (settled_elsewhere || pending) return false;
  const auto overlay = data.field_overlay.find(candidate);
  if (overlay == data.field_overlay.end() || overlay->second.empty()) return false;
  return overlay->second.find(name) != nullptr;
}

}  // namespace orvane::engine::analysis

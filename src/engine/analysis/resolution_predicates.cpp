// Small per-element predicates and maps that resolution applies to lists.
#include "engine/analysis/resolution_predicates.hpp"

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/type_helpers.hpp"

namespace orvane::engine::analysis {

using core::ValueType;

std::optional<ValueType> field_value_type(const AnalysisData& data, const FieldInfo& field, ResolvedTypes memo) {
  if (field.ty) return field.ty;
  return expr_static_type(data, memo, field.value_expr);
}

bool fact_entry_changed(const model::FactKey& key, const std::optional<ValueType>& type,
                        const FactEntryMap& stored) {
  const auto it = stored.find(key);
  if (it == stored.end()) return true;
  // Compares two optionals. A key stored with an absent type and an incoming absent type count as
  // equal, while a key that is missing altogether already returned true above, even for an absent
  // type.
  return it->second != type;
}

bool return_entry_filter(const AnalysisData& data, ExprId candidate, bool key_has_entry) {
  if (candidate.is_global()) return false;
  if (!key_has_entry) return true;
  const auto* constant = data.expr(candidate).as<Expr::Constant>();
  // Only a literal nil is dropped; an expression that merely could evaluate to nil still passes.
  return !(constant && constant->type.is(core::TypeKind::Nil));
}

bool shared_name_filter(const AnalysisData& data, TableIndex candidate, bool settled_elsewhere, bool pending,
                        std::string_view name) {
  // Both flags and the name matter only past this test, so a table that leaves here is kept even
  // when settled_elsewhere or pending is set.
  if (!data.shared || !data.store().has_symbol_name_id(candidate)) return true;
  if (settled_elsewhere || pending) return false;
  return overlay_field(data, candidate, name) != nullptr;
}

}  // namespace orvane::engine::analysis

// The text shown for a field's type.
#include <algorithm>

#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

std::string field_type_text(const AnalysisData& data, const FieldInfo& field, std::uint64_t depth) {
  // A stored signature is returned as it stands, without the optional mark added below.
  if (field.signature_text) return *field.signature_text;
  std::string text;
  if (!field.ty) {
    std::vector<core::ValueType> shown;
    const ResolvedTypeView resolved(data.expr_type_memo);
    // Expressions without a display type are skipped and equal types are kept once: string,
    // number, string leaves two union members, in order of first appearance.
    auto collect = [&](ExprId expr) {
      std::optional<core::ValueType> type = expr_display_type(data, resolved, expr);
      if (!type) return;
      if (std::none_of(shown.begin(), shown.end(), [&](const core::ValueType& t) { return t.eq(*type); }))
        shown.push_back(std::move(*type));
    };
    collect(field.value_expr);
    for (const ExprId expr : field.other_exprs) collect(expr);
    // Returns before the optional mark is added, so an unknown type stays a plain "?".
    if (shown.empty()) return "?";
    text = type_to_text(data, core::ValueType::union_of(std::move(shown)), depth + 1);
  } else {
    text = type_to_text(data, *field.ty, depth + 1);
  }
  if (field.optional) text += "!";
  return text;
}

}  // namespace orvane::engine::analysis::queries

// Least answers of the display operations not written yet: no type, empty text.
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

std::optional<core::ValueType> display_type_of_expr(const AnalysisData&, ResolvedTypeView, ExprId, VisitedSet&,
                                                    std::uint64_t) {
  return std::nullopt;
}

std::optional<core::ValueType> display_type_of_expr(const FileAnalysis& data, ExprId expr, VisitedSet& visited,
                                                    std::uint64_t depth) {
  return display_type_of_expr(data, ResolvedTypeView(data.expr_type_memo), expr, visited, depth);
}

std::optional<core::ValueType> expr_display_type(const AnalysisData& data, ResolvedTypeView resolved, ExprId expr) {
  VisitedSet visited;
  return display_type_of_expr(data, resolved, expr, visited, 0);
}

std::optional<core::ValueType> expr_display_type(const FileAnalysis& data, ExprId expr) {
  return expr_display_type(data, ResolvedTypeView(data.expr_type_memo), expr);
}

std::optional<core::ValueType> field_display_type(const AnalysisData&, const FieldInfo&) { return std::nullopt; }

}  // namespace orvane::engine::analysis::queries

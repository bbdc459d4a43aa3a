// Stand-in until the member-type rule is built.
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

// Everything comes from the field record; the context goes unused, so no expression is resolved to
// fill the view. A member of the view that is not assigned here keeps its initial value.
FieldView field_view(const FieldInfo& field, const AnalysisContext&) {
  FieldView v;
  v.other_exprs = field.other_exprs;
  v.declared = field.ty;
  v.value_expr = field.value_expr;
  return v;
}

std::vector<TableIndex> member_table_ids_of_type(const AnalysisContext&, const core::ValueType&) { return {}; }

std::optional<core::ValueType> member_type_of_type(AnalysisContext&, core::ValueType, std::string_view,
                                                   std::vector<TableIndex>*) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve

// Stand-in until the field records is built.
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

// The definition comes first and the further expressions follow in their given order, with
// duplicates kept: definition 7 with further 9, 7 gives 7, 9, 7. The unnamed flag has no effect on
// the list.
FieldValueExprs field_value_exprs(AnalysisContext&, ExprId definition, std::span<const ExprId> further, bool) {
  FieldValueExprs out;
  out.exprs.push_back(definition);
  out.exprs.insert(out.exprs.end(), further.begin(), further.end());
  return out;
}

std::optional<FieldView> field_record_lookup(AnalysisContext&, TableIndex, std::string_view) { return std::nullopt; }

void seed_shared_field_type(AnalysisContext&, TableIndex, std::string_view, ExprId) {}

}  // namespace orvane::engine::analysis::resolve

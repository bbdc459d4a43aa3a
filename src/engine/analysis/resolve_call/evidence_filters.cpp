// What the merged type of a parameter leaves of its evidence: the field reads it
// does not explain (marks) and the compared literals that fit it.
#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/analysis/type_table_refs.hpp"

namespace orvane::engine::analysis::resolve_call {

std::vector<std::uint32_t> param_use_marks(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                           const ValueType& merged) {
  std::vector<TableIndex> tables;
  collect_type_table_refs(merged.without_nil(), tables);
  std::vector<std::uint32_t> marks;
  for (const FieldUse& use : evidence.field_uses) {
    const bool explained = std::any_of(tables.begin(), tables.end(),
                                       [&](TableIndex t) { return find_field(ctx, t, use.field_name) != nullptr; });
    if (!explained && std::find(marks.begin(), marks.end(), use.position) == marks.end())
      marks.push_back(use.position);
  }
  return marks;
}

// A compared kind outside the merged type must not widen it.
std::vector<ValueType> fitting_compared_literals(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                                 const ValueType& merged) {
  std::vector<ValueType> fitting;
  for (const ValueType& literal : evidence.compared_literals) {
    if (std::find(fitting.begin(), fitting.end(), literal) != fitting.end()) continue;
    if (type_fits(ctx, ctx.expr_type_memo, literal, merged)) fitting.push_back(literal);
  }
  return fitting;
}

}  // namespace orvane::engine::analysis::resolve_call

// The joined value groups of the class field a value expression belongs to.
#include "engine/analysis/resolve/class_field_group_exprs.hpp"

namespace orvane::engine::analysis::resolve {

std::vector<ExprId> class_field_group_exprs(const AnalysisContext& ctx, ExprId value) {
  const auto& class_fields = ctx.resolve_state.class_field_value_exprs;
  auto it = class_fields.find(value);
  if (it == class_fields.end()) return {};
  std::vector<ExprId> out;
  for (const std::vector<ExprId>& group : class_field_value_groups(ctx, it->second.table, it->second.name)) {
    out.insert(out.end(), group.begin(), group.end());
  }
  return out;
}

}  // namespace orvane::engine::analysis::resolve

// Accesses are tried in expression order; one whose receiver's shapes lack the member
// does not end the scan, a later access over the same name may still qualify.
#include "engine/analysis/queries/shape_member_at.hpp"

#include <utility>
#include <vector>

#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/query_context.hpp"

namespace orvane::engine::analysis::queries {

std::optional<ShapeMemberHover> shape_member_at(const FileAnalysis& file, TextSize offset) {
  const QueryContextGuard guard(QueryContext::for_offset(file, offset));
  std::vector<ExprId> scratch;
  for (const ExprId id : indexed_field_accesses_at(file, offset, scratch)) {
    const auto* access = file.expr(id).as<Expr::FieldAccess>();
    if (!access) continue;
    const std::optional<core::ValueType> receiver = expr_display_type(file, access->receiver);
    if (!receiver) continue;
    const core::ValueType& peeled = receiver->unwrapped();
    std::vector<core::ValueType> members;
    peeled.collect_field_types(access->name, members);
    if (members.empty()) continue;
    std::optional<core::ValueType> type = expr_display_type(file, id);
    if (!type) type = core::ValueType::union_of(std::move(members));
    return ShapeMemberHover{access->name, std::move(*type), peeled.without_nil().is(core::TypeKind::Intersection)};
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries

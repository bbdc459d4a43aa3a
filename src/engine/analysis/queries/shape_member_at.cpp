// Accesses are tried in expression order; one whose receiver's shapes lack the member
// does not end the scan, a later access over the same name may still qualify.
#include "engine/analysis/queries/shape_member_at.hpp"

#include <utility>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/query_context.hpp"

namespace orvane::engine::analysis::queries {

std::optional<ShapeMemberHover> shape_member_at(const FileAnalysis& file, TextSize offset) {
  const QueryContextGuard guard(QueryContext::for_offset(file, offset));
  for (std::size_t i = 0; i < file.exprs.size(); ++i) {
    const auto* access = file.exprs[i].as<Expr::FieldAccess>();
    if (!access || !access->name_range) continue;
    if (offset < access->name_range->start || offset >= access->name_range->end) continue;
    const std::optional<core::ValueType> receiver = expr_display_type(file, access->receiver);
    if (!receiver) continue;
    const core::ValueType& peeled = receiver->unwrapped();
    std::vector<core::ValueType> members;
    peeled.collect_field_types(access->name, members);
    if (members.empty()) continue;
    std::optional<core::ValueType> type = expr_display_type(file, ExprId(i));
    if (!type) type = core::ValueType::union_of(std::move(members));
    return ShapeMemberHover{access->name, std::move(*type), peeled.without_nil().is(core::TypeKind::Intersection)};
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries

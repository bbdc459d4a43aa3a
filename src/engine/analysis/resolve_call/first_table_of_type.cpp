// The first table a type names, unions searched depth first.
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

std::optional<TableIndex> first_table_of_type(const ValueType& type) {
  if (type.is(core::TypeKind::Table)) return type.table_index();
  if (!type.is(core::TypeKind::Union)) return std::nullopt;
  for (const ValueType& member : type.members()) {
    const std::optional<TableIndex> found = platform::grow_stack([&] { return first_table_of_type(member); });
    if (found) return found;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve_call

// The table-like test, member by member through unions and wrappers.
#include "core/table_like.hpp"

#include <algorithm>

#include "platform/grow_stack.hpp"

namespace orvane::core {

// A union or intersection passes as soon as one member does, and with no members it is false.
// TableShape falls to the default, so a bare shape is false too.
bool is_table_like(const ValueType& type) {
  switch (type.kind()) {
    case TypeKind::Any:
    case TypeKind::Table:
    case TypeKind::Userdata: return true;
    case TypeKind::Union:
    case TypeKind::Intersection:
      return std::any_of(type.members().begin(), type.members().end(), [](const ValueType& member) {
        // Nested types recurse here, so each step goes through grow_stack.
        return platform::grow_stack([&] { return is_table_like(member); });
      });
    case TypeKind::OpaqueAlias:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive: return platform::grow_stack([&] { return is_table_like(type.inner()); });
    default: return false;
  }
}

}  // namespace orvane::core

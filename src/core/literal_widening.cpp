// Literal widening that keeps number literals, for element and field types.
#include "core/literal_widening.hpp"

#include "platform/grow_stack.hpp"

namespace orvane::core {

ValueType widen_literal_type(ValueType type) {
  switch (type.kind()) {
    case TypeKind::Boolean: return ValueType::boolean();
    case TypeKind::String:
    case TypeKind::CaseInsensitive: return ValueType::string();
    case TypeKind::Union: {
      std::vector<ValueType> members = std::move(type).into_members();
      for (ValueType& m : members) m = platform::grow_stack([&] { return widen_literal_type(std::move(m)); });
      return ValueType::union_of(std::move(members));
    }
    default: return type;
  }
}

}  // namespace orvane::core

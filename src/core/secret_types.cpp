// The ValueType operations of the secret-value rules.
#include "core/value_type.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::core {

// Classifies a type by the Lua types its values may have and looks through secret wrappers. All
// three methods descend into union members, wrapping each recursive call in grow_stack because
// types can nest deeply. The bits of a union are the OR of its members' bits, so Nil with
// NumberLiteral gives kNil | kNumber.
std::uint8_t ValueType::lua_type_bits() const {
  using namespace lua_type_bit;
  switch (kind()) {
    case TypeKind::Any:
    case TypeKind::Intersection:
    case TypeKind::TypeVariable: return kAny;
    case TypeKind::Nil: return kNil;
    case TypeKind::Boolean: return kBoolean;
    case TypeKind::Number:
    case TypeKind::NumberLiteral: return kNumber;
    case TypeKind::String:
    case TypeKind::KeyOf: return kString;
    case TypeKind::Function:
    case TypeKind::FunctionSig: return kFunction;
    case TypeKind::Userdata:
    case TypeKind::Thread: return kUserdataOrThread;
    case TypeKind::TableShape: return kTable;
    // A known table may carry a metatable that makes it anything.
    case TypeKind::Table: return is_plain() ? kTable : kAny;
    case TypeKind::Union: {
      std::uint8_t bits = 0;
      for (const auto& m : members()) bits |= platform::grow_stack([&] { return m.lua_type_bits(); });
      return bits;
    }
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
    case TypeKind::OpaqueAlias: return platform::grow_stack([&] { return inner().lua_type_bits(); });
  }
  return kAny;
}

// Opens one Secret layer only. A union lists its members' inner types in member order, duplicates
// included, and members that hold no secret add nothing.
std::vector<ValueType> ValueType::secret_inner_types() const {
  std::vector<ValueType> out;
  if (is(TypeKind::Secret)) {
    out.push_back(inner());
  } else if (is(TypeKind::Union)) {
    for (const auto& m : members()) {
      auto part = platform::grow_stack([&] { return m.secret_inner_types(); });
      for (auto& p : part) out.push_back(std::move(p));
    }
  }
  return out;
}

bool ValueType::is_secret_boolean() const {
  if (is(TypeKind::Secret)) {
    const ValueType* p = &inner();
    // Wrappers may be stacked in any order below the outer Secret. A union found under them is not
    // opened, so Secret of a union gives false.
    while (p->is(TypeKind::Secret) || p->is(TypeKind::CaseInsensitive) || p->is(TypeKind::OpaqueAlias)) {
      p = &p->inner();
    }
    return p->is(TypeKind::Boolean);
  }
  if (is(TypeKind::Union)) {
    for (const auto& m : members()) {
      if (platform::grow_stack([&] { return m.is_secret_boolean(); })) return true;
    }
  }
  return false;
}

}  // namespace orvane::core

// Transforms of types: truthy and falsy views, widening, secrets, nil removal.
#include "core/value_type.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::core {
namespace {

// Applies `f` to every member of a union and joins the results.
template <typename F>
ValueType map_members(std::span<const ValueType> members, F f) {
  // The members are only borrowed, so the results go into a new vector, which union_of then joins
  // into one type.
  std::vector<ValueType> out;
  out.reserve(members.size());
  for (const auto& m : members) out.push_back(platform::grow_stack([&] { return f(m); }));
  return ValueType::union_of(std::move(out));
}

template <typename F>
ValueType map_members_owned(std::vector<ValueType> members, F f) {
  // Each member is moved into the callback and its result is stored in the same slot, so the
  // vector is reused. The callback has to take its argument by value or as an rvalue.
  for (auto& m : members) m = platform::grow_stack([&] { return f(std::move(m)); });
  return ValueType::union_of(std::move(members));
}

// A listed type matches t when equal, or when t is the base type of a listed literal.
bool listed_match(const ValueType& t, const ValueType& l) {
  if (t.eq(l)) return true;
  // The match runs one way: the type number matches a listed literal 5, but the literal 5 does not
  // match a listed number.
  switch (t.kind()) {
    case TypeKind::Number: return l.is(TypeKind::NumberLiteral);
    // String literals share the kind String with the plain type, so without the is_plain test the
    // literal "a" would match a listed "b".
    case TypeKind::String: return t.is_plain() && l.is_string_literal();
    case TypeKind::Boolean: return t.is_plain() && l.boolean_value().has_value();
    default: return false;
  }
}

// Union members one by one; any other type made secret when a listed type
// matches it (with `open_listed`, also a listed type without its wrappers).
ValueType mark_listed(const ValueType& t, std::span<const ValueType> listed, bool open_listed) {
  // A union is never compared as a whole, so listing a union does not mark an equal one. Its
  // members are judged singly.
  if (t.is(TypeKind::Union)) {
    return map_members(t.members(), [&](const ValueType& m) { return mark_listed(m, listed, open_listed); });
  }
  for (const auto& l : listed) {
    // make_secret consumes its object, so it is given a copy of the borrowed type. The first match
    // decides, and later entries are not read.
    if (listed_match(t, l) || (open_listed && listed_match(t, l.unwrapped()))) return ValueType(t).make_secret();
  }
  return t;
}

}  // namespace

// The part of a single type that can be truthy, or nothing. A plain boolean narrows to the literal
// true, and a secret keeps its wrapper around the narrowed inner type. A union comes back
// unchanged through the default case, which is why truthy_part splits unions first.
std::optional<ValueType> ValueType::truthy_member() const {
  switch (kind()) {
    case TypeKind::Nil: return std::nullopt;
    case TypeKind::Boolean:
      if (is_boolean_literal(false)) return std::nullopt;
      return ValueType::boolean_literal(true);
    case TypeKind::Secret: {
      auto inner_part = platform::grow_stack([&] { return inner().truthy_member(); });
      if (!inner_part) return std::nullopt;
      return ValueType::secret(std::move(*inner_part));
    }
    default: return *this;
  }
}

ValueType ValueType::truthy_part() const {
  if (!is(TypeKind::Union)) {
    auto part = truthy_member();
    // Nil and the literal false have no truthy part and give the empty union. As members of a
    // union they are dropped: boolean, nil and string become true and string.
    return part ? std::move(*part) : ValueType::empty_union();
  }
  std::vector<ValueType> out;
  for (const auto& m : members()) {
    if (auto part = m.truthy_member()) out.push_back(std::move(*part));
  }
  return ValueType::union_of(std::move(out));
}

std::optional<ValueType> ValueType::falsy_member() const {
  switch (kind()) {
    case TypeKind::Nil: return ValueType::nil();
    case TypeKind::Boolean:
      if (is_boolean_literal(true)) return std::nullopt;
      return ValueType::boolean_literal(false);
    case TypeKind::Secret: {
      auto inner_part = platform::grow_stack([&] { return inner().falsy_member(); });
      if (!inner_part) return std::nullopt;
      return ValueType::secret(std::move(*inner_part));
    }
    // Kinds not named above, Any among them, yield no falsy part.
    default: return std::nullopt;
  }
}

ValueType ValueType::falsy_part() const {
  if (!is(TypeKind::Union)) {
    auto part = falsy_member();
    // Without a falsy part the type itself comes back, not an empty union as in truthy_part:
    // string stays string. A caller therefore cannot take a non-empty result as proof that the
    // value may be falsy.
    return part ? std::move(*part) : *this;
  }
  std::vector<ValueType> out;
  for (const auto& m : members()) {
    if (auto part = m.falsy_member()) out.push_back(std::move(*part));
  }
  // The same fallback for unions: string or nil gives nil, but string or number comes back whole.
  if (out.empty()) return *this;
  return ValueType::union_of(std::move(out));
}

ValueType ValueType::without_secret() const {
  // Nested secrets are peeled by moving a pointer, so the only copy is the one returned.
  const ValueType* p = this;
  while (p->is(TypeKind::Secret)) p = &p->inner();
  // A union is rebuilt only when a secret remains among its members; otherwise it is returned as
  // it stands.
  if (p->is(TypeKind::Union) && p->contains_secret()) {
    return map_members(p->members(), [](const ValueType& m) { return m.without_secret(); });
  }
  return *p;
}

ValueType ValueType::widen_literals() const {
  switch (kind()) {
    case TypeKind::Boolean: return ValueType::boolean();
    case TypeKind::String:
    case TypeKind::CaseInsensitive: return ValueType::string();
    case TypeKind::NumberLiteral: return ValueType::number();
    case TypeKind::Union: return map_members(members(), [](const ValueType& m) { return m.widen_literals(); });
    // Secrets and opaque aliases land here, so a literal inside them is not widened.
    default: return *this;
  }
}

ValueType ValueType::widen_number_literals() && {
  switch (kind()) {
    case TypeKind::NumberLiteral: return ValueType::number();
    case TypeKind::Secret:
      // The secret is opened, its inner type widened and the result wrapped again, so widening
      // does not lose the secrecy.
      return ValueType::secret(platform::grow_stack([&] { return std::move(*this).into_inner().widen_number_literals(); }));
    case TypeKind::Union: {
      bool has_literal = false;
      for (const auto& m : members()) has_literal |= m.is(TypeKind::NumberLiteral);
      // With no number literal among the direct members, the union is handed back without being
      // taken apart and joined again.
      if (!has_literal) return std::move(*this);
      return map_members_owned(std::move(*this).into_members(),
                               [](ValueType m) { return std::move(m).widen_number_literals(); });
    }
    default: return std::move(*this);
  }
}

ValueType ValueType::inherit_secrecy(ValueType narrowed, const ValueType& fact) {
  // Only a fact that is itself a secret passes secrecy on. A union that merely has a secret member
  // does not.
  if (!fact.is(TypeKind::Secret)) return narrowed;
  return std::move(narrowed).make_secret();
}

ValueType ValueType::make_secret() && {
  switch (kind()) {
    case TypeKind::Boolean:
    case TypeKind::Number:
    case TypeKind::String:
    case TypeKind::TypeVariable:
    case TypeKind::OpaqueAlias:
    case TypeKind::NumberLiteral:
    case TypeKind::KeyOf:
    case TypeKind::CaseInsensitive: return ValueType::secret(std::move(*this));
    case TypeKind::Union:
      return map_members_owned(std::move(*this).into_members(), [](ValueType m) { return std::move(m).make_secret(); });
    // A secret is left alone, so wrappers do not pile up. Kinds not listed above, such as nil,
    // tables and functions, stay bare: string or nil becomes secret string or nil.
    default: return std::move(*this);
  }
}

ValueType ValueType::without_nil() const {
  // Nil alone leaves nothing, which is expressed as the empty union. A nil inside a wrapper is
  // kept.
  if (is(TypeKind::Nil)) return ValueType::empty_union();
  if (!is(TypeKind::Union)) return *this;
  std::vector<ValueType> out;
  out.reserve(members().size());
  for (const auto& m : members()) {
    if (!m.is(TypeKind::Nil)) out.push_back(m);
  }
  return ValueType::union_of(std::move(out));
}

ValueType ValueType::into_unwrapped() && {
  ValueType t = std::move(*this);
  // The three wrappers may nest in any order, so each round tests for all of them: a secret around
  // an opaque alias of string takes two rounds.
  while (t.is(TypeKind::Secret) || t.is(TypeKind::CaseInsensitive) || t.is(TypeKind::OpaqueAlias)) {
    t = std::move(t).into_inner();
  }
  return t;
}

// The reference points at this type or into its nodes, so it must not outlive this type.
// into_unwrapped returns a value instead.
const ValueType& ValueType::unwrapped() const noexcept {
  const ValueType* p = this;
  while (p->is(TypeKind::Secret) || p->is(TypeKind::CaseInsensitive) || p->is(TypeKind::OpaqueAlias)) {
    p = &p->inner();
  }
  return *p;
}

// Gathers the string literals under one wrapper and leaves the rest beside it: "a", "b" and number
// become case-insensitive "a" or "b", and number. A plain string is no literal and stays outside.
ValueType ValueType::make_case_insensitive() && {
  if (is(TypeKind::CaseInsensitive)) return std::move(*this);
  std::vector<ValueType> all;
  if (is(TypeKind::Union)) {
    all = std::move(*this).into_members();
  } else {
    all.push_back(std::move(*this));
  }
  std::vector<ValueType> string_like;
  std::vector<ValueType> rest;
  for (auto& m : all) {
    // A member that is already case-insensitive gives up its wrapper here, so that the shared one
    // does not enclose another.
    if (m.is_string_literal()) string_like.push_back(std::move(m));
    else if (m.is(TypeKind::CaseInsensitive)) string_like.push_back(std::move(m).into_inner());
    else rest.push_back(std::move(m));
  }
  // Without string literals no wrapper is made, as it would enclose an empty union.
  if (string_like.empty()) return ValueType::union_of(std::move(rest));
  std::vector<ValueType> out;
  out.reserve(rest.size() + 1);
  out.push_back(ValueType::case_insensitive(ValueType::union_of(std::move(string_like))));
  for (auto& m : rest) out.push_back(std::move(m));
  return ValueType::union_of(std::move(out));
}

ValueType ValueType::mark_listed_secret(std::span<const ValueType> listed) const {
  // Listed types are also tried without their wrappers, so a listed secret string marks a plain
  // string.
  return mark_listed(*this, listed, true);
}

ValueType ValueType::rewrap_secret_members(std::span<const ValueType> payloads) && {
  // Here the payloads are compared as given, with their wrappers left on.
  return mark_listed(*this, payloads, false);
}

}  // namespace orvane::core

// Predicates over types: nil, secret, numeric, scalar, truthiness, type variables.
#include <algorithm>

#include "core/value_type.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::core {
namespace {

// The predicates passed here usually recurse into nested members, so each call goes through the
// stack guard. An empty member list gives false.
template <typename Pred>
bool any_member(const ValueType& t, Pred pred) {
  return std::any_of(t.members().begin(), t.members().end(),
                     [&](const ValueType& m) { return platform::grow_stack([&] { return pred(m); }); });
}

// An empty member list gives true, so a caller that must reject the empty union has to test for
// it, as is_numeric does.
template <typename Pred>
bool all_members(const ValueType& t, Pred pred) {
  return std::all_of(t.members().begin(), t.members().end(),
                     [&](const ValueType& m) { return platform::grow_stack([&] { return pred(m); }); });
}

// A null name accepts any type variable. Wrappers are opened at each level, but function
// signatures and table shapes are not searched: a variable used only as a parameter type gives
// false.
bool type_variable_search(const ValueType& type, const std::string_view* name) {
  const ValueType& t = type.unwrapped();
  switch (t.kind()) {
    case TypeKind::TypeVariable: return !name || t.text() == *name;
    case TypeKind::Union:
    case TypeKind::Intersection:
      return any_member(t, [&](const ValueType& m) { return type_variable_search(m, name); });
    default: return false;
  }
}

}  // namespace

// Only unions are searched. A secret inside an intersection or an opaque alias is not reported.
bool ValueType::contains_secret() const {
  if (is(TypeKind::Secret)) return true;
  return is(TypeKind::Union) && any_member(*this, [](const ValueType& m) { return m.contains_secret(); });
}

// Wrappers are not opened here, so a secret around Any gives false.
bool ValueType::contains_any() const {
  if (is(TypeKind::Any)) return true;
  return (is(TypeKind::Union) || is(TypeKind::Intersection)) &&
         any_member(*this, [](const ValueType& m) { return m.contains_any(); });
}

bool ValueType::contains_any_or_bare_function() const {
  if (is(TypeKind::Any) || is_plain_function()) return true;
  return (is(TypeKind::Union) || is(TypeKind::Intersection)) &&
         any_member(*this, [](const ValueType& m) { return m.contains_any_or_bare_function(); });
}

bool ValueType::is_function_like() const {
  if (is(TypeKind::Function) || is(TypeKind::FunctionSig)) return true;
  return (is(TypeKind::Union) || is(TypeKind::Intersection)) &&
         any_member(*this, [](const ValueType& m) { return m.is_function_like(); });
}

bool ValueType::includes_nil() const {
  if (is(TypeKind::Nil)) return true;
  // Only the direct members are looked at, and a nil inside a wrapper does not count.
  return is(TypeKind::Union) &&
         std::any_of(members().begin(), members().end(), [](const ValueType& m) { return m.is(TypeKind::Nil); });
}

bool ValueType::is_numeric() const {
  if (is(TypeKind::Number) || is(TypeKind::NumberLiteral)) return true;
  return is(TypeKind::Union) && !members().empty() &&
         all_members(*this, [](const ValueType& m) { return m.is_numeric(); });
}

bool ValueType::is_string_or_number_like() const {
  const ValueType& t = unwrapped();
  switch (t.kind()) {
    case TypeKind::Any:
    case TypeKind::Number:
    case TypeKind::String:
    case TypeKind::NumberLiteral:
    case TypeKind::KeyOf: return true;
    // Every member must qualify, so one nil makes the answer false. members_are_scalar is the test
    // that tolerates nil and booleans.
    case TypeKind::Union: return all_members(t, [](const ValueType& m) { return m.is_string_or_number_like(); });
    default: return false;
  }
}

bool ValueType::members_are_scalar() const {
  const ValueType& t = unwrapped();
  // A type that is no union is viewed as a list of one, so the loop below serves both cases. The
  // span borrows from this type and copies nothing.
  std::span<const ValueType> list = t.is(TypeKind::Union) ? t.members() : std::span<const ValueType>(&t, 1);
  bool some_like = false;
  for (const auto& m : list) {
    // Nil and booleans are allowed but do not suffice: string or nil gives true, nil or boolean
    // gives false, and a table member ends the search with false.
    if (m.is_string_or_number_like()) some_like = true;
    else if (!m.is(TypeKind::Nil) && !m.is(TypeKind::Boolean)) return false;
  }
  return some_like;
}

bool ValueType::is_always_falsy() const {
  const ValueType& t = unwrapped();
  // A union gives false even when its members are nil and false, since only a single type is
  // judged.
  return t.is(TypeKind::Nil) || t.is_boolean_literal(false);
}

bool ValueType::is_always_truthy() const {
  const ValueType& t = unwrapped();
  switch (t.kind()) {
    // A boolean without a literal may hold either value, so only the literal true qualifies. Any
    // and unions fall to the default and give false.
    case TypeKind::Boolean: return t.is_boolean_literal(true);
    case TypeKind::Number:
    case TypeKind::String:
    case TypeKind::Function:
    case TypeKind::Table:
    case TypeKind::Intersection:
    case TypeKind::TypeVariable:
    case TypeKind::Userdata:
    case TypeKind::Thread:
    case TypeKind::NumberLiteral:
    case TypeKind::KeyOf:
    case TypeKind::FunctionSig:
    case TypeKind::TableShape: return true;
    default: return false;
  }
}

bool ValueType::contains_type_variable() const { return type_variable_search(*this, nullptr); }

// The pointer to the parameter is used only during the call, so passing its address is enough.
bool ValueType::mentions_type_variable(std::string_view name) const { return type_variable_search(*this, &name); }

ScalarKindFlags scalar_kind_flags(std::span<const std::optional<ValueType>> types) {
  ScalarKindFlags flags;
  for (const auto& t : types) {
    // An absent type, Any and nil set no flag, so a list made up of these alone returns all flags
    // as they were initialised.
    if (!t || t->is(TypeKind::Any) || t->is(TypeKind::Nil)) continue;
    if (t->is(TypeKind::Number)) flags.has_number = true;
    else if (t->is(TypeKind::String)) flags.has_string = true;
    else flags.has_other = true;
  }
  return flags;
}

}  // namespace orvane::core

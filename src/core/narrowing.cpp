// Narrowing a type to, or excluding from it, what a narrowing type matches.
#include <algorithm>

#include "core/value_type.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::core {

// Asks whether this type falls under the narrowing type `n`. Both narrow_to_type and exclude_type
// put this question to each union member, so one keeps exactly the members the other would drop. A
// union `n` matches when one of its members does.
bool ValueType::narrow_matches(const ValueType& n, const NarrowContext& ctx) const {
  if (n.is(TypeKind::Union)) {
    return std::any_of(n.members().begin(), n.members().end(), [&](const ValueType& m) {
      return platform::grow_stack([&] { return narrow_matches(m, ctx); });
    });
  }
  if (n.is_secret_any()) return is(TypeKind::Secret);

  // Wrappers are peeled until a bare type remains. `plain_string` lives outside the loop because
  // `c` may point to it through the final comparison.
  const ValueType* c = this;
  ValueType plain_string;
  while (true) {
    if (c->is(TypeKind::Secret) || c->is(TypeKind::OpaqueAlias)) {
      c = &c->inner();
    } else if (c->is(TypeKind::CaseInsensitive)) {
      plain_string = ValueType::string();
      c = &plain_string;
    } else {
      break;
    }
  }
  switch (c->kind()) {
    case TypeKind::Boolean:
      if (n.is_plain_boolean()) return true;
      break;
    case TypeKind::String:
      if (n.is_plain_string()) return true;
      break;
    case TypeKind::Function:
      if (n.is_plain_function()) return true;
      break;
    case TypeKind::NumberLiteral:
      if (n.is(TypeKind::Number)) return true;
      break;
    case TypeKind::Table: {
      auto index = c->table_index();
      if (n.is(TypeKind::Number)) {
        // An enum table counts as its values: kind 1 matches number, kind 2 plain string, and
        // neither matches plain table, which needs kind 0.
        if (index && ctx.table_enum_kind(*index) == 1) return true;
      } else if (n.is_plain_string()) {
        if (index && ctx.table_enum_kind(*index) == 2) return true;
      } else if (n.is(TypeKind::Table)) {
        if (!index || !n.is_plain()) return true;
        return ctx.table_enum_kind(*index) == 0;
      }
      break;
    }
    default: break;
  }
  return c->eq(n);
}

ValueType ValueType::narrow_to_type(const ValueType& n, const NarrowContext& ctx) const {
  if (n.is_secret_any()) {
    ValueType rest = without_nil();
    if (rest.is_empty_union()) return *this;
    return std::move(rest).make_secret();
  }
  if (is(TypeKind::Union)) {
    std::vector<ValueType> kept;
    for (const auto& m : members()) {
      if (m.narrow_matches(n, ctx)) kept.push_back(m);
    }
    // With no matching member the narrowing type itself is the result, never an empty union.
    if (kept.empty()) return n;
    return ValueType::union_of(std::move(kept));
  }
  // A match keeps the more specific side: literal 5 narrowed to number stays 5.
  return narrow_matches(n, ctx) ? *this : n;
}

ValueType ValueType::exclude_type(const ValueType& x, const NarrowContext& ctx) const {
  if (x.is_secret_any()) return without_secret();
  if (x.is(TypeKind::Union) &&
      std::any_of(x.members().begin(), x.members().end(), [](const ValueType& m) { return m.is_secret_any(); })) {
    // Secrets are taken off first, since narrow_matches would drop a Secret member whole; the
    // other members are then excluded from what is left.
    ValueType s = without_secret();
    std::vector<ValueType> rest;
    for (const auto& m : x.members()) {
      if (!m.is_secret_any()) rest.push_back(m);
    }
    if (rest.empty()) return s;
    ValueType joined = ValueType::union_of(std::move(rest));
    return platform::grow_stack([&] { return s.exclude_type(joined, ctx); });
  }
  if (is(TypeKind::Union)) {
    std::vector<ValueType> kept;
    for (const auto& m : members()) {
      if (!m.narrow_matches(x, ctx)) kept.push_back(m);
    }
    if (kept.empty()) return ValueType::nil();
    return ValueType::union_of(std::move(kept));
  }
  return narrow_matches(x, ctx) ? ValueType::nil() : *this;
}

std::optional<ValueType> ValueType::exclude_type_checked(const ValueType& x, const NarrowContext& ctx) const {
  ValueType r = exclude_type(x, ctx);
  // Nil is ambiguous here, as exclude_type also returns it when nothing remains. Excluding plain
  // string from plain string gives no value, while a type that includes nil, or a literal `x`,
  // keeps the Nil.
  if (!r.is(TypeKind::Nil)) return r;
  if (includes_nil()) return r;
  if (x.is_literal()) return r;
  return std::nullopt;
}

}  // namespace orvane::core

// Small pure functions over types: table ids, nil stripping, one-type tests, type
// meets, string-literal fits and key-of mentions.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using core::TypeKind;

bool is_union_or_intersection(const ValueType& type) {
  return type.is(TypeKind::Union) || type.is(TypeKind::Intersection);
}

// The members of `from` (itself when not a union) that may stand where `to` is expected.
std::optional<ValueType> members_fitting(const ValueType& from, const ValueType& to, const TypeAcceptance& accept) {
  // A type that is not a union is viewed as a span of one over `from` itself, so one loop serves
  // both shapes. The span only borrows, so `from` must outlive the loop.
  std::span<const ValueType> members = from.is(TypeKind::Union) ? from.members() : std::span<const ValueType>(&from, 1);
  std::vector<ValueType> kept;
  for (const ValueType& m : members) {
    if (m.is_assignable_to(to) || (accept && accept(m, to))) kept.push_back(m);
  }
  // Returning nullopt instead of an empty union lets meet_types see that nothing fitted and try
  // the other direction.
  if (kept.empty()) return std::nullopt;
  return ValueType::union_of(std::move(kept));
}

}  // namespace

// Appends ids depth first in member order and neither clears `out` nor drops repeats. A table
// without an id adds nothing.
void collect_table_ids(const ValueType& type, std::vector<TableIndex>& out) {
  if (type.is(TypeKind::Table)) {
    if (std::optional<TableIndex> id = type.table_index()) out.push_back(*id);
    return;
  }
  if (!is_union_or_intersection(type)) return;
  for (const ValueType& m : type.members()) platform::grow_stack([&] { collect_table_ids(m, out); });
}

std::vector<TableIndex> call_table_ids_of_type(const ValueType& type) {
  std::vector<TableIndex> out;
  collect_table_ids(type, out);
  return out;
}

// The bool says whether a nil was removed: `string | nil` gives `string` with true, plain `string`
// comes back with false. nullopt means no type is left. Only direct members of the union are
// filtered.
std::optional<std::pair<ValueType, bool>> strip_nil(ValueType type) {
  if (type.is(TypeKind::Nil)) return std::nullopt;
  if (type.is(TypeKind::Union) && type.includes_nil()) {
    std::vector<ValueType> rest;
    for (const ValueType& m : type.members()) {
      if (!m.is(TypeKind::Nil)) rest.push_back(m);
    }
    ValueType joined = ValueType::union_of(std::move(rest));
    if (joined.is_empty_union()) return std::nullopt;
    return std::pair{std::move(joined), true};
  }
  return std::pair{std::move(type), false};
}

// `slot` carries state between calls: the first non-nil type fills it and later ones must equal
// it. With an empty slot, `string | nil` stores `string` and returns true; a following `number`
// returns false and leaves `string` in place. True with a still empty slot means no non-nil type
// was seen.
bool same_non_nil_type(std::optional<ValueType>& slot, const ValueType& type) {
  if (type.is(TypeKind::Nil)) return true;
  if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members()) {
      if (!platform::grow_stack([&] { return same_non_nil_type(slot, m); })) return false;
    }
    return true;
  }
  if (!slot) {
    slot = type;
    return true;
  }
  return slot->eq(type);
}

std::optional<ValueType> meet_types(const ValueType& a, const ValueType& b, const TypeAcceptance& accept) {
  // Tested before equality, so even two `any` types have no meet.
  if (a.is(TypeKind::Any) || b.is(TypeKind::Any)) return std::nullopt;
  if (a.eq(b)) return a;
  // The order matters when both directions would fit: the members of `a` win, and those of `b` are
  // tried only if none of `a` fits.
  if (std::optional<ValueType> from_a = members_fitting(a, b, accept)) return from_a;
  return members_fitting(b, a, accept);
}

// Folds from the left, each step meeting the previous result with the next type. A single type is
// returned as it is, even `any`, because meet_types never runs.
std::optional<ValueType> meet_all_types(std::span<const ValueType> types, const TypeAcceptance& accept) {
  if (types.empty()) return std::nullopt;
  std::optional<ValueType> current = types.front();
  for (const ValueType& next : types.subspan(1)) {
    current = meet_types(*current, next, accept);
    if (!current) return std::nullopt;
  }
  return current;
}

StringLiteralMatch string_literal_match(const ValueType& param, const std::optional<std::string>& literal) {
  switch (param.kind()) {
    case TypeKind::CaseInsensitive:
      // A parameter that wants a literal is not met by an argument whose text is unknown.
      if (!literal) return StringLiteralMatch::Differs;
      return ValueType::string_literal(*literal).is_assignable_to(param) ? StringLiteralMatch::Matches
                                                                          : StringLiteralMatch::Differs;
    case TypeKind::Union: {
      const std::span<const ValueType> members = param.members();
      // The first member that is a literal settles that the answer is Matches or Differs. For
      // `number | "a" | "b"` and the text `b`, `number` is passed over, `"a"` differs, and the
      // inner loop finds `"b"`. Starting at i + 1 is enough, since the earlier members were all
      // NotLiteral.
      for (std::size_t i = 0; i < members.size(); ++i) {
        const StringLiteralMatch first =
            platform::grow_stack([&] { return string_literal_match(members[i], literal); });
        if (first == StringLiteralMatch::NotLiteral) continue;
        if (first == StringLiteralMatch::Matches) return first;
        // A member that lists other literals: a later member may still list this one.
        for (std::size_t j = i + 1; j < members.size(); ++j) {
          if (platform::grow_stack([&] { return string_literal_match(members[j], literal); }) ==
              StringLiteralMatch::Matches) {
            return StringLiteralMatch::Matches;
          }
        }
        return StringLiteralMatch::Differs;
      }
      return StringLiteralMatch::NotLiteral;
    }
    case TypeKind::String:
      if (const std::string* text = param.string_text()) {
        return literal && *literal == *text ? StringLiteralMatch::Matches : StringLiteralMatch::Differs;
      }
      // A string type without a text names no particular literal.
      return StringLiteralMatch::NotLiteral;
    default:
      return StringLiteralMatch::NotLiteral;
  }
}

// Looks through unions and intersections only; a key-of nested in another kind of type is not
// found.
bool type_mentions_keyof(const ValueType& type) {
  if (type.is(TypeKind::KeyOf)) return true;
  if (!is_union_or_intersection(type)) return false;
  for (const ValueType& m : type.members()) {
    if (platform::grow_stack([&] { return type_mentions_keyof(m); })) return true;
  }
  return false;
}

}  // namespace orvane::engine::analysis::resolve_call

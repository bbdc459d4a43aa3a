// Return-list absorption, merged return positions and named return types.
#include "engine/analysis/resolve/return_positions.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// Looks one level deep: the type itself, or the direct members of a union.
bool is_or_holds_nil(const ValueType& type) {
  if (type.is(TypeKind::Nil)) return true;
  if (!type.is(TypeKind::Union)) return false;
  const auto members = type.members();
  return std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.is(TypeKind::Nil); });
}

// A's type without its nil, for a nil or a union with a nil member; none otherwise.
std::optional<ValueType> nil_free_form(const ValueType& type) {
  // number | nil gives number, plain nil gives the empty union, and number gives none, which tells
  // "had no nil" apart from "nothing left".
  if (type.is(TypeKind::Nil)) return ValueType::empty_union();
  if (!type.is(TypeKind::Union)) return std::nullopt;
  std::vector<ValueType> others;
  bool had_nil = false;
  for (const ValueType& m : type.members()) {
    if (m.is(TypeKind::Nil)) {
      had_nil = true;
    } else {
      others.push_back(m);
    }
  }
  if (!had_nil) return std::nullopt;
  return ValueType::union_of(std::move(others));
}

// The return at `k` of a candidate padded to any width: its own, its repeated last, else nil.
ValueType padded_return(const core::ResolvedOverload& candidate, std::size_t k) {
  // For returns (number, string), k = 5 gives string with a vararg tail and nil without one. An
  // empty list gives nil even with a tail.
  if (k < candidate.returns.size()) return candidate.returns[k];
  if (candidate.has_vararg_tail && !candidate.returns.empty()) return candidate.returns.back();
  return ValueType::nil();
}

// One absorption anywhere among the lists, pairs in scan order, each pair both ways.
bool absorb_one(ReturnLists& lists) {
  // Stops after one success, since the erased list shifts the indexes and the changed list may now
  // fit a pair already tried; callers repeat until it returns false.
  for (std::size_t j = 0; j < lists.size(); ++j) {
    for (std::size_t k = j + 1; k < lists.size(); ++k) {
      if (absorb_return_list(lists, j, k) || absorb_return_list(lists, k, j)) return true;
    }
  }
  return false;
}

const std::string* projection_name(const ProjectionKind& projection) {
  if (const auto* returns = std::get_if<annotations::UtilityReturns>(&projection)) return &returns->generic;
  return nullptr;
}

}  // namespace

// Needs equal widths and each type of `b` assignable to the one of `a` at its position. With a =
// (string, number | nil) and b = (string, number), position 1 matches once nil is taken off, so
// `a` becomes (string, number) and `b` is erased. On false, `lists` is unchanged.
bool absorb_return_list(ReturnLists& lists, std::size_t absorbing, std::size_t absorbed) {
  std::vector<ValueType>& a = platform::checked_at(lists, absorbing, "absorbing return list");
  const std::vector<ValueType>& b = platform::checked_at(lists, absorbed, "absorbed return list");
  if (a.size() != b.size()) return false;
  for (std::size_t c = 0; c < a.size(); ++c) {
    if (!b[c].is_assignable_to(a[c])) return false;
  }
  std::vector<std::pair<std::size_t, const ValueType*>> pairs;
  for (std::size_t c = 0; c < a.size(); ++c) {
    const ValueType& bt = b[c];
    // Equal positions need no work. Positions that differ in some other way than by nil do not
    // stop the absorption; they keep `a`'s type.
    if (a[c] == bt) continue;
    if (is_or_holds_nil(bt) || bt.is(TypeKind::Any) || bt.is(TypeKind::TypeVariable)) continue;
    const std::optional<ValueType> nil_free = nil_free_form(a[c]);
    if (nil_free && *nil_free == bt) pairs.emplace_back(c, &bt);
  }
  // No position differs by nil alone, so there is nothing to fold; two identical lists also end
  // here.
  if (pairs.empty()) return false;
  // The pairs point into `b`, so they must be copied out before the erase below destroys that
  // list.
  for (const auto& [c, type] : pairs) a[c] = *type;
  lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(absorbed));
  return true;
}

// Pads the candidates to one width, absorbs until nothing changes, then joins what the remaining
// lists hold at `position`. With (string, number | nil) and (string, number), position 1 gives
// number instead of number | nil.
std::optional<ValueType> merged_return_slot_type(std::span<const core::ResolvedOverload* const> candidates,
                                                 std::uint64_t position) {
  // A common width is needed because `absorb_return_list` refuses lists of different lengths.
  std::size_t width = 0;
  for (const core::ResolvedOverload* c : candidates) width = std::max(width, c->returns.size());
  ReturnLists lists;
  lists.reserve(candidates.size());
  for (const core::ResolvedOverload* c : candidates) {
    std::vector<ValueType>& list = lists.emplace_back();
    list.reserve(width);
    for (std::size_t k = 0; k < width; ++k) {
      ValueType type = padded_return(*c, k);
      // One Any at any position of any candidate gives up the whole merge, even if it is not at
      // `position`.
      if (type.is(TypeKind::Any)) return std::nullopt;
      list.push_back(std::move(type));
    }
  }
  bool absorbed_any = false;
  while (absorb_one(lists)) absorbed_any = true;
  // None means that absorption changed nothing, not that the slot lacks a type.
  if (!absorbed_any) return std::nullopt;
  std::vector<ValueType> kept;
  for (const std::vector<ValueType>& list : lists) {
    ValueType type = position < list.size() ? list[position] : ValueType::nil();
    if (std::find(kept.begin(), kept.end(), type) == kept.end()) kept.push_back(std::move(type));
  }
  return ValueType::union_of(std::move(kept));
}

// Picks the projection entry covering `position`, finds the function its generic name is bound to,
// and reads that function's return annotation. An entry at 1 and position 3 give offset 2, the
// third annotation.
std::optional<ValueType> named_return_type(const AnalysisData& data, const NamedReturns& positions,
                                           std::uint64_t position, const BindingMap* names) {
  const ProjectionKind* entry = nullptr;
  std::uint64_t base = 0;
  if (auto it = positions.find(position); it != positions.end()) {
    entry = &it->second;
    base = position;
  } else {
    // The nearest entry below; the greatest key is unique, so map order does not matter.
    for (const auto& [at, projection] : positions) {
      // `base` starts at 0, so the `!entry` test is what lets an entry at key 0 be picked at all.
      if (at < position && (!entry || at > base)) {
        entry = &projection;
        base = at;
      }
    }
  }
  if (!entry) return std::nullopt;
  const std::string* name = projection_name(*entry);
  if (!name || !names || names->empty()) return std::nullopt;
  auto bound = names->find(*name);
  // A name bound to something other than a function gives none.
  if (bound == names->end() || !bound->second.is(TypeKind::Function)) return std::nullopt;
  const std::optional<FunctionIndex> function = bound->second.function_index();
  if (!function) return std::nullopt;
  const Function& f = data.function(*function);
  // Cannot wrap below zero, since `base` is either `position` itself or a smaller key.
  const std::uint64_t offset = position - base;
  if (offset < f.return_annotations.size()) return f.return_annotations[offset];
  // Past the declared list, a vararg return repeats its last annotation.
  if (f.has_vararg_return && !f.return_annotations.empty()) return f.return_annotations.back();
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve

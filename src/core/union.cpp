// Union building: flatten, deduplicate, absorb into Any, literals and secrets.
#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/union_detail.hpp"
#include "core/value_type.hpp"

namespace orvane::core {
namespace {

// Open-addressing set of member positions keyed by ValueType::hash and eq.
class MemberSet {
 public:
  explicit MemberSet(std::size_t n) {
    std::size_t cap = 16;
    while (cap < n * 2) cap <<= 1;
    slots_.assign(cap, Slot{});
  }
  // Inserts `pos` unless an equal member is present; true when inserted.
  bool insert(const std::vector<ValueType>& list, std::size_t pos) {
    const std::size_t h = list[pos].hash();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.pos == kEmpty) {
        s = Slot{h, pos};
        return true;
      }
      if (s.hash == h && list[s.pos].eq(list[pos])) return false;
    }
  }
  bool contains(const std::vector<ValueType>& list, const ValueType& t) const {
    const std::size_t h = t.hash();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.pos == kEmpty) return false;
      if (s.hash == h && list[s.pos].eq(t)) return true;
    }
  }

 private:
  static constexpr std::size_t kEmpty = ~std::size_t{0};
  struct Slot {
    std::size_t hash = 0;
    std::size_t pos = kEmpty;
  };
  std::vector<Slot> slots_;
};

// Keeps the first occurrence of each member, in order.
void remove_duplicates(std::vector<ValueType>& list, std::size_t hash_threshold) {
  std::size_t kept = 0;
  if (list.size() < hash_threshold) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      bool dup = false;
      for (std::size_t j = 0; j < kept; ++j) {
        if (list[j].eq(list[i])) {
          dup = true;
          break;
        }
      }
      if (!dup) {
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
      }
    }
  } else {
    MemberSet set(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (kept != i) list[kept] = std::move(list[i]);
      if (set.insert(list, kept)) ++kept;
    }
  }
  list.resize(kept);
}

bool holds_equal(const std::vector<ValueType>& list, const ValueType& t) {
  return std::any_of(list.begin(), list.end(), [&](const ValueType& m) { return m.eq(t); });
}

// Step 5: secret members absorb the same types that are not secret.
void absorb_into_secrets(std::vector<ValueType>& list) {
  std::vector<ValueType> secrets;
  for (const auto& m : list) {
    if (m.is(TypeKind::Secret)) secrets.push_back(m.inner());
  }
  if (secrets.empty()) return;
  const std::size_t before = secrets.size();
  normalize_union_members(secrets);
  if (secrets.size() * list.size() > 256) {
    MemberSet set(secrets.size());
    for (std::size_t i = 0; i < secrets.size(); ++i) set.insert(secrets, i);
    std::erase_if(list, [&](const ValueType& m) { return !m.is(TypeKind::Secret) && set.contains(secrets, m); });
  } else {
    std::erase_if(list, [&](const ValueType& m) { return !m.is(TypeKind::Secret) && holds_equal(secrets, m); });
  }
  if (secrets.size() != before) {
    std::erase_if(list, [](const ValueType& m) { return m.is(TypeKind::Secret); });
    for (auto& s : secrets) list.push_back(ValueType::secret(std::move(s)));
  }
}

}  // namespace

void normalize_union_members(std::vector<ValueType>& members) {
  bool plain_boolean = false, has_true = false, has_false = false;
  bool plain_string = false, plain_table = false, number = false;
  for (const auto& m : members) {
    switch (m.kind()) {
      case TypeKind::Boolean:
        if (auto v = m.boolean_value()) (*v ? has_true : has_false) = true;
        else plain_boolean = true;
        break;
      case TypeKind::String: plain_string |= m.is_plain(); break;
      case TypeKind::Table: plain_table |= m.is_plain(); break;
      case TypeKind::Number: number = true; break;
      default: break;
    }
  }
  const bool merge_booleans = plain_boolean || (has_true && has_false);
  if (!merge_booleans && !plain_string && !plain_table && !number) return;
  std::erase_if(members, [&](const ValueType& m) {
    switch (m.kind()) {
      case TypeKind::Boolean: return merge_booleans;
      case TypeKind::String: return plain_string && m.is_string_literal();
      case TypeKind::CaseInsensitive: return plain_string;
      case TypeKind::Table: return plain_table && !m.is_plain();
      case TypeKind::NumberLiteral: return number;
      default: return false;
    }
  });
  if (merge_booleans) members.push_back(ValueType::boolean());
}

namespace {

// Members the steps below keep exactly as they are: no literal or index a plain member of the
// same kind absorbs, no boolean they merge, no secret, Any or nested union.
bool kept_as_is(const ValueType& m) {
  switch (m.kind()) {
    case TypeKind::String:
    case TypeKind::Table: return m.is_plain();
    case TypeKind::Any:
    case TypeKind::Boolean:
    case TypeKind::Union:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
    case TypeKind::NumberLiteral: return false;
    default: return true;
  }
}

// A few distinct members, each kept as it is: the steps would rebuild the same union.
bool distinct_kept_members(std::span<const ValueType> members) {
  constexpr std::size_t kPairwiseLimit = 8;
  if (members.size() < 2 || members.size() > kPairwiseLimit) return false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!kept_as_is(members[i])) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (members[j].eq(members[i])) return false;
  }
  return true;
}

// A lone union the steps return as it is (a field's `X?` shown on its own, most often).
bool union_kept_unchanged(const ValueType& type) { return distinct_kept_members(type.members()); }

}  // namespace

namespace detail {

ValueType union_of_impl(std::vector<ValueType> types, std::size_t hash_threshold) {
  if (types.size() == 1 && (!types[0].is(TypeKind::Union) || union_kept_unchanged(types[0])))
    return std::move(types[0]);

  // 1. Flatten one level.
  std::vector<ValueType> list;
  if (std::none_of(types.begin(), types.end(), [](const ValueType& t) { return t.is(TypeKind::Union); })) {
    list = std::move(types);
  } else {
    std::size_t total = 0;
    for (const auto& t : types) total += t.is(TypeKind::Union) ? t.members().size() : 1;
    list.reserve(total);
    for (auto& t : types) {
      if (t.is(TypeKind::Union)) {
        for (auto& m : std::move(t).into_members()) list.push_back(std::move(m));
      } else {
        list.push_back(std::move(t));
      }
    }
  }

  // 2. Duplicates.
  remove_duplicates(list, hash_threshold);

  // 3. Any swallows everything but Nil.
  bool any = false, nil = false;
  for (const auto& m : list) {
    any |= m.is(TypeKind::Any);
    nil |= m.is(TypeKind::Nil);
  }
  if (any) {
    if (!nil) return ValueType::any();
    list.clear();
    list.push_back(ValueType::any());
    list.push_back(ValueType::nil());
  }

  // 4. and 5.
  normalize_union_members(list);
  absorb_into_secrets(list);

  // 6.
  if (list.size() == 1) return std::move(list[0]);
  return ValueType::union_unchecked(std::move(list));
}

}  // namespace detail

ValueType ValueType::union_of(std::vector<ValueType> types) {
  return detail::union_of_impl(std::move(types), detail::kUnionHashThreshold);
}

namespace {

// A union the steps return unchanged when nil joins it: it has nil already and distinct
// members that are all kept as they are.
bool admits_nil_already(const ValueType& type) {
  const std::span<const ValueType> members = type.members();
  if (!distinct_kept_members(members)) return false;
  return std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.is(TypeKind::Nil); });
}

ValueType pair_of(ValueType first, ValueType second) {
  std::vector<ValueType> pair;
  pair.reserve(2);
  pair.push_back(std::move(first));
  pair.push_back(std::move(second));
  return ValueType::union_unchecked(std::move(pair));
}

// `type` joined with nil where the steps' result is known without running them: most
// optional types are a plain type or an `X?` that already admits nil. None otherwise.
std::optional<ValueType> known_join_with_nil(ValueType& type) {
  switch (type.kind()) {
    case TypeKind::Nil: return std::move(type);
    // A plain boolean is merged and moves behind the other member.
    case TypeKind::Boolean:
      if (type.is_plain_boolean()) return pair_of(ValueType::nil(), std::move(type));
      return pair_of(std::move(type), ValueType::nil());
    case TypeKind::Union:
      if (admits_nil_already(type)) return std::move(type);
      return std::nullopt;
    case TypeKind::Any:
    case TypeKind::Secret: return std::nullopt;
    default: return pair_of(std::move(type), ValueType::nil());
  }
}

}  // namespace

ValueType ValueType::union_pair(ValueType a, ValueType b) {
  if (b.is(TypeKind::Nil)) {
    if (auto known = known_join_with_nil(a)) return std::move(*known);
  }
  std::vector<ValueType> list;
  list.reserve(2);
  list.push_back(std::move(a));
  list.push_back(std::move(b));
  return union_of(std::move(list));
}

}  // namespace orvane::core

// Rules that combine field value kinds: literal erasure, unification and nil normalisation.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/string_keys.hpp"

namespace orvane::engine::annotations {

namespace {

// Applies `each` to every entry of a table kind, nested tables through the stack guard.
template <class Each>
FieldValueKind map_table_entries(FieldValueKind kind, const Each& each) {
  if (auto* table = kind.as<value_kind::Table>()) {
    for (TableFieldKind& entry : table->entries) {
      entry.kind = detail::deep_call([&] { return each(std::move(entry.kind)); });
    }
  }
  return kind;
}

// For each entry of `a`, the position of the first not yet matched entry of `b` with its key;
// none when some key of `a` has no match. Long tables go through an index of `b`'s keys.
std::optional<std::vector<std::uint32_t>> match_keys(const std::vector<TableFieldKind>& a,
                                                     const std::vector<TableFieldKind>& b) {
  std::vector<std::uint32_t> matches;
  matches.reserve(a.size());
  constexpr std::size_t kIndexFrom = 16;
  if (b.size() <= kIndexFrom) {
    std::vector<bool> taken(b.size(), false);
    for (const TableFieldKind& field : a) {
      std::size_t j = 0;
      while (j < b.size() && (taken[j] || b[j].key != field.key)) ++j;
      if (j == b.size()) return std::nullopt;
      taken[j] = true;
      matches.push_back(static_cast<std::uint32_t>(j));
    }
    return matches;
  }
  // Per key, its positions in `b` in order and how many of them are taken.
  struct Positions {
    std::vector<std::uint32_t> at;
    std::size_t used = 0;
  };
  StringKeyMap<Positions> index;
  for (std::size_t j = 0; j < b.size(); ++j) index[b[j].key].at.push_back(static_cast<std::uint32_t>(j));
  for (const TableFieldKind& field : a) {
    auto it = index.find(field.key);
    if (it == index.end() || it->second.used == it->second.at.size()) return std::nullopt;
    matches.push_back(it->second.at[it->second.used++]);
  }
  return matches;
}

}  // namespace

FieldValueKind FieldValueKind::erase_literals(FieldValueKind kind) {
  if (auto* text = kind.as<value_kind::String>()) text->text.reset();
  if (auto* number = kind.as<value_kind::Number>()) number->text.reset();
  return map_table_entries(std::move(kind), [](FieldValueKind k) { return erase_literals(std::move(k)); });
}

FieldValueKind FieldValueKind::unify(FieldValueKind a, FieldValueKind b) {
  auto* ta = a.as<value_kind::Table>();
  auto* tb = b.as<value_kind::Table>();
  if (ta && tb) {
    if (ta->entries.size() != tb->entries.size()) return value_kind::Unknown{};
    auto matches = match_keys(ta->entries, tb->entries);
    if (!matches) return value_kind::Unknown{};
    for (std::size_t i = 0; i < ta->entries.size(); ++i) {
      FieldValueKind& mine = ta->entries[i].kind;
      FieldValueKind& theirs = tb->entries[(*matches)[i]].kind;
      mine = detail::deep_call([&] { return unify(std::move(mine), std::move(theirs)); });
    }
    return a;
  }
  if (a == b) return a;
  return value_kind::Unknown{};
}

FieldValueKind FieldValueKind::nil_to_unknown(FieldValueKind kind) {
  if (kind.kind() == FieldValueKindIndex::Nil) return value_kind::Unknown{};
  return map_table_entries(std::move(kind), [](FieldValueKind k) { return nil_to_unknown(std::move(k)); });
}

}  // namespace orvane::engine::annotations

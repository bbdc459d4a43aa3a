// Key order and hashing, harvest accessors and the nested-member merge of field harvests.
#include "engine/analysis/deferred/deferred_records.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace orvane::engine::analysis::deferred {

namespace {

// Folds one word into the running hash. The rotation makes order count, so a pair (a, b) generally
// hashes apart from (b, a). From h = 0 the word 0 gives 0 and the word 1 gives the multiplier
// itself, which is how File and Name keys start apart.
std::size_t mix(std::size_t h, std::uint64_t word) noexcept {
  return static_cast<std::size_t>(std::rotl(h, 5) ^ word) * core::ID_HASH_MULTIPLIER;
}

// Multiplication carries differences upward only, so the low bits of the product are the weakest.
// Rotating by 26 brings the top 26 bits to the bottom: bit 38 lands on bit 0.
std::size_t finish(std::size_t h) noexcept { return std::rotl(static_cast<std::uint64_t>(h), 26); }

void append_unique(std::vector<ValueType>& into, const std::vector<ValueType>& from) {
  for (const ValueType& t : from) {
    // The scan also covers what this call has already added, so repeats inside `from` collapse
    // too: [A] with [B, A, B] gives [A, B].
    if (std::none_of(into.begin(), into.end(), [&](const ValueType& have) { return have.eq(t); })) into.push_back(t);
  }
}

}  // namespace

bool operator==(const DeferredKey& a, const DeferredKey& b) noexcept {
  if (a.kind != b.kind) return false;
  return a.is_file() ? core::path_key_equal(a.text, b.text) : a.text == b.text;
}

std::strong_ordering operator<=>(const DeferredKey& a, const DeferredKey& b) noexcept {
  if (a.kind != b.kind) return a.kind <=> b.kind;
  if (a.is_file()) return core::path_key_compare(a.text, b.text);
  return a.text <=> b.text;
}

std::size_t DeferredKeyHash::operator()(const DeferredKey& key) const noexcept {
  std::size_t h = mix(0, static_cast<std::uint64_t>(key.kind));
  // Two spellings of one path are equal as File keys, so they must hash alike; hashing the raw
  // text would split them.
  h = mix(h, key.is_file() ? core::path_key_hash(key.text) : std::hash<std::string_view>{}(key.text));
  return finish(h);
}

std::size_t FieldKeyHash::operator()(const std::pair<std::string, std::string>& key) const noexcept {
  std::hash<std::string_view> text;
  return finish(mix(mix(0, text(key.first)), text(key.second)));
}

std::size_t CallNamesHash::operator()(const std::pair<std::string, std::string>& key) const noexcept {
  return FieldKeyHash{}(key);
}

void FieldHarvest::merge(FieldHarvest& into, const FieldHarvest& other) {
  append_unique(into.types, other.types);
  append_unique(into.indexed_value_types, other.indexed_value_types);
  into.drop_nil |= other.drop_nil;
  into.has_untyped_write |= other.has_untyped_write;
  into.is_write |= other.is_write;
  into.assigns_table |= other.assigns_table;
  into.has_indexed_writes |= other.has_indexed_writes;
  for (const auto& [name, nested] : other.nested_fields) {
    // A member without types would become a field typed by an empty union: skip it whole.
    if (nested.types.empty()) continue;
    auto [it, inserted] = into.nested_fields.try_emplace(name);
    // The first harvest merged in with this member fixes its location; later ones add types only,
    // so merge order matters.
    if (inserted) it->second.location = nested.location;
    append_unique(it->second.types, nested.types);
  }
}

// Also null when this kind is held but its shared pointer is empty.
const FileHarvest* HarvestRef::file() const noexcept {
  const auto* p = std::get_if<0>(&value);
  return p ? p->get() : nullptr;
}

const TableFields* HarvestRef::fields() const noexcept {
  const auto* p = std::get_if<1>(&value);
  return p ? p->get() : nullptr;
}

const HarvestRef* IterationResults::get(const DeferredKey& key) const {
  auto it = entries.find(key);
  return it == entries.end() ? nullptr : &it->second;
}

bool key_set_contains(const DeferredKeySet& keys, const DeferredKey& key) { return !keys.empty() && keys.contains(key); }

}  // namespace orvane::engine::analysis::deferred

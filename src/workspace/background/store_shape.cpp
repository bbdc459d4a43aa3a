// The shape test of a refreshed workspace layer.
#include "workspace/background/store_shape.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace orvane::workspace {
namespace {

// Compares two stores by the lengths of five of their collections and, in builds without NDEBUG,
// also by a digest of the ids their names map to. The digest xors in one byte at a time and
// multiplies, so order matters; entries are therefore sorted before mixing.
constexpr std::uint64_t FNV_OFFSET = 1469598103934665603ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;

void mix(std::uint64_t& hash, std::string_view bytes) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= FNV_PRIME;
  }
  hash ^= 0xff;  // ends the text, so "ab"+"c" and "a"+"bc" differ
  hash *= FNV_PRIME;
}

void mix(std::uint64_t& hash, std::uint64_t value) {
  // Takes the low byte first by shifting, so the result does not depend on the machine's byte
  // order. The width is fixed, so no end marker is needed.
  for (int i = 0; i < 8; ++i) {
    hash ^= (value >> (8 * i)) & 0xff;
    hash *= FNV_PRIME;
  }
}

void mix_sorted(std::uint64_t& hash, std::vector<std::pair<std::string_view, std::uint64_t>> entries) {
  std::sort(entries.begin(), entries.end());
  // The count marks where one list ends, so an entry moving from the classes to the symbols
  // changes the input.
  mix(hash, entries.size());
  for (const auto& [name, id] : entries) {
    mix(hash, name);
    mix(hash, id);
  }
}

}  // namespace

StoreShape store_shape(const workspace::PreResolvedGlobals& store) {
  return {store.scopes.len(), store.symbols.len(), store.functions.len(), store.exprs.len(), store.tables.len()};
}

std::string shape_text(const StoreShape& shape) { return fmt::format("[{}]", fmt::join(shape, ", ")); }

std::uint64_t store_id_digest(const workspace::PreResolvedGlobals& store) {
  std::uint64_t hash = FNV_OFFSET;
  std::vector<std::pair<std::string_view, std::uint64_t>> entries;
  entries.reserve(store.classes.size());
  for (const auto& [name, table] : store.classes) entries.emplace_back(name, table.value());
  mix_sorted(hash, std::move(entries));
  // The vector was moved from, so clear makes it known to be empty before reuse.
  entries.clear();
  for (const auto& [name, symbol] : store.scope0_symbols) {
    // Names without text are left out of the digest.
    if (const std::string* text = name.text()) entries.emplace_back(*text, symbol.value());
  }
  mix_sorted(hash, std::move(entries));
  return hash;
}

bool same_store_shape(const workspace::PreResolvedGlobals& refreshed, const workspace::PreResolvedGlobals& current) {
  if (store_shape(refreshed) != store_shape(current)) return false;
#ifndef NDEBUG
  if (store_id_digest(refreshed) != store_id_digest(current)) return false;
#endif
  return true;
}

}  // namespace orvane::workspace

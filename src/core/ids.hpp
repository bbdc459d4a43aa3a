// Strong index types of the analysis records; no implicit conversions.
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace orvane::core {

// Ids at or above this address the shared stub store (position = id - GLOBAL_ID_BASE).
inline constexpr std::uint64_t GLOBAL_ID_BASE = std::uint64_t{1} << 60;

template <typename Tag, typename Rep>
class StrongId {
 public:
  using rep_type = Rep;
  constexpr StrongId() noexcept = default;
  constexpr explicit StrongId(Rep value) noexcept : value_(value) {}
  constexpr Rep value() const noexcept { return value_; }
  friend constexpr auto operator<=>(StrongId, StrongId) noexcept = default;

 private:
  Rep value_ = 0;
};

// Every record id splits the id space at GLOBAL_ID_BASE: below it the file's own
// list, at or above it the shared store's.
template <typename Tag>
class RecordIndex : public StrongId<Tag, std::uint64_t> {
 public:
  using StrongId<Tag, std::uint64_t>::StrongId;
  constexpr bool is_global() const noexcept { return this->value() >= GLOBAL_ID_BASE; }
  // Position in the stub store's list (global) or in the file's list (local).
  constexpr std::uint64_t position() const noexcept {
    return is_global() ? this->value() - GLOBAL_ID_BASE : this->value();
  }
  static constexpr RecordIndex global(std::uint64_t position) noexcept { return RecordIndex(position + GLOBAL_ID_BASE); }
  friend constexpr bool operator==(RecordIndex a, RecordIndex b) noexcept { return a.value() == b.value(); }
  friend constexpr auto operator<=>(RecordIndex a, RecordIndex b) noexcept { return a.value() <=> b.value(); }
};

struct ScopeIndexTag {};
struct SymbolIndexTag {};
struct FunctionIndexTag {};
struct TableIndexTag {};
struct ExprIdTag {};
struct NodeIdTag {};
struct TokenIdTag {};

using ScopeIndex = RecordIndex<ScopeIndexTag>;
using SymbolIndex = RecordIndex<SymbolIndexTag>;
using FunctionIndex = RecordIndex<FunctionIndexTag>;
using TableIndex = RecordIndex<TableIndexTag>;
using ExprId = RecordIndex<ExprIdTag>;
// Indices into a syntax tree's node and token arrays.
using NodeId = StrongId<NodeIdTag, std::uint32_t>;
using TokenId = StrongId<TokenIdTag, std::uint32_t>;

// The one hash of every id-keyed map: a wrapping multiply, then a rotation, so
// consecutive ids spread over the buckets.
inline constexpr std::uint64_t ID_HASH_MULTIPLIER = 0xf1357aea2e62a9c5ull;

constexpr std::size_t hash_id(std::uint64_t id) noexcept {
  return static_cast<std::size_t>(std::rotl(id * ID_HASH_MULTIPLIER, 26));
}
// Pairs such as (symbol, version) hash as (a * K + b) * K before the rotation.
constexpr std::size_t hash_id_pair(std::uint64_t a, std::uint64_t b) noexcept {
  return static_cast<std::size_t>(std::rotl((a * ID_HASH_MULTIPLIER + b) * ID_HASH_MULTIPLIER, 26));
}

template <typename T>
constexpr std::uint64_t id_bits(T value) noexcept {
  if constexpr (requires { value.value(); }) {
    return static_cast<std::uint64_t>(value.value());
  } else {
    return static_cast<std::uint64_t>(value);
  }
}

struct IdHash {
  template <typename T>
  constexpr std::size_t operator()(T id) const noexcept {
    return hash_id(id_bits(id));
  }
};

// Hash of a pair of ids or of an id and a position.
struct IdPairHash {
  template <typename A, typename B>
  constexpr std::size_t operator()(const std::pair<A, B>& p) const noexcept {
    return hash_id_pair(id_bits(p.first), id_bits(p.second));
  }
};

}  // namespace orvane::core

template <typename Tag, typename Rep>
struct std::hash<orvane::core::StrongId<Tag, Rep>> {
  std::size_t operator()(orvane::core::StrongId<Tag, Rep> id) const noexcept {
    return orvane::core::hash_id(static_cast<std::uint64_t>(id.value()));
  }
};
template <typename Tag>
struct std::hash<orvane::core::RecordIndex<Tag>> {
  std::size_t operator()(orvane::core::RecordIndex<Tag> id) const noexcept { return orvane::core::hash_id(id.value()); }
};

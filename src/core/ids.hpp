// Strong index types of the analysis records; no implicit conversions.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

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

// Both record indices split the id space at GLOBAL_ID_BASE.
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
};

struct FunctionIndexTag {};
struct TableIndexTag {};
struct ExprIdTag {};
struct NodeIdTag {};
struct TokenIdTag {};

using FunctionIndex = RecordIndex<FunctionIndexTag>;
using TableIndex = RecordIndex<TableIndexTag>;
// Index into the analysis context's expression list.
using ExprId = StrongId<ExprIdTag, std::uint64_t>;
// Indices into a syntax tree's node and token arrays.
using NodeId = StrongId<NodeIdTag, std::uint32_t>;
using TokenId = StrongId<TokenIdTag, std::uint32_t>;

}  // namespace orvane::core

template <typename Tag, typename Rep>
struct std::hash<orvane::core::StrongId<Tag, Rep>> {
  std::size_t operator()(orvane::core::StrongId<Tag, Rep> id) const noexcept { return std::hash<Rep>{}(id.value()); }
};
template <typename Tag>
struct std::hash<orvane::core::RecordIndex<Tag>> {
  std::size_t operator()(orvane::core::RecordIndex<Tag> id) const noexcept {
    return std::hash<std::uint64_t>{}(id.value());
  }
};

// A call's argument ids and their ranges: one argument in line, more in one allocation
// (ids first, then ranges).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "core/ids.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::analysis::model {

// Reads like a CompactList of the ids; ranges() gives the ranges, one per
// argument where the lowering made them (hand-built records may have none).
// One id with at most one range stays in the object: calls of one argument are
// common, and each cost an allocation.
class ArgumentBlock {
 public:
  using value_type = core::ExprId;
  using iterator = const core::ExprId*;
  using const_iterator = const core::ExprId*;

  ArgumentBlock() = default;
  explicit ArgumentBlock(std::span<const core::ExprId> ids, std::span<const syntax::TextRange> ranges = {}) {
    fill(ids.data(), static_cast<std::uint32_t>(ids.size()), ranges.data(), static_cast<std::uint32_t>(ranges.size()));
  }
  ArgumentBlock(const ArgumentBlock& o) { fill(o.data(), o.size_, o.range_data(), o.range_count_); }
  ArgumentBlock(ArgumentBlock&& o) noexcept
      : slot_(o.slot_), size_(o.size_), range_count_(o.range_count_), one_range_(o.one_range_) {
    o.slot_.block = nullptr;
    o.size_ = o.range_count_ = 0;
  }
  ArgumentBlock& operator=(const ArgumentBlock& o) {
    if (this != &o) {
      ArgumentBlock copy(o);
      swap(copy);
    }
    return *this;
  }
  ArgumentBlock& operator=(ArgumentBlock&& o) noexcept {
    if (this != &o) {
      ArgumentBlock taken(std::move(o));
      swap(taken);
    }
    return *this;
  }
  ~ArgumentBlock() {
    if (!in_line() && slot_.block) ::operator delete(slot_.block);
  }

  void swap(ArgumentBlock& o) noexcept {
    std::swap(slot_, o.slot_);
    std::swap(size_, o.size_);
    std::swap(range_count_, o.range_count_);
    std::swap(one_range_, o.one_range_);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const core::ExprId& operator[](std::size_t i) const noexcept { return data()[i]; }
  const core::ExprId* data() const noexcept {
    return in_line() ? &slot_.id : static_cast<const core::ExprId*>(slot_.block);
  }
  const core::ExprId* begin() const noexcept { return data(); }
  const core::ExprId* end() const noexcept { return data() + size_; }
  const core::ExprId& front() const noexcept { return data()[0]; }
  const core::ExprId& back() const noexcept { return data()[size_ - 1]; }
  operator std::span<const core::ExprId>() const noexcept { return {data(), size_}; }
  std::vector<core::ExprId> to_vector() const { return std::vector<core::ExprId>(begin(), end()); }

  std::span<const syntax::TextRange> ranges() const noexcept { return {range_data(), range_count_}; }

  friend bool operator==(const ArgumentBlock& a, const ArgumentBlock& b) {
    return a.size_ == b.size_ && a.range_count_ == b.range_count_ && std::equal(a.begin(), a.end(), b.begin()) &&
           std::equal(a.range_data(), a.range_data() + a.range_count_, b.range_data());
  }

 private:
  // The heap block or the one id; which one, size_ and range_count_ tell.
  union Slot {
    void* block;
    core::ExprId id;
    Slot() noexcept : block(nullptr) {}
  };

  static bool fits_in_line(std::uint32_t ids, std::uint32_t ranges) noexcept { return ids == 1 && ranges <= 1; }
  bool in_line() const noexcept { return fits_in_line(size_, range_count_); }

  static std::size_t ranges_offset(std::uint32_t ids) noexcept {
    const std::size_t bytes = sizeof(core::ExprId) * ids;
    constexpr std::size_t align = alignof(syntax::TextRange);
    return (bytes + align - 1) / align * align;
  }
  const syntax::TextRange* range_data() const noexcept {
    if (in_line()) return &one_range_;
    if (!slot_.block) return nullptr;
    return reinterpret_cast<const syntax::TextRange*>(static_cast<const char*>(slot_.block) + ranges_offset(size_));
  }
  void fill(const core::ExprId* ids, std::uint32_t n, const syntax::TextRange* ranges, std::uint32_t m) {
    if (n == 0 && m == 0) return;
    if (fits_in_line(n, m)) {
      slot_.id = ids[0];
      if (m > 0) one_range_ = ranges[0];
    } else {
      const std::size_t offset = ranges_offset(n);
      char* raw = static_cast<char*>(::operator new(offset + sizeof(syntax::TextRange) * m));
      if (n > 0) std::memcpy(raw, ids, sizeof(core::ExprId) * n);
      if (m > 0) std::memcpy(raw + offset, ranges, sizeof(syntax::TextRange) * m);
      slot_.block = raw;
    }
    size_ = n;
    range_count_ = m;
  }

  Slot slot_;
  std::uint32_t size_ = 0;
  std::uint32_t range_count_ = 0;
  // The range of the one argument held in line.
  syntax::TextRange one_range_;
};

}  // namespace orvane::engine::analysis::model

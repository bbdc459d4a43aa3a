// Offset-keyed records a walk writes in text order and seldom reads: kept as a flat
// append-only list, where the newest record of an offset wins.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/analysis/model/maps.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {

// An offset to value map. A hash map made one node per write and was read only by a
// few lookups; appending costs one flat entry, and a write to the offset written last
// (the common repeat) replaces that entry instead of adding one. Entries live in blocks
// of a fixed size, so an append never moves the earlier ones.
template <class V>
class OffsetLog {
  struct Entry {
    TextSize offset;
    V value;
  };
  static constexpr std::size_t BLOCK = 256;

 public:
  OffsetLog() = default;
  OffsetLog(OffsetLog&&) noexcept = default;
  OffsetLog& operator=(OffsetLog&&) noexcept = default;
  // The IR state holding these is copied whole: copy the written entries block by block.
  OffsetLog(const OffsetLog& other) : size_(other.size_) {
    blocks_.reserve(other.blocks_.size());
    for (std::size_t b = 0; b < other.blocks_.size(); ++b) {
      blocks_.push_back(std::make_unique_for_overwrite<Entry[]>(BLOCK));
      std::copy_n(other.blocks_[b].get(), std::min(BLOCK, size_ - b * BLOCK), blocks_.back().get());
    }
  }
  OffsetLog& operator=(const OffsetLog& other) {
    if (this != &other) *this = OffsetLog(other);
    return *this;
  }

  void insert_or_assign(TextSize offset, V value) {
    if (size_ > 0 && entry(size_ - 1).offset == offset) {
      entry(size_ - 1).value = value;
      return;
    }
    if (size_ == blocks_.size() * BLOCK) blocks_.push_back(std::make_unique_for_overwrite<Entry[]>(BLOCK));
    entry(size_) = Entry{offset, value};
    ++size_;
  }

  // The newest value written for `offset`, or nullptr.
  const V* find(TextSize offset) const noexcept {
    for (std::size_t i = size_; i > 0; --i)
      if (entry(i - 1).offset == offset) return &entry(i - 1).value;
    return nullptr;
  }
  bool contains(TextSize offset) const noexcept { return find(offset) != nullptr; }
  const V& at(TextSize offset) const {
    const V* found = find(offset);
    if (!found) [[unlikely]] platform::index_out_of_range("offset log", offset, size_);
    return *found;
  }

  bool empty() const noexcept { return size_ == 0; }
  // The number of distinct offsets written.
  std::size_t size() const {
    std::vector<TextSize> offsets;
    offsets.reserve(size_);
    for (std::size_t i = 0; i < size_; ++i) offsets.push_back(entry(i).offset);
    std::sort(offsets.begin(), offsets.end());
    return static_cast<std::size_t>(std::unique(offsets.begin(), offsets.end()) - offsets.begin());
  }

 private:
  Entry& entry(std::size_t i) noexcept { return blocks_[i / BLOCK][i % BLOCK]; }
  const Entry& entry(std::size_t i) const noexcept { return blocks_[i / BLOCK][i % BLOCK]; }

  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::size_t size_ = 0;
};

// A set of offsets with the same layout.
class OffsetLogSet {
  struct Present {};

 public:
  void insert(TextSize offset) { log_.insert_or_assign(offset, Present{}); }
  bool contains(TextSize offset) const noexcept { return log_.contains(offset); }
  bool empty() const noexcept { return log_.empty(); }
  std::size_t size() const { return log_.size(); }

 private:
  OffsetLog<Present> log_;
};

}  // namespace orvane::engine::analysis::model

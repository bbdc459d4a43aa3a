// ExprTextMap: the literal text of expressions by id, read like an id-keyed hash map.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "engine/analysis/model/index_iterator.hpp"

namespace orvane::engine::analysis::model {

using core::ExprId;

// The lowering records a text for most literals it meets, so a hash node per entry
// cost more than the expression. Entries sit in one list in the order they were
// first written; a file-local id finds its entry through a slot per id, a store id
// (rare: tests and copies) through a small hash map. The slots come in pages made on
// first write, so a growing file never copies or clears slots it had already. The
// entries come in chunks of doubling size, so a growing list never moves the texts it
// holds (a string's move is a call and a copy of its inline buffer); an entry's chunk
// follows from its position. Iteration follows that first-write order; nothing is
// ever removed except by clear().
class ExprTextMap {
 public:
  using key_type = ExprId;
  using mapped_type = std::string;
  using value_type = std::pair<ExprId, std::string>;
  using const_iterator = IndexIterator<ExprTextMap, value_type, true>;
  using iterator = const_iterator;

  ExprTextMap() = default;
  ExprTextMap(const ExprTextMap&) = default;
  ExprTextMap& operator=(const ExprTextMap&) = default;
  // A moved-from map is empty, as its lists are.
  ExprTextMap(ExprTextMap&& other) noexcept
      : chunks_(std::move(other.chunks_)),
        size_(std::exchange(other.size_, 0)),
        chunk_room_(std::exchange(other.chunk_room_, 0)),
        pages_(std::move(other.pages_)),
        store_slots_(std::move(other.store_slots_)) {
    other.clear();
  }
  ExprTextMap& operator=(ExprTextMap&& other) noexcept {
    if (this != &other) {
      chunks_ = std::move(other.chunks_);
      size_ = std::exchange(other.size_, 0);
      chunk_room_ = std::exchange(other.chunk_room_, 0);
      pages_ = std::move(other.pages_);
      store_slots_ = std::move(other.store_slots_);
      other.clear();
    }
    return *this;
  }

  bool empty() const noexcept { return size_ == 0; }
  std::size_t size() const noexcept { return size_; }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, size_); }

  const_iterator find(ExprId id) const noexcept {
    const std::uint32_t slot = slot_of(id);
    return const_iterator(this, slot == 0 ? size_ : slot - 1);
  }
  bool contains(ExprId id) const noexcept { return slot_of(id) != 0; }
  std::size_t count(ExprId id) const noexcept { return contains(id) ? 1 : 0; }
  const std::string& at(ExprId id) const {
    const std::uint32_t slot = slot_of(id);
    if (slot == 0) throw std::out_of_range("ExprTextMap::at");
    return entry(slot - 1).second;
  }

  // The text of `id`, written whether or not it had one; true when it had none. The
  // text is built in its entry (a literal's text comes straight from the source).
  std::pair<const_iterator, bool> insert_or_assign(ExprId id, std::string_view text) {
    std::uint32_t& slot = slot_to_write(id);
    if (slot != 0) {
      entry(slot - 1).second.assign(text);
      return {const_iterator(this, slot - 1), false};
    }
    return {append(slot, id, text), true};
  }
  // The text of `id` unless it has one already; true when written.
  std::pair<const_iterator, bool> emplace(ExprId id, std::string_view text) {
    std::uint32_t& slot = slot_to_write(id);
    if (slot != 0) return {const_iterator(this, slot - 1), false};
    return {append(slot, id, text), true};
  }
  // The text of `id`, an empty one added when it had none.
  std::string& operator[](ExprId id) {
    std::uint32_t& slot = slot_to_write(id);
    if (slot == 0) append(slot, id, std::string_view());
    return entry(slot - 1).second;
  }

  void clear() noexcept {
    chunks_.clear();
    size_ = 0;
    chunk_room_ = 0;
    pages_.clear();
    store_slots_.clear();
  }

 private:
  // Entry position + 1, or 0 when the id has no text.
  std::uint32_t slot_of(ExprId id) const noexcept {
    if (!id.is_global()) {
      const std::size_t page = static_cast<std::size_t>(id.value()) >> PAGE_BITS;
      if (page >= pages_.size() || pages_[page].empty()) return 0;
      return pages_[page][static_cast<std::size_t>(id.value()) & PAGE_MASK];
    }
    const auto it = store_slots_.find(id);
    return it == store_slots_.end() ? 0 : it->second;
  }
  // The slot of `id`, made (as 0) when missing. The usual write, a file-local id whose
  // page is made, finds it in line; a store id's page number is past every page.
  std::uint32_t& slot_to_write(ExprId id) {
    const std::size_t page = static_cast<std::size_t>(id.value()) >> PAGE_BITS;
    if (page < pages_.size() && !pages_[page].empty()) [[likely]]
      return pages_[page][static_cast<std::size_t>(id.value()) & PAGE_MASK];
    return slot_for(id);
  }
  [[gnu::noinline]] std::uint32_t& slot_for(ExprId id) {
    if (id.is_global()) return store_slots_[id];
    const std::size_t page = static_cast<std::size_t>(id.value()) >> PAGE_BITS;
    if (page >= pages_.size()) pages_.resize(page + 1);
    std::vector<std::uint32_t>& slots = pages_[page];
    // Value-initialized, which clears the page in one memset; a fill value is written slot by slot.
    if (slots.empty()) slots.resize(PAGE_SIZE);
    return slots[static_cast<std::size_t>(id.value()) & PAGE_MASK];
  }
  const_iterator append(std::uint32_t& slot, ExprId id, std::string_view text) {
    if (chunk_room_ == 0) [[unlikely]] add_chunk();
    --chunk_room_;
    chunks_.back().emplace_back(std::piecewise_construct, std::forward_as_tuple(id),
                                std::forward_as_tuple(text.data(), text.size()));
    slot = static_cast<std::uint32_t>(++size_);
    return const_iterator(this, size_ - 1);
  }
  // Chunk k holds FIRST << k entries.
  [[gnu::noinline]] void add_chunk() {
    chunk_room_ = FIRST << chunks_.size();
    chunks_.emplace_back().reserve(chunk_room_);
  }

  // Chunk k starts at position FIRST * (2^k - 1). Kept in line: a call costs more than
  // the lookup.
  [[gnu::always_inline]] value_type& entry(std::size_t i) noexcept {
    const std::size_t shifted = i + FIRST;
    const auto k = static_cast<std::size_t>(std::bit_width(shifted >> FIRST_BITS) - 1);
    return chunks_[k][shifted - (FIRST << k)];
  }
  [[gnu::always_inline]] const value_type& entry(std::size_t i) const noexcept {
    return const_cast<ExprTextMap*>(this)->entry(i);
  }

  template <class, class, bool>
  friend class IndexIterator;
  static const value_type& element_at(const ExprTextMap& map, std::size_t i) noexcept { return map.entry(i); }

  static constexpr unsigned FIRST_BITS = 2;
  static constexpr std::size_t FIRST = std::size_t{1} << FIRST_BITS;
  static constexpr unsigned PAGE_BITS = 9;
  static constexpr std::size_t PAGE_SIZE = std::size_t{1} << PAGE_BITS;
  static constexpr std::size_t PAGE_MASK = PAGE_SIZE - 1;

  // The entries in first-write order, chunk k made with room for FIRST << k of them.
  std::vector<std::vector<value_type>> chunks_;
  std::size_t size_ = 0;
  // Entries the last chunk has room for.
  std::size_t chunk_room_ = 0;
  // Slot pages of file-local ids, PAGE_SIZE ids each; an empty page holds no slot yet.
  std::vector<std::vector<std::uint32_t>> pages_;
  std::unordered_map<ExprId, std::uint32_t, core::IdHash> store_slots_;
};

}  // namespace orvane::engine::analysis::model

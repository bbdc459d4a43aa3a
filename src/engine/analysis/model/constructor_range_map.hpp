// ConstructorRangeMap: the byte range of each table constructor to its table, read like
// a range-keyed hash map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::analysis::model {

// The lowering writes one range for every table constructor it meets, so a hash node
// per entry cost more than the table's own record. Entries sit in one list in the order
// they were first written; a range finds its entry through an open-addressed array of
// positions, probed forward from the range's hash. Iteration follows that first-write
// order (no reader depends on it); nothing is removed except by clear().
class ConstructorRangeMap {
 public:
  using key_type = syntax::TextRange;
  using mapped_type = core::TableIndex;
  using value_type = std::pair<syntax::TextRange, core::TableIndex>;
  using const_iterator = const value_type*;
  using iterator = const_iterator;

  bool empty() const noexcept { return entries_.empty(); }
  std::size_t size() const noexcept { return entries_.size(); }
  const_iterator begin() const noexcept { return entries_.data(); }
  const_iterator end() const noexcept { return entries_.data() + entries_.size(); }

  const_iterator find(syntax::TextRange range) const noexcept {
    if (slots_.empty()) return end();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(range) & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = slots_[at];
      if (slot == 0) return end();
      if (entries_[slot - 1].first == range) return entries_.data() + (slot - 1);
    }
  }
  bool contains(syntax::TextRange range) const noexcept { return find(range) != end(); }
  const core::TableIndex& at(syntax::TextRange range) const {
    const const_iterator it = find(range);
    if (it == end()) throw std::out_of_range("ConstructorRangeMap::at");
    return it->second;
  }

  // The table of `range`, written whether or not it had one; true when it had none.
  std::pair<const_iterator, bool> insert_or_assign(syntax::TextRange range, core::TableIndex table) {
    // At most half the slots are taken, so a probe meets an empty one soon.
    if (2 * (entries_.size() + 1) > slots_.size()) [[unlikely]] grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(range) & mask;; at = (at + 1) & mask) {
      std::uint32_t& slot = slots_[at];
      if (slot == 0) {
        entries_.emplace_back(range, table);
        slot = static_cast<std::uint32_t>(entries_.size());
        return {entries_.data() + (entries_.size() - 1), true};
      }
      if (entries_[slot - 1].first == range) {
        entries_[slot - 1].second = table;
        return {entries_.data() + (slot - 1), false};
      }
    }
  }

  void clear() noexcept {
    entries_.clear();
    slots_.clear();
  }

 private:
  static std::size_t home(syntax::TextRange range) noexcept { return core::hash_id_pair(range.start, range.end); }

  // Twice the slots, every entry placed again in list order.
  [[gnu::noinline]] void grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? 16 : 2 * slots_.size());
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      std::size_t at = home(entries_[i].first) & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = static_cast<std::uint32_t>(i + 1);
    }
    slots_.swap(slots);
  }

  std::vector<value_type> entries_;
  // Entry position + 1, or 0 for an empty slot; a power of two in size, or none.
  std::vector<std::uint32_t> slots_;
};

}  // namespace orvane::engine::analysis::model

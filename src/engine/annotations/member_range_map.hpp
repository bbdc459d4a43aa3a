// Field names to the ranges that declare them, flat: entries in insertion order found through a
// slot array, so a big table costs two arrays rather than a heap node per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/text_range.hpp"

namespace orvane::engine::annotations {

class MemberRangeMap {
 public:
  using key_type = std::string;
  using mapped_type = syntax::TextRange;
  using value_type = std::pair<std::string, syntax::TextRange>;
  using const_iterator = std::vector<value_type>::const_iterator;
  using iterator = const_iterator;

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  const_iterator find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != end(); }
  // Throws std::out_of_range for a name without a range.
  const syntax::TextRange& at(std::string_view name) const;

  // The name's range, a zero range added for a new name.
  syntax::TextRange& operator[](std::string_view name);
  void insert_or_assign(std::string_view name, syntax::TextRange range) { (*this)[name] = range; }
  // Adds the name unless present; true when added.
  std::pair<const_iterator, bool> emplace(std::string_view name, syntax::TextRange range);
  std::pair<const_iterator, bool> try_emplace(std::string_view name, syntax::TextRange range) {
    return emplace(name, range);
  }
  // Pairs gathered for `insert_or_assign_all`. Reserved for a big batch, it hashes each name
  // as it is added, while the name is at hand, so placing the pairs reads them through no
  // second time for their hashes.
  class Batch {
   public:
    void reserve(std::size_t count);
    void add(std::string_view name, syntax::TextRange range) {
      pairs_.emplace_back(name, range);
      if (hashing_) hashes_.push_back(name_hash(name));
    }
    std::size_t size() const { return pairs_.size(); }

   private:
    friend class MemberRangeMap;
    std::vector<value_type> pairs_;
    std::vector<std::size_t> hashes_;  // one per pair while hashing, else empty
    bool hashing_ = false;
  };

  // insert_or_assign of each pair in order. A big batch takes its slots in slot order, so
  // the probes run forward through the slot array instead of landing at random in it.
  void insert_or_assign_all(Batch batch);
  void insert_or_assign_all(std::vector<value_type> batch);

  void reserve(std::size_t count);
  void clear();

  // Equal names with equal ranges, in any order.
  friend bool operator==(const MemberRangeMap& a, const MemberRangeMap& b);

 private:
  static std::size_t name_hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  // Where a search for a name ends: its entry (the entry count when absent) and, with slots,
  // the slot it holds or would take and the name's hash, so adding it hashes nothing again.
  struct Place {
    std::size_t entry;
    std::size_t slot;
    std::size_t hash;
  };
  Place place_of(std::string_view name) const;
  // The entry's slot, or the empty slot where it would go (requires slots).
  std::size_t slot_of(std::string_view name, std::size_t hash) const;
  std::size_t linear_find(std::string_view name) const;
  void rebuild_slots(std::size_t capacity);
  std::size_t add(std::string name, syntax::TextRange range, const Place& place);
  // Gives each pair of the batch a slot, in slot order, as entries appended after the held
  // ones; false, with slots over the held entries only, when a name is held already or
  // repeated in the batch.
  bool place_in_slot_order(const Batch& batch);

  std::vector<value_type> entries_;
  // Entry index plus one, 0 for an empty slot; a power of two in size, at most half full, and
  // empty while few entries are searched in place.
  std::vector<std::uint32_t> slots_;
};

}  // namespace orvane::engine::annotations

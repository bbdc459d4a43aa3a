// Field names to the ranges that declare them, flat: entries in insertion order found through a
// slot array, their names in one text of the map's own, so a big table costs three arrays rather
// than a heap node or a string object per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/text_range.hpp"
#include "syntax/tree_vector.hpp"

namespace orvane::engine::annotations {

class MemberRangeMap {
  // A name is a span of `names_`: entries are 16 bytes, hold no pointer and free nothing.
  struct Entry {
    std::uint32_t name_start;
    std::uint32_t name_size;
    syntax::TextRange range;
  };

 public:
  using key_type = std::string;
  using mapped_type = syntax::TextRange;
  // An entry as read: its name, a view valid until the map next adds a name, and its range in place.
  struct value_type {
    std::string_view first;
    const syntax::TextRange& second;
    friend bool operator==(const value_type& a, const value_type& b) {
      return a.first == b.first && a.second == b.second;
    }
  };

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = MemberRangeMap::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = value_type;
    struct pointer {
      value_type entry;
      const value_type* operator->() const { return &entry; }
    };

    const_iterator() = default;
    value_type operator*() const { return value_type{std::string_view(names_ + at_->name_start, at_->name_size), at_->range}; }
    pointer operator->() const { return pointer{**this}; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

   private:
    friend class MemberRangeMap;
    const_iterator(const Entry* at, const char* names) : at_(at), names_(names) {}
    const Entry* at_ = nullptr;
    const char* names_ = nullptr;
  };
  using iterator = const_iterator;

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const_iterator begin() const { return iterator_at(0); }
  const_iterator end() const { return iterator_at(entries_.size()); }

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
  // Pairs gathered for `insert_or_assign_all`, laid out as the map's own entries and names, so
  // a batch onto an empty map becomes its lists. Reserved for a big batch, it hashes each name
  // as it is added, while the name is at hand, so placing the pairs reads them through no
  // second time for their hashes.
  class Batch {
   public:
    // `name_bytes` (a big batch only) bounds the total size of the names to come, such as a
    // table literal's text size for its keys: each name is copied in as it is added, while it
    // is in cache, with no growth on the way, and the map keeps the names alone, not the text
    // they were read from.
    void reserve(std::size_t count, std::size_t name_bytes = 0);
    [[gnu::always_inline]] void add(std::string_view name, syntax::TextRange range) {
      const std::size_t n = name.size();
      if (n > names_room_ - names_size_) grow_names(n);
      entries_.push_back(Entry{static_cast<std::uint32_t>(names_size_), static_cast<std::uint32_t>(n), range});
      copy_name(names_.get() + names_size_, name);
      names_size_ += n;
      if (hashing_) hashes_.push_back(static_cast<std::uint32_t>(name_hash(name)));
    }
    std::size_t size() const { return entries_.size(); }

   private:
    friend class MemberRangeMap;
    // Room for `more` bytes past the names held, copying them once into a bigger block.
    void grow_names(std::size_t more);
    std::string_view name_of(const Entry& e) const { return std::string_view(names_.get() + e.name_start, e.name_size); }
    std::string_view names() const { return std::string_view(names_.get(), names_size_); }
    std::vector<Entry> entries_;
    // The names one after another: a block of `names_room_` bytes, the first `names_size_` written.
    std::unique_ptr<char[]> names_;
    std::size_t names_size_ = 0;
    std::size_t names_room_ = 0;
    // Each pair's hash's low 32 bits while hashing, else empty: they hold a slot's tag and its
    // home slot in any map a batch is placed in slot order into.
    std::vector<std::uint32_t> hashes_;
    bool hashing_ = false;
  };

  // insert_or_assign of each pair in order. A big batch takes its slots in slot order, so
  // the probes run forward through the slot array instead of landing at random in it.
  void insert_or_assign_all(Batch batch);

  void reserve(std::size_t count);
  void clear();

  // Equal names with equal ranges, in any order.
  friend bool operator==(const MemberRangeMap& a, const MemberRangeMap& b);

 private:
  // Field names are short: one of up to 16 bytes is read as two words folded by two wide
  // multiplies, in line, where the library's byte hash is a call and a loop. Longer names take
  // the library's hash. Not core::text_hash: that one is made for prime bucket counts, and
  // under this map's power-of-two mask numbered names like `f1` ... `f199999` cluster (a
  // 200,000-field scan probed for 10 % more instructions).
  static std::size_t name_hash(std::string_view name) {
    const std::size_t n = name.size();
    if (n > 16) return std::hash<std::string_view>{}(name);
    const char* p = name.data();
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t x = 0;
      std::uint32_t y = 0;
      std::memcpy(&x, p, 4);
      std::memcpy(&y, p + n - 4, 4);
      a = x;
      b = y;
    } else if (n > 0) {
      a = std::uint64_t{static_cast<unsigned char>(p[0])} << 16 |
          std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 | static_cast<unsigned char>(p[n - 1]);
    }
    return fold(fold(a ^ 0xa076'1d64'78bd'642fu, b ^ 0xe703'7ed1'a0b4'28dbu ^ n), 0x8ebc'6af0'9c88'c6e3u);
  }
  // A name's bytes to `to`: one of up to 16 as two overlapping words, in line, as the hash reads it.
  static void copy_name(char* to, std::string_view name) {
    const std::size_t n = name.size();
    const char* p = name.data();
    if (n >= 8 && n <= 16) {
      std::uint64_t a = 0;
      std::uint64_t b = 0;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
      std::memcpy(to, &a, 8);
      std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
      std::uint32_t a = 0;
      std::uint32_t b = 0;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      std::memcpy(to, &a, 4);
      std::memcpy(to + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
      const char first = p[0];
      const char middle = p[n / 2];
      const char last = p[n - 1];
      to[0] = first;
      to[n / 2] = middle;
      to[n - 1] = last;
    } else if (n > 16) {
      std::memcpy(to, p, n);
    }
  }
  // Both halves of the 128-bit product, xor-ed.
  static std::uint64_t fold(std::uint64_t x, std::uint64_t y) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(x) * y;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }
  const_iterator iterator_at(std::size_t entry) const { return const_iterator(entries_.data() + entry, names_.data()); }
  std::string_view name_of(const Entry& e) const { return std::string_view(names_.data() + e.name_start, e.name_size); }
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
  std::size_t add(std::string_view name, syntax::TextRange range, const Place& place);
  // Gives each pair of the batch a slot, in slot order, as entries appended after the held
  // ones; false, with slots over the held entries only, when a name is held already or
  // repeated in the batch. Onto an empty map the slots may hold anything when it starts: it
  // clears them just ahead of its probes, so they are written in one pass.
  bool place_in_slot_order(const Batch& batch);

  std::vector<Entry> entries_;
  std::vector<char> names_;
  // Entry index plus one, 0 for an empty slot; a power of two in size, at most half full, and
  // empty while few entries are searched in place. Grown unwritten for a batch onto an empty map.
  syntax::TreeVector<std::uint32_t> slots_;
};

}  // namespace orvane::engine::annotations

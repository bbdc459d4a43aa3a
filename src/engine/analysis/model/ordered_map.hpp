// Text-keyed map and set that iterate in insertion order and keep references to
// their entries valid across inserts (small ones are scanned, larger ones indexed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {

template <class V>
class OrderedStringMap {
  // Up to this many entries a lookup scans; past it a hash index is kept.
  static constexpr std::size_t SCAN_LIMIT = 8;

 public:
  using value_type = std::pair<const std::string, V>;
  using iterator = typename ChunkedVec<value_type>::iterator;
  using const_iterator = typename ChunkedVec<value_type>::const_iterator;

  OrderedStringMap() = default;
  OrderedStringMap(const OrderedStringMap& other) : entries_(other.entries_) { rebuild_index(); }
  OrderedStringMap(OrderedStringMap&& other) noexcept
      : entries_(std::move(other.entries_)), index_(std::move(other.index_)) {
    other.index_.clear();
  }
  OrderedStringMap& operator=(const OrderedStringMap& other) {
    if (this != &other) {
      entries_ = other.entries_;
      rebuild_index();
    }
    return *this;
  }
  OrderedStringMap& operator=(OrderedStringMap&& other) noexcept {
    if (this != &other) {
      entries_ = std::move(other.entries_);
      index_ = std::move(other.index_);
      other.index_.clear();
    }
    return *this;
  }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }

  V* find(std::string_view key) noexcept {
    const std::size_t i = position(key);
    return i == NPOS ? nullptr : &entries_[i].second;
  }
  const V* find(std::string_view key) const noexcept {
    const std::size_t i = position(key);
    return i == NPOS ? nullptr : &entries_[i].second;
  }
  bool contains(std::string_view key) const noexcept { return position(key) != NPOS; }

  // Inserts when absent; the bool tells whether it did.
  std::pair<V*, bool> try_emplace(std::string_view key, V value) {
    if (V* found = find(key)) return {found, false};
    return {&append(key, std::move(value)), true};
  }
  // Inserts, or replaces the value of an existing key in place (its position stays).
  V& insert_or_assign(std::string_view key, V value) {
    if (V* found = find(key)) {
      *found = std::move(value);
      return *found;
    }
    return append(key, std::move(value));
  }
  V& operator[](std::string_view key) {
    if (V* found = find(key)) return *found;
    return append(key, V{});
  }
  // Removal keeps the order of the others but invalidates references.
  bool erase(std::string_view key) {
    const std::size_t i = position(key);
    if (i == NPOS) return false;
    ChunkedVec<value_type> kept;
    for (std::size_t k = 0; k < entries_.size(); ++k)
      if (k != i) kept.emplace_back(entries_[k].first, std::move(entries_[k].second));
    entries_ = std::move(kept);
    rebuild_index();
    return true;
  }
  void clear() noexcept {
    entries_.clear();
    index_.clear();
  }

  iterator begin() noexcept { return entries_.begin(); }
  iterator end() noexcept { return entries_.end(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }

  // Same keys with equal values; the order is not compared.
  friend bool operator==(const OrderedStringMap& a, const OrderedStringMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
      const V* other = b.find(key);
      if (!other || !(*other == value)) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t NPOS = static_cast<std::size_t>(-1);

  std::size_t position(std::string_view key) const noexcept {
    if (entries_.size() <= SCAN_LIMIT) {
      for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return i;
      return NPOS;
    }
    auto it = index_.find(key);
    return it == index_.end() ? NPOS : it->second;
  }
  V& append(std::string_view key, V value) {
    value_type& entry = entries_.emplace_back(std::string(key), std::move(value));
    if (entries_.size() == SCAN_LIMIT + 1) {
      rebuild_index();
    } else if (entries_.size() > SCAN_LIMIT) {
      index_.emplace(std::string_view(entry.first), entries_.size() - 1);
    }
    return entry.second;
  }
  void rebuild_index() {
    index_.clear();
    if (entries_.size() <= SCAN_LIMIT) return;
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(std::string_view(entries_[i].first), i);
  }

  ChunkedVec<value_type> entries_;
  // Keys view the entries' own strings, which never move.
  std::unordered_map<std::string_view, std::size_t, StringHash> index_;
};

// Insertion-ordered set of texts with the same guarantees.
class OrderedStringSet {
  struct Present {
    friend bool operator==(Present, Present) { return true; }
  };
  using Map = OrderedStringMap<Present>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using reference = const std::string&;
    using pointer = const std::string*;
    const_iterator() = default;
    explicit const_iterator(Map::const_iterator it) : it_(it) {}
    const std::string& operator*() const { return it_->first; }
    const std::string* operator->() const { return &it_->first; }
    const_iterator& operator++() { return ++it_, *this; }
    const_iterator operator++(int) { const_iterator r = *this; ++it_; return r; }
    bool operator==(const const_iterator& o) const { return it_ == o.it_; }

   private:
    Map::const_iterator it_;
  };
  using iterator = const_iterator;

  std::size_t size() const noexcept { return map_.size(); }
  bool empty() const noexcept { return map_.empty(); }
  bool contains(std::string_view key) const noexcept { return map_.contains(key); }
  // True when the text was not there before.
  bool insert(std::string_view key) { return map_.try_emplace(key, Present{}).second; }
  bool erase(std::string_view key) { return map_.erase(key); }
  void clear() noexcept { map_.clear(); }
  // The first text inserted, or nullptr.
  const std::string* first() const noexcept { return empty() ? nullptr : &map_.begin()->first; }

  const_iterator begin() const noexcept { return const_iterator(map_.begin()); }
  const_iterator end() const noexcept { return const_iterator(map_.end()); }

  friend bool operator==(const OrderedStringSet& a, const OrderedStringSet& b) { return a.map_ == b.map_; }

 private:
  Map map_;
};

}  // namespace orvane::engine::analysis::model

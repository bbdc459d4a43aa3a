// Text-keyed map and set that iterate in insertion order and keep references to
// their entries valid across inserts (small ones are scanned, larger ones indexed).
// Copies share their entries: a copy costs O(1), appending to the newest copy does
// not copy the older entries, and a write any other copy could see first gives the
// writer a private copy of its own entries.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/text_equal.hpp"
#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/index_iterator.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/text_position_index.hpp"

namespace orvane::engine::analysis::model {

template <class V>
class OrderedStringMap {
  // Up to this many entries a lookup scans; past it the store's hash index answers.
  static constexpr std::size_t SCAN_LIMIT = 8;

 public:
  using value_type = std::pair<const std::string, V>;

  using iterator = IndexIterator<OrderedStringMap, value_type, false>;
  using const_iterator = IndexIterator<OrderedStringMap, value_type, true>;

  OrderedStringMap() = default;
  OrderedStringMap(const OrderedStringMap& other) noexcept : store_(other.store_), count_(other.count_) {
    if (store_) store_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  OrderedStringMap(OrderedStringMap&& other) noexcept
      : store_(std::exchange(other.store_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  OrderedStringMap& operator=(const OrderedStringMap& other) noexcept {
    OrderedStringMap copy(other);
    swap(copy);
    return *this;
  }
  OrderedStringMap& operator=(OrderedStringMap&& other) noexcept {
    OrderedStringMap taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~OrderedStringMap() { release(); }

  void swap(OrderedStringMap& other) noexcept {
    std::swap(store_, other.store_);
    std::swap(count_, other.count_);
  }

  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }

  // A found entry is made this map's own first, since the caller may write through it. A
  // reference kept from before the map was copied must not be written through: the copy
  // shares that entry.
  V* find(std::string_view key) { return find_hashed(key, lookup_hash(key)); }
  const V* find(std::string_view key) const noexcept {
    const std::size_t i = position(key);
    return i == NPOS ? nullptr : &store_->at(i).second;
  }
  bool contains(std::string_view key) const noexcept { return position(key) != NPOS; }

  // Inserts when absent; the bool tells whether it did.
  std::pair<V*, bool> try_emplace(std::string_view key, V value) {
    const std::size_t h = insert_hash(key);
    if (V* found = find_hashed(key, h)) return {found, false};
    return {&append(key, h, std::move(value)), true};
  }
  // Inserts, or replaces the value of an existing key in place (its position stays). The
  // value is taken by reference and moved once, into its place: records are large.
  V& insert_or_assign(std::string_view key, V&& value) {
    const std::size_t h = insert_hash(key);
    if (V* found = find_hashed(key, h)) {
      *found = std::move(value);
      return *found;
    }
    return append(key, h, std::move(value));
  }
  V& insert_or_assign(std::string_view key, const V& value) {
    const std::size_t h = insert_hash(key);
    if (V* found = find_hashed(key, h)) {
      *found = value;
      return *found;
    }
    return append(key, h, V(value));
  }
  // The same two with a default value made in its place: a temporary record would be
  // moved in and destroyed, and a table constructor's fields are filled after the insert.
  std::pair<V*, bool> try_emplace_default(std::string_view key) {
    const std::size_t h = insert_hash(key);
    if (V* found = find_hashed(key, h)) return {found, false};
    return {&append(key, h), true};
  }
  V& insert_or_assign_default(std::string_view key) {
    const std::size_t h = insert_hash(key);
    if (V* found = find_hashed(key, h)) {
      *found = V{};
      return *found;
    }
    return append(key, h);
  }
  // Adds a key the caller has just looked up and not found, without a second lookup.
  V& append_absent(std::string_view key, V&& value) { return append(key, insert_hash(key), std::move(value)); }
  V& operator[](std::string_view key) {
    const std::size_t h = insert_hash(key);
    if (V* found = find_hashed(key, h)) return *found;
    return append(key, h, V{});
  }
  // The hash `prefetch` takes.
  static std::size_t key_hash(std::string_view key) noexcept { return TextPositionIndex::hash(key); }
  // Asks the cache for the index slot a key of hash `h` probes first; a map that still
  // scans has none. A hint only: lookups and results are the same without it.
  void prefetch(std::size_t h) const noexcept {
    if (count_ > SCAN_LIMIT) store_->index.prefetch(h);
  }
  // A hint that about `n` keys are coming: the index is then built once at its final
  // size rather than re-hashed at every doubling. Lookups and order are unchanged; a
  // shared store ignores it.
  void reserve(std::size_t n) {
    if (n <= SCAN_LIMIT) return;
    if (!store_) store_ = new Store;
    if (unique()) store_->reserved = std::max(store_->reserved, n);
  }
  // Removal keeps the order of the others but invalidates references.
  bool erase(std::string_view key) {
    const std::size_t i = position(key);
    if (i == NPOS) return false;
    const bool alone = unique();
    OrderedStringMap kept;
    for (std::size_t k = 0; k < count_; ++k) {
      if (k == i) continue;
      value_type& entry = store_->at(k);
      kept.append(entry.first, kept.insert_hash(entry.first), alone ? std::move(entry.second) : V(entry.second));
    }
    swap(kept);
    return true;
  }
  void clear() noexcept {
    release();
    count_ = 0;
  }

  iterator begin() {
    own();
    return iterator(this, 0);
  }
  iterator end() {
    own();
    return iterator(this, count_);
  }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, count_); }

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
  template <class, class, bool>
  friend class IndexIterator;
  // Through the map, not its store: a write that gives the map a private store moves iteration along.
  template <class Self>
  static auto& element_at(Self& map, std::size_t i) noexcept {
    return map.store_->at(i);
  }

  static constexpr std::size_t NPOS = TextPositionIndex::NPOS;

  // Entries shared by the maps copied from one another, append-only while shared:
  // each map sees its own first `count_` of them. Chunk k holds FIRST << k entries
  // and never moves; `size` counts the places handed out. Readers on other threads
  // only touch entries below their own count, which were complete when they copied.
  // Most maps are small (a table constructor's few fields): chunk 0 lives inside the
  // store, so such a map costs one allocation of its own size.
  struct Store {
    static constexpr unsigned SHIFT = 1;
    static constexpr std::size_t FIRST = std::size_t{1} << SHIFT;
    static constexpr std::size_t CHUNKS = 31;

    Store() { chunks[0] = reinterpret_cast<value_type*>(inline_chunk); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() {
      drop_from(0);
      for (std::size_t k = 1; k < CHUNKS; ++k)
        if (chunks[k]) std::allocator<value_type>{}.deallocate(chunks[k], FIRST << k);
    }

    static std::size_t chunk_of(std::size_t i) noexcept {
      return static_cast<std::size_t>(std::bit_width((i >> SHIFT) + 1)) - 1;
    }
    value_type& at(std::size_t i) const noexcept {
      const std::size_t k = chunk_of(i);
      return chunks[k][i + FIRST - (FIRST << k)];
    }
    // The place of entry i, its chunk allocated on first use.
    value_type* place(std::size_t i) {
      const std::size_t k = chunk_of(i);
      if (!chunks[k]) chunks[k] = std::allocator<value_type>{}.allocate(FIRST << k);
      return chunks[k] + (i + FIRST - (FIRST << k));
    }
    // Unshared only: destroys the entries from `n` on and re-indexes the rest.
    void drop_from(std::size_t n) noexcept {
      const std::size_t end = size.load(std::memory_order_relaxed);
      for (std::size_t i = end; i > n; --i) std::destroy_at(&at(i - 1));
      size.store(n, std::memory_order_relaxed);
      if (index.built()) {
        index.clear_unshared();
        for (std::size_t p = 0; p < n; ++p) index.add(TextPositionIndex::hash(at(p).first), p);
      }
    }

    std::atomic<std::size_t> holders{1};
    std::atomic<std::size_t> size{0};
    value_type* chunks[CHUNKS] = {};
    TextPositionIndex index;
    // The writer's size hint for the index (reserve); written only while unshared.
    std::size_t reserved = 0;
    alignas(value_type) std::byte inline_chunk[FIRST * sizeof(value_type)];
  };

  bool unique() const noexcept { return store_ && store_->holders.load(std::memory_order_acquire) == 1; }
  void release() noexcept {
    if (store_ && store_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete store_;
    store_ = nullptr;
  }
  // Before a write through a reference: a store another map also sees is traded for a
  // private copy of this map's entries.
  void own() {
    if (store_ && !unique()) detach();
  }
  void detach() {
    OrderedStringMap mine;
    for (std::size_t i = 0; i < count_; ++i) {
      const value_type& entry = store_->at(i);
      mine.append(entry.first, mine.insert_hash(entry.first), V(entry.second));
    }
    swap(mine);
  }

  // A lookup needs the hash only once the index answers; an insert already when the
  // key it adds will be indexed. Either is 0 while unused.
  std::size_t lookup_hash(std::string_view key) const noexcept {
    return count_ > SCAN_LIMIT ? TextPositionIndex::hash(key) : 0;
  }
  std::size_t insert_hash(std::string_view key) const noexcept {
    return count_ >= SCAN_LIMIT ? TextPositionIndex::hash(key) : 0;
  }
  V* find_hashed(std::string_view key, std::size_t h) {
    const std::size_t i = position(key, h);
    if (i == NPOS) return nullptr;
    own();
    return &store_->at(i).second;
  }
  std::size_t position(std::string_view key) const noexcept { return position(key, lookup_hash(key)); }
  // `h` is the key's hash whenever the index answers, that is past the scan limit.
  std::size_t position(std::string_view key, std::size_t h) const noexcept {
    if (count_ <= SCAN_LIMIT) {
      // Chunk by chunk, and the length and first byte before the bytes: most names of a
      // small map differ in one of them.
      const std::size_t size = key.size();
      std::size_t first = 0;
      for (std::size_t k = 0; first < count_; ++k) {
        const value_type* const chunk = store_->chunks[k];
        const std::size_t in_chunk = std::min(Store::FIRST << k, count_ - first);
        for (std::size_t j = 0; j < in_chunk; ++j) {
          const std::string& name = chunk[j].first;
          if (name.size() == size && (size == 0 || name.front() == key.front()) &&
              core::equal_texts_of_size(name.data(), key.data(), size))
            return first + j;
        }
        first += Store::FIRST << k;
      }
      return NPOS;
    }
    const Store& store = *store_;
    return store.index.find(key, h, count_, [&](std::size_t p) -> std::string_view { return store.at(p).first; });
  }

  // Adds an absent key of hash `h` (needed once it is indexed, from the scan limit on).
  // The map whose entries end the store claims the next place in it (by compare-and-swap:
  // copies on other threads may race for it), so copies made
  // before keep seeing only their own entries; otherwise the map appends to a store of
  // its own. The hash is the key's alone, so it stays right across a detach or a
  // bigger index.
  template <class... Args>
  V& append(std::string_view key, std::size_t h, Args&&... value) {
    if (!store_) store_ = new Store;
    const std::size_t n = count_;
    if (unique()) {
      if (store_->size.load(std::memory_order_relaxed) != n) store_->drop_from(n);
      store_->size.store(n + 1, std::memory_order_relaxed);
    } else if (std::size_t expected = n;
               !store_->size.compare_exchange_strong(expected, n + 1, std::memory_order_acq_rel)) {
      detach();
      store_->size.store(n + 1, std::memory_order_relaxed);
    }
    Store& store = *store_;
    try {
      if (n >= SCAN_LIMIT)
        store.index.reserve(n, std::max(n + 1, store.reserved),
                            [&](std::size_t p) -> std::string_view { return store.at(p).first; });
      // The key is made in its place, not moved there: a short key's move copies its bytes.
      value_type* entry = std::construct_at(store.place(n), std::piecewise_construct, std::forward_as_tuple(key),
                                            std::forward_as_tuple(std::forward<Args>(value)...));
      if (n >= SCAN_LIMIT) store.index.add(h, n);
      count_ = n + 1;
      return entry->second;
    } catch (...) {
      store.size.store(n, std::memory_order_release);
      throw;
    }
  }

  Store* store_ = nullptr;
  std::size_t count_ = 0;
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

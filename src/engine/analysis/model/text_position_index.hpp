// Text-to-position hash index with one writer and any number of concurrent readers:
// slots are atomic and never cleared while shared, and a full table is replaced by a
// bigger one that keeps its predecessor alive, so a reader never sees memory change
// under it except empty slots filling in.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/text_equal.hpp"
#include "core/text_hash.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {

class TextPositionIndex {
  // A slot holds (hash tag << 32) | (position + 1); zero is empty.
  struct Table {
    explicit Table(std::size_t capacity, std::unique_ptr<Table> before)
        : mask(capacity - 1), slots(new std::atomic<std::uint64_t>[capacity]()), previous(std::move(before)) {}
    std::size_t mask;
    std::unique_ptr<std::atomic<std::uint64_t>[]> slots;
    // Kept for readers that loaded it before it was replaced.
    std::unique_ptr<Table> previous;
  };
  static constexpr std::size_t FIRST_CAPACITY = 32;

 public:
  static constexpr std::size_t NPOS = static_cast<std::size_t>(-1);
  static constexpr std::size_t MAX_POSITIONS = 0xFFFFFFFEu;

  TextPositionIndex() = default;
  TextPositionIndex(const TextPositionIndex&) = delete;
  TextPositionIndex& operator=(const TextPositionIndex&) = delete;
  ~TextPositionIndex() { delete current_.load(std::memory_order_relaxed); }

  [[gnu::always_inline]] static std::size_t hash(std::string_view key) noexcept { return core::text_hash(key); }

  bool built() const noexcept { return current_.load(std::memory_order_acquire) != nullptr; }

  // The position of `key` below `limit`, else NPOS; `key_at(p)` is the text at p and is
  // only asked for positions below `limit`, which the caller knows are complete. `h` is
  // `hash(key)`: a writer that inserts after a miss hashes the key once for both.
  // Always inlined into its one caller, the ordered map's lookup, which is out of line itself.
  template <class KeyAt>
  [[gnu::always_inline]] std::size_t find(std::string_view key, std::size_t h, std::size_t limit,
                                          KeyAt&& key_at) const noexcept {
    const Table* table = current_.load(std::memory_order_acquire);
    if (!table) return NPOS;
    const std::uint64_t tag = tag_of(h);
    for (std::size_t i = h & table->mask;; i = (i + 1) & table->mask) {
      const std::uint64_t slot = table->slots[i].load(std::memory_order_acquire);
      if (slot == 0) return NPOS;
      const std::size_t position = static_cast<std::size_t>(slot & 0xFFFFFFFFu) - 1;
      if ((slot >> 32) == tag && position < limit && core::same_text(key_at(position), key)) return position;
    }
  }

  // Asks the cache for the slot a key of hash `h` probes first, ahead of its lookup. A
  // hint only: it never faults, and a table replaced meanwhile just makes it useless.
  void prefetch(std::size_t h) const noexcept {
    if (const Table* table = current_.load(std::memory_order_acquire)) __builtin_prefetch(&table->slots[h & table->mask]);
  }

  // Writer only. Makes room for positions up to `total` (a bigger table holding the
  // positions below `count` when the current one would pass half full); may allocate.
  // A writer that knows its final size passes it, and re-hashes once instead of at
  // every doubling.
  template <class KeyAt>
  void reserve(std::size_t count, std::size_t total, KeyAt&& key_at) {
    if (count >= MAX_POSITIONS) [[unlikely]] platform::invariant_stop("text index position out of range");
    if (total > MAX_POSITIONS) total = MAX_POSITIONS;
    Table* table = current_.load(std::memory_order_relaxed);
    if (table && total * 2 <= table->mask + 1) return;
    std::size_t capacity = table ? (table->mask + 1) * 2 : FIRST_CAPACITY;
    while (total * 2 > capacity) capacity *= 2;
    auto bigger = std::make_unique<Table>(capacity, nullptr);
    for (std::size_t p = 0; p < count; ++p) put(*bigger, hash(key_at(p)), p);
    bigger->previous.reset(table);
    current_.store(bigger.release(), std::memory_order_release);
  }
  // Writer only, after reserve: adds the key of hash `h` at `position`.
  void add(std::size_t h, std::size_t position) noexcept { put(*current_.load(std::memory_order_relaxed), h, position); }
  // Only when no reader can exist: empties the index in place.
  void clear_unshared() noexcept {
    if (Table* table = current_.load(std::memory_order_relaxed)) {
      table->previous.reset();
      for (std::size_t i = 0; i <= table->mask; ++i) table->slots[i].store(0, std::memory_order_relaxed);
    }
  }

 private:
  static std::uint64_t tag_of(std::size_t h) noexcept { return static_cast<std::uint64_t>(h) >> 32; }

  static void put(Table& table, std::size_t h, std::size_t position) noexcept {
    const std::uint64_t slot = (tag_of(h) << 32) | static_cast<std::uint64_t>(position + 1);
    std::size_t i = h & table.mask;
    while (table.slots[i].load(std::memory_order_relaxed) != 0) i = (i + 1) & table.mask;
    table.slots[i].store(slot, std::memory_order_release);
  }

  std::atomic<Table*> current_{nullptr};
};

}  // namespace orvane::engine::analysis::model

// A growable list whose elements never move on append: they live in chunks of doubling
// size, so references stay valid across appends and an empty list allocates nothing. A
// table of element addresses makes a read one bounds test and two loads (computing
// the chunk from the index costs twice as much). An append is inline: a new chunk, and
// with it room in the address table for all its places, is made out of line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/model/index_iterator.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {

template <class T>
class ChunkedVec {
  // Chunk k is made with FIRST << k places; a shrink cuts the last one to its elements.
  static constexpr unsigned SHIFT = 3;
  static constexpr std::size_t FIRST = std::size_t{1} << SHIFT;
  // From chunk 10 on (lists past 8K elements) the address table grows two chunks at a time.
  static constexpr std::size_t LONG_CHUNKS = 10;

 public:
  using value_type = T;

  using iterator = IndexIterator<ChunkedVec, T, false>;
  using const_iterator = IndexIterator<ChunkedVec, T, true>;

  ChunkedVec() = default;
  ChunkedVec(std::initializer_list<T> items) {
    for (const T& item : items) push_back(item);
  }
  ChunkedVec(const ChunkedVec& other) {
    for (const T& item : other) push_back(item);
  }
  ChunkedVec(ChunkedVec&& other) noexcept
      : chunks_(std::move(other.chunks_)),
        slots_(std::exchange(other.slots_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        slot_capacity_(std::exchange(other.slot_capacity_, 0)),
        next_(std::exchange(other.next_, nullptr)),
        room_(std::exchange(other.room_, 0)) {
    other.chunks_.clear();
  }
  ChunkedVec& operator=(const ChunkedVec& other) {
    if (this != &other) {
      ChunkedVec copy(other);
      swap(copy);
    }
    return *this;
  }
  ChunkedVec& operator=(ChunkedVec&& other) noexcept {
    if (this != &other) {
      ChunkedVec taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  ~ChunkedVec() {
    clear();
    release_slots();
  }

  void swap(ChunkedVec& other) noexcept {
    chunks_.swap(other.chunks_);
    std::swap(slots_, other.slots_);
    std::swap(size_, other.size_);
    std::swap(slot_capacity_, other.slot_capacity_);
    std::swap(next_, other.next_);
    std::swap(room_, other.room_);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // The places allocated for elements, used or not.
  std::size_t capacity() const noexcept {
    std::size_t places = 0;
    for (const Chunk& chunk : chunks_) places += chunk.places;
    return places;
  }

  T& operator[](std::size_t i) noexcept { return *slots_[i]; }
  const T& operator[](std::size_t i) const noexcept { return *slots_[i]; }

  // Element i, or an InvariantError naming `what` when i is past the end.
  T& at(std::size_t i, std::string_view what) {
    if (i >= size_) [[unlikely]] platform::index_out_of_range(what, i, size_);
    return *slots_[i];
  }
  const T& at(std::size_t i, std::string_view what) const {
    if (i >= size_) [[unlikely]] platform::index_out_of_range(what, i, size_);
    return *slots_[i];
  }
  T* find(std::size_t i) noexcept { return i < size_ ? slots_[i] : nullptr; }
  const T* find(std::size_t i) const noexcept { return i < size_ ? slots_[i] : nullptr; }

  T& back() noexcept { return *slots_[size_ - 1]; }
  const T& back() const noexcept { return *slots_[size_ - 1]; }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (room_ == 0) [[unlikely]] add_chunk();
    T* p = next_;
    std::construct_at(p, std::forward<Args>(args)...);
    slots_[size_++] = p;
    ++next_;
    --room_;
    return *p;
  }
  // Default-initialised, for a large record whose members all have initialisers:
  // `emplace_back()` value-initialises, which zeroes the whole record first.
  T& emplace_back_default() {
    if (room_ == 0) [[unlikely]] add_chunk();
    T* p = ::new (static_cast<void*>(next_)) T;
    slots_[size_++] = p;
    ++next_;
    --room_;
    return *p;
  }
  T& push_back(const T& value) { return emplace_back(value); }
  T& push_back(T&& value) { return emplace_back(std::move(value)); }

  // Destroys the elements and frees their chunks; the address table is kept for reuse.
  void clear() noexcept {
    for (std::size_t i = size_; i > 0; --i) std::destroy_at(slots_[i - 1]);
    for (const Chunk& chunk : chunks_) std::allocator<T>{}.deallocate(chunk.data, chunk.places);
    chunks_.clear();
    size_ = 0;
    next_ = nullptr;
    room_ = 0;
  }

  // Drops the unused places the doubling left, for a list that is kept long once built: only
  // the last chunk has any (an earlier one filled before the next was made), so its elements
  // alone move, into a chunk of their exact number, and the address table is cut to the
  // elements. Addresses of the last chunk's elements change.
  void shrink_to_fit() {
    if (room_ == 0 && slot_capacity_ == size_) return;
    const std::size_t n = size_;
    if (n == 0) {
      clear();
      release_slots();
      chunks_.shrink_to_fit();
      return;
    }
    T** slots = slot_capacity_ == n ? nullptr : std::allocator<T*>{}.allocate(n);
    T* chunk = nullptr;
    const std::size_t kept = room_ == 0 ? 0 : chunks_.back().places - room_;
    if (kept > 0) {
      try {
        chunk = std::allocator<T>{}.allocate(kept);
      } catch (...) {
        if (slots) std::allocator<T*>{}.deallocate(slots, n);
        throw;
      }
      const std::size_t first = n - kept;
      std::size_t made = 0;
      try {
        for (; made < kept; ++made) std::construct_at(chunk + made, std::move(*slots_[first + made]));
      } catch (...) {
        for (std::size_t i = made; i > 0; --i) std::destroy_at(chunk + (i - 1));
        std::allocator<T>{}.deallocate(chunk, kept);
        if (slots) std::allocator<T*>{}.deallocate(slots, n);
        throw;
      }
      Chunk& last = chunks_.back();
      for (std::size_t i = kept; i > 0; --i) std::destroy_at(last.data + (i - 1));
      std::allocator<T>{}.deallocate(last.data, last.places);
      last = Chunk{chunk, kept};
      for (std::size_t i = 0; i < kept; ++i) slots_[first + i] = chunk + i;
    } else if (room_ != 0) {
      // A chunk whose first element failed to construct holds none.
      std::allocator<T>{}.deallocate(chunks_.back().data, chunks_.back().places);
      chunks_.pop_back();
    }
    if (slots) {
      std::memcpy(static_cast<void*>(slots), slots_, n * sizeof(T*));
      release_slots();
      slots_ = slots;
      slot_capacity_ = n;
    }
    next_ = nullptr;
    room_ = 0;
  }

  iterator begin() noexcept { return iterator(this, 0); }
  iterator end() noexcept { return iterator(this, size_); }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, size_); }

  friend bool operator==(const ChunkedVec& a, const ChunkedVec& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  template <class, class, bool>
  friend class IndexIterator;
  template <class Self>
  static auto& element_at(Self& list, std::size_t i) noexcept {
    return list[i];
  }

  std::size_t chunk_size(std::size_t k) const noexcept { return FIRST << k; }

  // The next chunk, and address room for every place of it, so appends only write.
  // A long list's table is made with room for the chunk after it too: the table is
  // then copied at every other chunk only, for at most one chunk's worth of spare room.
  [[gnu::noinline]] void add_chunk() {
    const std::size_t k = chunks_.size();
    const std::size_t places = chunk_size(k);
    chunks_.reserve(k + 1);
    if (size_ + places > slot_capacity_) {
      const std::size_t capacity = size_ + (k >= LONG_CHUNKS ? 3 * places : places);
      T** slots = std::allocator<T*>{}.allocate(capacity);
      if (size_ > 0) std::memcpy(static_cast<void*>(slots), slots_, size_ * sizeof(T*));
      release_slots();
      slots_ = slots;
      slot_capacity_ = capacity;
    }
    next_ = std::allocator<T>{}.allocate(places);
    chunks_.push_back(Chunk{next_, places});
    room_ = places;
  }
  void release_slots() noexcept {
    if (slots_) std::allocator<T*>{}.deallocate(slots_, slot_capacity_);
    slots_ = nullptr;
    slot_capacity_ = 0;
  }

  // A chunk's first place and how many places it was made with.
  struct Chunk {
    T* data;
    std::size_t places;
  };
  std::vector<Chunk> chunks_;
  // The address of every element, in index order; `slot_capacity_` places.
  T** slots_ = nullptr;
  std::size_t size_ = 0;
  std::size_t slot_capacity_ = 0;
  // The next unused place of the last chunk, and how many are left there.
  T* next_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace orvane::engine::analysis::model

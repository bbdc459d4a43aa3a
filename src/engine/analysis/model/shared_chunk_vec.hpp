// SharedChunkVec: a growable list in chunks that copies share by reference count; a write to
// a chunk another copy holds copies that chunk first.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace orvane::engine::analysis::model {

// A copy costs a reference per full chunk plus a copy of the last, partly filled one, so both
// lists then append into a chunk of their own: an append never moves an element, and a
// reference stays valid until the element is written through `get_mut` after a copy. A chunk
// held by more than one list is never written in place; a list is changed by one thread.
template <class T>
class SharedChunkVec {
  struct Head {
    std::atomic<std::size_t> holders{1};
    std::size_t count = 0;
    std::size_t places = 0;
  };
  static constexpr std::size_t ALIGN = std::max(alignof(Head), alignof(T));
  static constexpr std::size_t ITEMS = (sizeof(Head) + alignof(T) - 1) / alignof(T) * alignof(T);
  // Full chunks fill a 16 KiB block with their head, so the allocator's size class for them
  // wastes less than one element (at least 8 for large ones). Before them the chunks grow from
  // 8 places by doubling, so a short list stays small.
  static constexpr std::size_t BLOCK = 16384;
  static constexpr std::size_t PLACES = std::max<std::size_t>(8, (BLOCK - ITEMS) / sizeof(T));
  static constexpr std::size_t FIRST = 8;
  static constexpr std::size_t grown_chunks() {
    std::size_t k = 0;
    while ((FIRST << k) < PLACES) ++k;
    return k;
  }
  static constexpr std::size_t GROWN = grown_chunks();
  static constexpr std::size_t GROWN_PLACES = FIRST * ((std::size_t{1} << GROWN) - 1);

 public:
  using value_type = T;

  SharedChunkVec() = default;
  SharedChunkVec(const SharedChunkVec& other) {
    chunks_.reserve(other.chunks_.size());
    try {
      for (Head* chunk : other.chunks_) {
        if (chunk->count == chunk->places) {
          chunk->holders.fetch_add(1, std::memory_order_relaxed);
          chunks_.push_back(chunk);
        } else {
          chunks_.push_back(clone(*chunk));
        }
      }
    } catch (...) {
      release_all();
      throw;
    }
    size_ = other.size_;
    capacity_ = other.capacity_;
  }
  SharedChunkVec(SharedChunkVec&& other) noexcept
      : chunks_(std::move(other.chunks_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {
    other.chunks_.clear();
  }
  SharedChunkVec& operator=(const SharedChunkVec& other) {
    if (this != &other) {
      SharedChunkVec copy(other);
      swap(copy);
    }
    return *this;
  }
  SharedChunkVec& operator=(SharedChunkVec&& other) noexcept {
    if (this != &other) {
      SharedChunkVec taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  ~SharedChunkVec() { release_all(); }

  void swap(SharedChunkVec& other) noexcept {
    chunks_.swap(other.chunks_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  const T& operator[](std::size_t i) const noexcept {
    const Place at = place(i);
    return items(chunks_[at.chunk])[at.offset];
  }

  // The element for changing: in place in a chunk of this list's own, else in a private copy of
  // its chunk, made now (so a reference taken before the copy no longer sees this element).
  T& get_mut(std::size_t i) {
    const Place at = place(i);
    Head*& chunk = chunks_[at.chunk];
    if (chunk->holders.load(std::memory_order_acquire) != 1) [[unlikely]] {
      Head* own = clone(*chunk);
      release(chunk);
      chunk = own;
    }
    return items(chunk)[at.offset];
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    // The last chunk is always this list's own (a copy clones a partly filled one).
    if (size_ == capacity_) [[unlikely]] add_chunk();
    Head* last = chunks_.back();
    T* p = std::construct_at(items(last) + last->count, std::forward<Args>(args)...);
    ++last->count;
    ++size_;
    return *p;
  }
  T& push_back(const T& value) { return emplace_back(value); }
  T& push_back(T&& value) { return emplace_back(std::move(value)); }

  // Drops the last element, its chunk made this list's own first; a chunk left empty goes, so
  // the last chunk still holds the last element.
  void pop_back() {
    const Place at = place(size_ - 1);
    (void)get_mut(size_ - 1);
    Head* chunk = chunks_[at.chunk];
    std::destroy_at(items(chunk) + at.offset);
    --chunk->count;
    --size_;
    if (chunk->count == 0) {
      capacity_ -= chunk->places;
      release(chunk);
      chunks_.pop_back();
    }
  }

  // The chunk list's spare room; the chunks keep theirs, so elements stay where they are.
  void shrink_to_fit() { chunks_.shrink_to_fit(); }

  // How many lists hold the chunk of element i (for tests).
  std::size_t holders_of(std::size_t i) const noexcept {
    return chunks_[place(i).chunk]->holders.load(std::memory_order_acquire);
  }
  // The places of a full-size chunk, and the elements the growing chunks before them hold.
  static constexpr std::size_t chunk_places() noexcept { return PLACES; }
  static constexpr std::size_t grown_places() noexcept { return GROWN_PLACES; }

 private:
  struct Place {
    std::size_t chunk;
    std::size_t offset;
  };
  static Place place(std::size_t i) noexcept {
    if (i < GROWN_PLACES) {
      const std::size_t k = static_cast<std::size_t>(std::bit_width((i + FIRST) / FIRST)) - 1;
      return Place{k, i - FIRST * ((std::size_t{1} << k) - 1)};
    }
    const std::size_t j = i - GROWN_PLACES;
    return Place{GROWN + j / PLACES, j % PLACES};
  }
  static T* items(Head* chunk) noexcept {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(chunk) + ITEMS);
  }
  static const T* items(const Head* chunk) noexcept {
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(chunk) + ITEMS);
  }
  static Head* make(std::size_t places) {
    void* block = ::operator new(ITEMS + places * sizeof(T), std::align_val_t{ALIGN});
    Head* chunk = ::new (block) Head;
    chunk->places = places;
    return chunk;
  }
  static void destroy(Head* chunk) noexcept {
    T* first = items(chunk);
    for (std::size_t i = chunk->count; i > 0; --i) std::destroy_at(first + (i - 1));
    chunk->~Head();
    ::operator delete(static_cast<void*>(chunk), std::align_val_t{ALIGN});
  }
  static Head* clone(const Head& from) {
    Head* own = make(from.places);
    try {
      const T* source = items(&from);
      for (std::size_t i = 0; i < from.count; ++i) {
        std::construct_at(items(own) + i, source[i]);
        ++own->count;
      }
    } catch (...) {
      destroy(own);
      throw;
    }
    return own;
  }
  static void release(Head* chunk) noexcept {
    if (chunk->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(chunk);
  }
  void release_all() noexcept {
    for (Head* chunk : chunks_) release(chunk);
    chunks_.clear();
    size_ = 0;
    capacity_ = 0;
  }
  [[gnu::noinline]] void add_chunk() {
    const std::size_t k = chunks_.size();
    const std::size_t places = k < GROWN ? FIRST << k : PLACES;
    // Room first, so the push cannot throw with the chunk made; doubled, since full chunks
    // are fixed in size and a long list makes many of them.
    if (k == chunks_.capacity()) chunks_.reserve(k < 8 ? 8 : 2 * k);
    chunks_.push_back(make(places));
    capacity_ += places;
  }

  std::vector<Head*> chunks_;
  std::size_t size_ = 0;
  // The places of every chunk made.
  std::size_t capacity_ = 0;
};

}  // namespace orvane::engine::analysis::model

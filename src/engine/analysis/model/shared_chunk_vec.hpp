// SharedChunkVec: a growable list in fixed-size chunks that copies share by reference count;
// a write to a chunk another copy holds copies that chunk first.
#pragma once

#include <algorithm>
#include <atomic>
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
  // As many elements as fill a 16 KiB block with the chunk's two counts, so the allocator's
  // size class for it wastes less than one element (at least 8 for large ones).
  static constexpr std::size_t BLOCK = 16384;
  static constexpr std::size_t PLACES = std::max<std::size_t>(8, (BLOCK - 2 * sizeof(std::size_t)) / sizeof(T));

  struct Chunk {
    std::atomic<std::size_t> holders{1};
    std::size_t count = 0;
    union {
      T items[PLACES];
    };
    Chunk() {}
    ~Chunk() {
      for (std::size_t i = count; i > 0; --i) std::destroy_at(&items[i - 1]);
    }
  };

 public:
  using value_type = T;

  SharedChunkVec() = default;
  SharedChunkVec(const SharedChunkVec& other) {
    chunks_.reserve(other.chunks_.size());
    try {
      for (Chunk* chunk : other.chunks_) {
        if (chunk->count == PLACES) {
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
  }
  SharedChunkVec(SharedChunkVec&& other) noexcept
      : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {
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
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  const T& operator[](std::size_t i) const noexcept { return chunks_[i / PLACES]->items[i % PLACES]; }

  // The element for changing: in place in a chunk of this list's own, else in a private copy of
  // its chunk, made now (so a reference taken before the copy no longer sees this element).
  T& get_mut(std::size_t i) {
    Chunk*& chunk = chunks_[i / PLACES];
    if (chunk->holders.load(std::memory_order_acquire) != 1) [[unlikely]] {
      Chunk* own = clone(*chunk);
      release(chunk);
      chunk = own;
    }
    return chunk->items[i % PLACES];
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    // The last chunk is always this list's own (a copy clones a partly filled one).
    if (size_ == chunks_.size() * PLACES) [[unlikely]] add_chunk();
    Chunk* last = chunks_.back();
    T* p = std::construct_at(&last->items[last->count], std::forward<Args>(args)...);
    ++last->count;
    ++size_;
    return *p;
  }
  T& push_back(const T& value) { return emplace_back(value); }
  T& push_back(T&& value) { return emplace_back(std::move(value)); }

  // The chunk list's spare room; the chunks keep theirs, so elements stay where they are.
  void shrink_to_fit() { chunks_.shrink_to_fit(); }

  // How many lists hold the chunk of element i (for tests).
  std::size_t holders_of(std::size_t i) const noexcept {
    return chunks_[i / PLACES]->holders.load(std::memory_order_acquire);
  }
  static constexpr std::size_t chunk_places() noexcept { return PLACES; }

 private:
  static Chunk* clone(const Chunk& from) {
    auto own = std::make_unique<Chunk>();
    for (std::size_t i = 0; i < from.count; ++i) {
      std::construct_at(&own->items[i], from.items[i]);
      ++own->count;
    }
    return own.release();
  }
  static void release(Chunk* chunk) noexcept {
    if (chunk->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete chunk;
  }
  void release_all() noexcept {
    for (Chunk* chunk : chunks_) release(chunk);
    chunks_.clear();
    size_ = 0;
  }
  [[gnu::noinline]] void add_chunk() {
    static_assert(PLACES == 8 || sizeof(Chunk) <= BLOCK, "a chunk outgrows its block");
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(new Chunk());
  }

  std::vector<Chunk*> chunks_;
  std::size_t size_ = 0;
};

}  // namespace orvane::engine::analysis::model

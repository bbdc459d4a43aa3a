// The sources of a branch merge: an optional first source, then a slice of a refcounted
// list that several merges may share, so n closures of one local hold its assignments once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

#include "core/ids.hpp"

namespace orvane::engine::analysis::model {

// Presents up to one separately held id followed by a run of ids inside a heap block as a single
// sequence. The block carries its own reference count: building a list makes it with one
// reference, copies and slices add one, moves pass it on, and the last holder to let go frees it.
// Reads go through a pointer computed from the block and the offset, so a slice costs no
// allocation. Ids in a block are written once, before it is shared, and only the count changes
// later.
class MergeSources {
  // Marks the separate id as absent, so an id with this very value cannot be held as the first
  // source.
  static constexpr std::uint64_t NO_FIRST = std::numeric_limits<std::uint64_t>::max();

  struct Block {
    // Atomic: a stub store's expressions are read, and may be copied, on many threads.
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    core::ExprId* items() noexcept { return reinterpret_cast<core::ExprId*>(this + 1); }
  };
  // The items start right behind the header, at byte 8, so an id type needing stricter alignment
  // would be misplaced there.
  static_assert(sizeof(Block) == 8 && alignof(core::ExprId) <= 8);

 public:
  // A list to share between merges: made once, then sliced.
  class Shared {
   public:
    Shared() = default;
    // Takes over the reference that make_block starts with, so nothing is retained here; an empty
    // vector gives a null block.
    explicit Shared(const std::vector<core::ExprId>& items) : block_(make_block(items.data(), items.size())) {}
    Shared(const Shared& o) noexcept : block_(o.block_) { retain(block_); }
    Shared& operator=(const Shared&) = delete;
    ~Shared() { release(block_); }
    std::size_t size() const noexcept { return block_ ? block_->size : 0; }

   private:
    friend class MergeSources;
    Block* block_ = nullptr;
  };

  // Iterates by value, never pointing into the list object, so a merge read while more
  // expressions are appended (moving the list) still walks its sources.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = core::ExprId;
    using difference_type = std::ptrdiff_t;
    using reference = core::ExprId;
    using pointer = void;

    const_iterator() = default;
    core::ExprId operator*() const noexcept { return first_ != NO_FIRST ? core::ExprId(first_) : *at_; }
    const_iterator& operator++() noexcept {
      // The first step only clears the separate id and leaves at_ on the slice's start. With no
      // slice items that already equals end().
      if (first_ != NO_FIRST)
        first_ = NO_FIRST;
      else
        ++at_;
      return *this;
    }
    const_iterator operator++(int) noexcept {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.first_ == b.first_ && a.at_ == b.at_;
    }

   private:
    friend class MergeSources;
    const_iterator(std::uint64_t first, const core::ExprId* at) noexcept : first_(first), at_(at) {}
    std::uint64_t first_ = NO_FIRST;
    const core::ExprId* at_ = nullptr;
  };
  using iterator = const_iterator;
  using value_type = core::ExprId;

  MergeSources() = default;
  MergeSources(std::initializer_list<core::ExprId> items) : MergeSources(items.begin(), items.size()) {}
  MergeSources(const std::vector<core::ExprId>& items) : MergeSources(items.data(), items.size()) {}  // NOLINT
  // `first`, then `count` items of `list` from `offset` on (in range), sharing the list.
  MergeSources(core::ExprId first, const Shared& list, std::size_t offset, std::size_t count) noexcept
      : block_(count > 0 ? list.block_ : nullptr),
        first_(first.value()),
        offset_(static_cast<std::uint32_t>(offset)),
        size_(static_cast<std::uint32_t>(count)) {
    // The initializer copied the pointer without counting it. With first 7, offset 2 and count 3,
    // the sequence is 7, then list items 2, 3 and 4; with count 0 the block is null and the list
    // is not kept alive.
    retain(block_);
  }
  MergeSources(const Shared& list, std::size_t offset, std::size_t count) noexcept
      : block_(count > 0 ? list.block_ : nullptr),
        offset_(static_cast<std::uint32_t>(offset)),
        size_(static_cast<std::uint32_t>(count)) {
    retain(block_);
  }
  MergeSources(const MergeSources& o) noexcept : block_(o.block_), first_(o.first_), offset_(o.offset_), size_(o.size_) {
    retain(block_);
  }
  MergeSources(MergeSources&& o) noexcept : block_(o.block_), first_(o.first_), offset_(o.offset_), size_(o.size_) {
    // The reference has moved, so the source must forget the block or both destructors would
    // release it.
    o.block_ = nullptr;
    o.first_ = NO_FIRST;
    o.offset_ = o.size_ = 0;
  }
  MergeSources& operator=(const MergeSources& o) noexcept {
    // The copy takes its reference before the old block is released, so self-assignment keeps the
    // list alive.
    MergeSources copy(o);
    swap(copy);
    return *this;
  }
  MergeSources& operator=(MergeSources&& o) noexcept {
    MergeSources taken(std::move(o));
    swap(taken);
    return *this;
  }
  ~MergeSources() { release(block_); }

  void swap(MergeSources& o) noexcept {
    std::swap(block_, o.block_);
    std::swap(first_, o.first_);
    std::swap(offset_, o.offset_);
    std::swap(size_, o.size_);
  }

  std::size_t size() const noexcept { return size_ + (first_ != NO_FIRST ? 1 : 0); }
  bool empty() const noexcept { return size() == 0; }
  const_iterator begin() const noexcept { return {first_, slice()}; }
  const_iterator end() const noexcept { return {NO_FIRST, slice() + size_}; }
  // Unchecked: i must be below size(). With a first source and three slice items, i = 3 reads
  // slice()[2].
  core::ExprId operator[](std::size_t i) const noexcept {
    if (first_ != NO_FIRST) {
      if (i == 0) return core::ExprId(first_);
      --i;
    }
    return slice()[i];
  }
  core::ExprId front() const noexcept { return (*this)[0]; }
  std::vector<core::ExprId> to_vector() const {
    std::vector<core::ExprId> out;
    out.reserve(size());
    if (first_ != NO_FIRST) out.push_back(core::ExprId(first_));
    out.insert(out.end(), slice(), slice() + size_);
    return out;
  }

  // Compares the ids in order, not how they are stored: a first source 7 with slice {8} equals a
  // plain list {7, 8}. Equal sizes let the loop test one end only.
  friend bool operator==(const MergeSources& a, const MergeSources& b) noexcept {
    if (a.size() != b.size()) return false;
    for (const_iterator i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if (*i != *j) return false;
    return true;
  }

 private:
  MergeSources(const core::ExprId* items, std::size_t count) : block_(make_block(items, count)), size_(static_cast<std::uint32_t>(count)) {}

  const core::ExprId* slice() const noexcept { return block_ ? block_->items() + offset_ : nullptr; }

  static Block* make_block(const core::ExprId* items, std::size_t count) {
    if (count == 0) return nullptr;
    // One allocation holds header and ids, so a single delete frees both.
    void* memory = ::operator new(sizeof(Block) + count * sizeof(core::ExprId));
    Block* block = new (memory) Block{{1}, static_cast<std::uint32_t>(count)};
    std::memcpy(static_cast<void*>(block->items()), items, count * sizeof(core::ExprId));
    return block;
  }
  static void retain(Block* block) noexcept {
    // Relaxed is enough, as the caller reaches the block through a reference that already keeps it
    // alive.
    if (block) block->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Block* block) noexcept {
    // fetch_sub returns the count before the drop, so 1 means this was the last holder;
    // acquire-release orders the other holders' earlier use before the delete.
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block->~Block();
      ::operator delete(static_cast<void*>(block));
    }
  }

  Block* block_ = nullptr;
  std::uint64_t first_ = NO_FIRST;
  // Counts only while block_ is set; slice() ignores it for a null block.
  std::uint32_t offset_ = 0;
  // Slice items only; size() adds the first source.
  std::uint32_t size_ = 0;
};

}  // namespace orvane::engine::analysis::model

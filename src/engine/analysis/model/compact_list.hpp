// A list of trivially copyable values in 16 bytes (pointer, size, capacity), so
// that call expressions fit a cache line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace orvane::engine::analysis::model {

// Owns one heap buffer from std::allocator and tracks used and allocated elements in 32-bit
// counts. Constructors fill it through assign, push_back extends it, and both get memory from
// grow, where reallocation happens. Copies get their own buffer, while moves hand the pointer over
// and leave the source empty. A null buffer goes with zero size and capacity, so an empty list
// costs no allocation.
template <class T>
class CompactList {
  // grow moves elements with memcpy and the destructor frees the buffer without destroying them,
  // which is valid just for such types.
  static_assert(std::is_trivially_copyable_v<T>, "CompactList holds plain values only");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  CompactList() = default;
  CompactList(std::initializer_list<T> items) { assign(items.begin(), items.size()); }
  explicit CompactList(const std::vector<T>& items) { assign(items.data(), items.size()); }
  explicit CompactList(std::span<const T> items) { assign(items.data(), items.size()); }
  // Capacity is not copied: a source with 3 of 4 places used gives a copy with capacity 3.
  CompactList(const CompactList& o) { assign(o.data_, o.size_); }
  CompactList(CompactList&& o) noexcept : data_(o.data_), size_(o.size_), capacity_(o.capacity_) {
    // The source must drop the pointer, or both destructors would free the same buffer.
    o.data_ = nullptr;
    o.size_ = o.capacity_ = 0;
  }
  CompactList& operator=(const CompactList& o) {
    if (this != &o) {
      // Copying comes first, so a failed allocation leaves this list as it was; after the swap,
      // copy frees the old buffer.
      CompactList copy(o);
      swap(copy);
    }
    return *this;
  }
  CompactList& operator=(CompactList&& o) noexcept {
    if (this != &o) {
      // Taking the buffer into a local empties o at once, and the old buffer is freed when the
      // local ends.
      CompactList taken(std::move(o));
      swap(taken);
    }
    return *this;
  }
  // Moved-from and empty lists are the common case: they call no deallocation.
  ~CompactList() {
    if (data_) std::allocator<T>{}.deallocate(data_, capacity_);
  }

  void swap(CompactList& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }
  // front and back need a non-empty list; neither checks.
  const T& front() const noexcept { return data_[0]; }
  const T& back() const noexcept { return data_[size_ - 1]; }
  operator std::span<const T>() const noexcept { return {data_, size_}; }
  std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

  void push_back(T value) {
    // An empty list goes to 2, 4, 8; one built from 3 items goes to 6. The value is taken by copy,
    // so pushing an element of this same list survives the reallocation.
    if (size_ == capacity_) grow(capacity_ == 0 ? 2 : capacity_ * 2);
    data_[size_++] = value;
  }
  // Keeps the buffer and capacity for reuse.
  void clear() noexcept { size_ = 0; }

  friend bool operator==(const CompactList& a, const CompactList& b) {
    // Sizes are compared first because std::equal reads as many items from b as a has.
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // For constructors only: it expects a list with no buffer or items, and allocates exactly n
  // places.
  void assign(const T* items, std::size_t n) {
    if (n == 0) return;
    grow(static_cast<std::uint32_t>(n));
    std::copy_n(items, n, data_);
    size_ = static_cast<std::uint32_t>(n);
  }
  void grow(std::uint32_t capacity) {
    // Allocating before freeing keeps the old items intact if this throws. Pointers, spans and
    // iterators into the old buffer are invalid afterwards.
    T* next = std::allocator<T>{}.allocate(capacity);
    if (size_ > 0) std::memcpy(static_cast<void*>(next), data_, sizeof(T) * size_);
    // deallocate must receive the count that was allocated, so capacity_ is updated only after
    // this.
    if (data_) std::allocator<T>{}.deallocate(data_, capacity_);
    data_ = next;
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace orvane::engine::analysis::model

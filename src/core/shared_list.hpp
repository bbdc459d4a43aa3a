// SharedList: a list one pointer wide whose copies share one block until one of them is changed.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvane::core {

// Reads like std::vector<T> (iteration by pointer, size, [], push_back, = list, == by value) and
// converts to a std::vector<T> copy for interfaces that take one. The count, capacity and a
// reference count sit in the block before the elements, so a list costs one pointer and one
// block; an empty list has no block, so empty equals empty. A copy takes a reference (records
// copied under another name keep one list); every non-const access first makes the block this
// list's own, so a change never shows through another copy. The reference count is atomic: copies
// may be read and dropped on several threads. A moved-from list is empty.
template <class T>
class SharedList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  SharedList() noexcept = default;
  SharedList(const std::vector<T>& v) { assign_range(v.begin(), v.end(), v.size()); }  // NOLINT: implicit by design
  SharedList(std::vector<T>&& v) { assign_moved(v); }                                 // NOLINT: implicit by design
  SharedList(std::initializer_list<T> list) { assign_range(list.begin(), list.end(), list.size()); }
  SharedList(const SharedList& o) noexcept : h_(o.h_) {
    if (h_) h_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  SharedList(SharedList&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  ~SharedList() { release(h_); }

  SharedList& operator=(const SharedList& o) noexcept {
    SharedList(o).swap(*this);
    return *this;
  }
  SharedList& operator=(SharedList&& o) noexcept {
    SharedList(std::move(o)).swap(*this);
    return *this;
  }
  SharedList& operator=(const std::vector<T>& v) {
    SharedList(v).swap(*this);
    return *this;
  }
  SharedList& operator=(std::vector<T>&& v) {
    SharedList(std::move(v)).swap(*this);
    return *this;
  }
  SharedList& operator=(std::initializer_list<T> list) {
    SharedList(list).swap(*this);
    return *this;
  }
  void swap(SharedList& o) noexcept { std::swap(h_, o.h_); }

  operator std::vector<T>() const { return to_vector(); }  // NOLINT: implicit by design
  std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

  bool empty() const noexcept { return h_ == nullptr; }
  size_type size() const noexcept { return h_ ? h_->size : 0; }
  size_type capacity() const noexcept { return h_ ? h_->capacity : 0; }
  // Whether another copy holds this block (for tests and measurements).
  bool shared() const noexcept { return h_ && h_->refs.load(std::memory_order_acquire) > 1; }

  const T* data() const noexcept { return h_ ? items(h_) : nullptr; }
  T* data() {
    own();
    return h_ ? items(h_) : nullptr;
  }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* cbegin() const noexcept { return begin(); }
  const T* cend() const noexcept { return end(); }
  std::reverse_iterator<const T*> rbegin() const noexcept { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const noexcept { return std::reverse_iterator<const T*>(begin()); }
  const T& operator[](size_type i) const noexcept { return data()[i]; }
  T& operator[](size_type i) { return data()[i]; }
  const T& at(size_type i) const {
    if (i >= size()) throw std::out_of_range("SharedList::at");
    return data()[i];
  }
  T& at(size_type i) {
    if (i >= size()) throw std::out_of_range("SharedList::at");
    return data()[i];
  }
  const T& front() const noexcept { return data()[0]; }
  T& front() { return data()[0]; }
  const T& back() const noexcept { return data()[size() - 1]; }
  T& back() { return data()[size() - 1]; }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    // Built aside first: the argument may be an element of this list.
    T value(std::forward<Args>(args)...);
    const size_type n = size();
    if (!h_ || h_->capacity == n || shared()) regrow(n + 1 > capacity() ? std::max<size_type>(n + 1, 2 * n) : capacity());
    T* slot = items(h_) + n;
    ::new (static_cast<void*>(slot)) T(std::move(value));
    ++h_->size;
    return *slot;
  }
  void pop_back() {
    own();
    T* last = items(h_) + (h_->size - 1);
    last->~T();
    if (--h_->size == 0) clear();
  }
  void clear() noexcept {
    release(h_);
    h_ = nullptr;
  }
  void reserve(size_type n) {
    if (n > capacity()) regrow(n);
  }
  void resize(size_type n) {
    if (n == 0) {
      clear();
      return;
    }
    if (n > capacity() || shared()) regrow(std::max(n, size()));
    while (h_->size > n) items(h_)[--h_->size].~T();
    while (h_->size < n) {
      ::new (static_cast<void*>(items(h_) + h_->size)) T();
      ++h_->size;
    }
  }
  template <class It>
  void assign(It first, It last) {
    std::vector<T> v(first, last);
    *this = std::move(v);
  }
  // Insertion and removal go through a vector: the lists are short and seldom edited so.
  template <class It>
  T* insert(const T* pos, It first, It last) {
    const auto at = pos - begin();
    if (first == last) return begin() + at;
    std::vector<T> v = take_vector();
    v.insert(v.begin() + at, first, last);
    *this = std::move(v);
    return begin() + at;
  }
  T* insert(const T* pos, T value) {
    const auto at = pos - begin();
    std::vector<T> v = take_vector();
    v.insert(v.begin() + at, std::move(value));
    *this = std::move(v);
    return begin() + at;
  }
  T* erase(const T* first, const T* last) {
    const auto at = first - begin();
    if (first == last) return begin() + at;
    std::vector<T> v = take_vector();
    v.erase(v.begin() + at, v.begin() + (last - first) + at);
    *this = std::move(v);
    return h_ ? begin() + at : nullptr;
  }
  T* erase(const T* pos) { return erase(pos, pos + 1); }
  void shrink_to_fit() {
    if (h_ && h_->capacity > h_->size) regrow(h_->size);
  }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    if (a.h_ == b.h_) return true;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const SharedList& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  struct Head {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static constexpr std::size_t kItems = (sizeof(Head) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned elements are not supported");

  static T* items(Head* h) noexcept { return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(h) + kItems)); }

  static Head* allocate(size_type capacity) {
    if (capacity > UINT32_MAX) throw std::length_error("SharedList");
    void* raw = ::operator new(kItems + capacity * sizeof(T));
    return ::new (raw) Head{{1}, 0, static_cast<std::uint32_t>(capacity)};
  }
  static void destroy(Head* h) noexcept {
    T* p = items(h);
    for (std::uint32_t i = 0; i < h->size; ++i) p[i].~T();
    h->~Head();
    ::operator delete(static_cast<void*>(h));
  }
  static void release(Head* h) noexcept {
    if (h && h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(h);
  }

  // A block of `capacity` holding this list's elements, moved when the old block is its own
  // alone, copied when shared.
  void regrow(size_type capacity) {
    Head* fresh = allocate(capacity);
    const bool alone = h_ && !shared();
    T* to = items(fresh);
    try {
      for (size_type i = 0; i < size(); ++i) {
        if (alone) {
          ::new (static_cast<void*>(to + i)) T(std::move_if_noexcept(items(h_)[i]));
        } else {
          ::new (static_cast<void*>(to + i)) T(items(h_)[i]);
        }
        ++fresh->size;
      }
    } catch (...) {
      destroy(fresh);
      throw;
    }
    release(h_);
    h_ = fresh;
  }
  // Makes the block this list's own before a write through it.
  void own() {
    if (shared()) regrow(h_->size);
  }
  template <class It>
  void assign_range(It first, It last, size_type n) {
    if (n == 0) return;
    Head* fresh = allocate(n);
    try {
      for (T* to = items(fresh); first != last; ++first, ++to) {
        ::new (static_cast<void*>(to)) T(*first);
        ++fresh->size;
      }
    } catch (...) {
      destroy(fresh);
      throw;
    }
    h_ = fresh;
  }
  void assign_moved(std::vector<T>& v) {
    if (v.empty()) return;
    Head* fresh = allocate(v.size());
    try {
      for (T& item : v) {
        ::new (static_cast<void*>(items(fresh) + fresh->size)) T(std::move_if_noexcept(item));
        ++fresh->size;
      }
    } catch (...) {
      destroy(fresh);
      throw;
    }
    h_ = fresh;
  }
  std::vector<T> take_vector() {
    std::vector<T> v;
    v.reserve(size() + 1);
    if (h_ && !shared()) {
      for (T& item : *this) v.push_back(std::move(item));
    } else {
      for (const T& item : std::as_const(*this)) v.push_back(item);
    }
    clear();
    return v;
  }

  Head* h_ = nullptr;
};

}  // namespace orvane::core

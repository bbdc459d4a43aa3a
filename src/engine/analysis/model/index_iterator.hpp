// Random-access iterator by position over a container that reads its elements by index.
// It holds the container, not a buffer, so it follows the container through writes that
// move its storage.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace orvane::engine::analysis::model {

// `Container::element_at(container, i)` gives the element at position i.
template <class Container, class Value, bool Const>
class IndexIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using reference = std::conditional_t<Const, const Value&, Value&>;
  using pointer = std::conditional_t<Const, const Value*, Value*>;
  using Owner = std::conditional_t<Const, const Container, Container>;

  // A default-made iterator has no container: it can be assigned to or compared, but not
  // dereferenced.
  IndexIterator() = default;
  IndexIterator(Owner* owner, std::size_t i) : owner_(owner), i_(i) {}
  // Lets a mutable iterator pass where a const one is expected; nothing converts the other way.
  operator IndexIterator<Container, Value, true>() const { return {owner_, i_}; }
  // The position is passed on unchecked, so it must be below the container's size; an end iterator
  // must not be read.
  reference operator*() const { return Container::element_at(*owner_, i_); }
  pointer operator->() const { return &Container::element_at(*owner_, i_); }
  reference operator[](difference_type n) const {
    // A negative n wraps when cast to unsigned, and the sum wraps back: position 5 with n = -2
    // reads position 3.
    return Container::element_at(*owner_, i_ + static_cast<std::size_t>(n));
  }
  IndexIterator& operator++() { return ++i_, *this; }
  IndexIterator operator++(int) { IndexIterator r = *this; ++i_; return r; }
  IndexIterator& operator--() { return --i_, *this; }
  IndexIterator operator--(int) { IndexIterator r = *this; --i_; return r; }
  IndexIterator& operator+=(difference_type n) { i_ += static_cast<std::size_t>(n); return *this; }
  IndexIterator& operator-=(difference_type n) { i_ -= static_cast<std::size_t>(n); return *this; }
  friend IndexIterator operator+(IndexIterator a, difference_type n) { return a += n; }
  friend IndexIterator operator+(difference_type n, IndexIterator a) { return a += n; }
  friend IndexIterator operator-(IndexIterator a, difference_type n) { return a -= n; }
  friend difference_type operator-(const IndexIterator& a, const IndexIterator& b) {
    // Both positions turn signed before the subtraction, so 2 minus 5 gives -3 and not a huge
    // unsigned number.
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  // Only positions count, so compare iterators of one container. An end iterator taken at size 3
  // stays at 3, and after an append it points at the new element.
  bool operator==(const IndexIterator& o) const { return i_ == o.i_; }
  auto operator<=>(const IndexIterator& o) const { return i_ <=> o.i_; }

 private:
  Owner* owner_ = nullptr;
  std::size_t i_ = 0;
};

}  // namespace orvane::engine::analysis::model

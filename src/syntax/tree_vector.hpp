// The vector type of the tree's arrays: growing it leaves the new elements unwritten.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane::syntax {

// The builder sizes its arrays to their capacity up front and writes each element once;
// initialising them first would write every byte twice. The element types are trivially
// copyable and destructible, so allocated storage holds them without a constructor call.
template <class T>
class NoInitAllocator : public std::allocator<T> {
 public:
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  template <class U>
  struct rebind {
    using other = NoInitAllocator<U>;
  };
  NoInitAllocator() = default;
  template <class U>
  NoInitAllocator(const NoInitAllocator<U>&) noexcept {}

  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using TreeVector = std::vector<T, NoInitAllocator<T>>;

}  // namespace orvane::syntax

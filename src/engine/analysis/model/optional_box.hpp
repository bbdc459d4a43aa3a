// An optional value held on the heap: one pointer wide, deep copy, value equality.
#pragma once

#include <memory>
#include <utility>

namespace orvane::engine::analysis::model {

// Keeps an optional value behind one owning pointer, where null means empty. Copies allocate a
// fresh T, while moves hand the pointer over and leave the source empty. Dereferencing needs a
// value, so test the box first; const access yields a const T.
template <class T>
class OptionalBox {
 public:
  OptionalBox() = default;
  OptionalBox(T value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit like std::optional
  OptionalBox(const OptionalBox& o) : ptr_(o.ptr_ ? std::make_unique<T>(*o.ptr_) : nullptr) {}
  OptionalBox(OptionalBox&&) noexcept = default;
  OptionalBox& operator=(const OptionalBox& o) {
    // The copy is built before the old value is released, so a throwing copy leaves this box as it
    // was.
    if (this != &o) ptr_ = o.ptr_ ? std::make_unique<T>(*o.ptr_) : nullptr;
    return *this;
  }
  OptionalBox& operator=(OptionalBox&&) noexcept = default;

  bool has_value() const noexcept { return ptr_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  T* get() noexcept { return ptr_.get(); }
  const T* get() const noexcept { return ptr_.get(); }
  T& operator*() noexcept { return *ptr_; }
  const T& operator*() const noexcept { return *ptr_; }
  T* operator->() noexcept { return ptr_.get(); }
  const T* operator->() const noexcept { return ptr_.get(); }
  template <class... Args>
  T& emplace(Args&&... args) {
    ptr_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *ptr_;
  }
  void reset() noexcept { ptr_.reset(); }

  friend bool operator==(const OptionalBox& a, const OptionalBox& b) {
    // Two empty boxes are equal, an empty and a filled one are not; past this line both pointers
    // are set.
    if (!a.ptr_ || !b.ptr_) return !a.ptr_ && !b.ptr_;
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::unique_ptr<T> ptr_;
};

}  // namespace orvane::engine::analysis::model

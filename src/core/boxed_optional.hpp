// BoxedOptional: an optional value kept on the heap, so a rarely set large member costs one pointer.
#pragma once

#include <compare>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvane::core {

// Reads like std::optional<T> (has_value, *, ->, emplace, reset, = value, == by value); the
// value is allocated only while present. Copies are deep; a moved-from box is empty.
template <class T>
class BoxedOptional {
 public:
  using value_type = T;

  BoxedOptional() noexcept = default;
  BoxedOptional(std::nullopt_t) noexcept {}  // NOLINT: implicit like std::optional
  // Rules out the box itself, `nullopt` and `std::optional<T>`, so each goes to its own
  // constructor; otherwise a non-const box passed as an lvalue would match `U&&` better than the
  // copy constructor. The last condition keeps `is_constructible` checks on the box truthful.
  template <class U = T, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<U>, BoxedOptional> &&
                                                  !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                                  !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
                                                  std::is_constructible_v<T, U&&>>>
  BoxedOptional(U&& value) : p_(std::make_unique<T>(std::forward<U>(value))) {}  // NOLINT: implicit by design
  BoxedOptional(const std::optional<T>& o) : p_(o ? std::make_unique<T>(*o) : nullptr) {}  // NOLINT
  BoxedOptional(std::optional<T>&& o) : p_(o ? std::make_unique<T>(std::move(*o)) : nullptr) {}  // NOLINT
  BoxedOptional(const BoxedOptional& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  // Hands over the pointer without touching the T, so pointers and references to the value stay
  // valid and now belong to the new box.
  BoxedOptional(BoxedOptional&&) noexcept = default;
  ~BoxedOptional() = default;

  BoxedOptional& operator=(const BoxedOptional& o) {
    if (this != &o) assign_from(o.p_.get());
    return *this;
  }
  BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
  BoxedOptional& operator=(std::nullopt_t) noexcept {
    p_.reset();
    return *this;
  }
  // Passes a pointer into `o`, or null when it is empty, so both copying assignments share
  // `assign_from`.
  BoxedOptional& operator=(const std::optional<T>& o) {
    assign_from(o ? &*o : nullptr);
    return *this;
  }
  // Moves the value, not the optional's state: afterwards `o` still has a value, a moved-from one.
  BoxedOptional& operator=(std::optional<T>&& o) {
    if (!o) {
      p_.reset();
    } else if (p_) {
      *p_ = std::move(*o);
    } else {
      p_ = std::make_unique<T>(std::move(*o));
    }
    return *this;
  }
  // Needs T to be assignable as well as constructible from U, since whether the box is full is
  // known only at run time.
  template <class U = T, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<U>, BoxedOptional> &&
                                                  !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                                  !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
                                                  std::is_constructible_v<T, U&&> && std::is_assignable_v<T&, U&&>>>
  BoxedOptional& operator=(U&& value) {
    if (p_) {
      *p_ = std::forward<U>(value);
    } else {
      p_ = std::make_unique<T>(std::forward<U>(value));
    }
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    // The old value is destroyed before the new one is built, so the arguments must not refer into
    // it. If T's constructor throws, the box stays empty.
    p_.reset();
    p_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *p_;
  }
  void reset() noexcept { p_.reset(); }

  bool has_value() const noexcept { return p_ != nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Has no check: the box must hold a value here and for `->`. Constness carries through to the T,
  // which a bare `unique_ptr` would not do.
  T& operator*() & noexcept { return *p_; }
  const T& operator*() const& noexcept { return *p_; }
  // Moving out leaves the box allocated around a moved-from T, so `has_value()` stays true.
  T&& operator*() && noexcept { return std::move(*p_); }
  T* operator->() noexcept { return p_.get(); }
  const T* operator->() const noexcept { return p_.get(); }
  T& value() & { return p_ ? *p_ : throw std::bad_optional_access(); }
  const T& value() const& { return p_ ? *p_ : throw std::bad_optional_access(); }
  template <class U>
  T value_or(U&& fallback) const& {
    // The fallback is converted to T only when the box is empty; the held value is copied.
    return p_ ? *p_ : static_cast<T>(std::forward<U>(fallback));
  }
  // A plain std::optional copy, for interfaces that take one.
  operator std::optional<T>() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }  // NOLINT: implicit

  friend bool operator==(const BoxedOptional& a, const BoxedOptional& b) {
    // With either side absent, they are equal only if both are, and no null pointer is
    // dereferenced below.
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }
  friend bool operator==(const BoxedOptional& a, std::nullopt_t) noexcept { return !a.p_; }
  friend bool operator==(const BoxedOptional& a, const std::optional<T>& b) {
    if (!a.p_ || !b) return !a.p_ && !b;
    return *a.p_ == *b;
  }
  // The `decltype` condition drops this overload for types that T cannot be compared with.
  template <class U, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<U>, BoxedOptional> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>>,
            class = decltype(std::declval<const T&>() == std::declval<const U&>())>
  friend bool operator==(const BoxedOptional& a, const U& value) {
    // An empty box equals no plain value, not even a default-constructed T.
    return a.p_ && *a.p_ == value;
  }

 private:
  // Null means absent. A box already holding a value assigns into it, which saves an allocation
  // and keeps references to the value valid.
  void assign_from(const T* source) {
    if (!source) {
      p_.reset();
    } else if (p_) {
      *p_ = *source;
    } else {
      p_ = std::make_unique<T>(*source);
    }
  }

  // Null exactly when there is no value; no separate flag is kept.
  std::unique_ptr<T> p_;
};

}  // namespace orvane::core

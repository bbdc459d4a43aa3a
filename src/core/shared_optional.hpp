// SharedOptional: an optional value one pointer wide whose copies share one block until one is changed.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "platform/shared_base.hpp"

namespace orvane::core {

// Reads like a const std::optional<T> (has_value, bool, *, ->, reset, = value, == by value);
// a change goes through `edit()`, which first makes the block this holder's own, so a change
// never shows through another copy. Copies take a reference: records copied under other names,
// and equal values a scan finds, keep one block. The holder count is atomic, so copies may be
// read and dropped on several threads. A moved-from one is empty.
template <class T>
class SharedOptional {
 public:
  using value_type = T;

  SharedOptional() noexcept = default;
  SharedOptional(std::nullopt_t) noexcept {}  // NOLINT: implicit like std::optional
  template <class U = T, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<U>, SharedOptional> &&
                                                  !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                                  std::is_constructible_v<T, U&&>>>
  SharedOptional(U&& value) : held_(platform::SharedBase<T>::make(std::forward<U>(value))) {}  // NOLINT: implicit by design

  SharedOptional& operator=(std::nullopt_t) noexcept {
    held_ = platform::SharedBase<T>{};
    return *this;
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<U>, SharedOptional> &&
                                                  !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                                  std::is_constructible_v<T, U&&>>>
  SharedOptional& operator=(U&& value) {
    held_ = platform::SharedBase<T>::make(std::forward<U>(value));
    return *this;
  }

  bool has_value() const noexcept { return held_.has_value(); }
  explicit operator bool() const noexcept { return held_.has_value(); }
  const T& operator*() const noexcept { return *held_.get(); }
  const T* operator->() const noexcept { return held_.get(); }
  void reset() noexcept { held_ = platform::SharedBase<T>{}; }

  // The value for changing, made first (blank) when absent and copied first when shared.
  T& edit() {
    if (!held_.has_value()) {
      held_ = platform::SharedBase<T>::make();
    } else if (!held_.unique()) {
      held_ = platform::SharedBase<T>::make(*held_.get());
    }
    return *held_.get_mut_if_unique();
  }

  // Whether two holders hold the same block (tests and measurements).
  bool shares_with(const SharedOptional& o) const noexcept { return held_.has_value() && held_.get() == o.held_.get(); }

  friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
    if (a.held_.get() == b.held_.get()) return true;
    return a.has_value() && b.has_value() && *a == *b;
  }

 private:
  platform::SharedBase<T> held_;
};

}  // namespace orvane::core

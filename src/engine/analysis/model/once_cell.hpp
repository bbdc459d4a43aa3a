// A value built once, on first use, by whichever thread asks first; the others
// wait for it. A copy starts unset (a cloned store builds its own caches).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {

template <class T>
class OnceCell {
  struct State {
    std::once_flag flag;
    std::optional<T> value;
    std::atomic<bool> ready{false};
  };

 public:
  OnceCell() : state_(std::make_unique<State>()) {}
  OnceCell(const OnceCell&) : state_(std::make_unique<State>()) {}
  OnceCell& operator=(const OnceCell& other) {
    if (this != &other) state_ = std::make_unique<State>();
    return *this;
  }
  OnceCell(OnceCell&&) noexcept = default;
  OnceCell& operator=(OnceCell&&) noexcept = default;

  // The value, building it with `make()` the first time.
  template <class F>
  const T& get_or_init(F&& make) const {
    if (!state_) platform::invariant_stop("cell used after it was moved from");
    std::call_once(state_->flag, [&] {
      state_->value.emplace(std::forward<F>(make)());
      state_->ready.store(true, std::memory_order_release);
    });
    return *state_->value;
  }
  bool is_set() const noexcept { return state_ && state_->ready.load(std::memory_order_acquire); }
  // The value when it was built, else nullptr.
  const T* get() const noexcept { return is_set() ? &*state_->value : nullptr; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace orvane::engine::analysis::model

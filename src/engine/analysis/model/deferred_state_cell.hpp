// The store's slot for its shared cross-file cache: the type lives above the model, so
// the slot holds it by pointer and the cross-file library creates it on first use.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace orvane::engine::analysis::deferred {
class DeferredState;
}

namespace orvane::engine::analysis::model {

class DeferredStateCell {
 public:
  DeferredStateCell() = default;
  // A copied or moved-to store starts with its own empty cache.
  DeferredStateCell(const DeferredStateCell&) {}
  DeferredStateCell& operator=(const DeferredStateCell& other) {
    if (this != &other) reset();
    return *this;
  }
  DeferredStateCell(DeferredStateCell&&) noexcept {}
  DeferredStateCell& operator=(DeferredStateCell&& other) noexcept {
    if (this != &other) reset();
    return *this;
  }

  // The cache, made by `make()` the first time; concurrent first uses make it once.
  template <class Make>
  std::shared_ptr<deferred::DeferredState> get_or_create(Make&& make) const {
    if (ready_.load(std::memory_order_acquire)) return state_;
    std::lock_guard lock(mutex_);
    if (!state_) {
      state_ = std::forward<Make>(make)();
      ready_.store(true, std::memory_order_release);
    }
    return state_;
  }
  // Null until created or adopted.
  std::shared_ptr<deferred::DeferredState> get() const {
    if (ready_.load(std::memory_order_acquire)) return state_;
    std::lock_guard lock(mutex_);
    return state_;
  }
  // Shares another layer's cache; only while this store is not yet shared with readers.
  void adopt(std::shared_ptr<deferred::DeferredState> state) {
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
    ready_.store(state_ != nullptr, std::memory_order_release);
  }

 private:
  void reset() {
    std::lock_guard lock(mutex_);
    state_.reset();
    ready_.store(false, std::memory_order_release);
  }

  mutable std::mutex mutex_;
  mutable std::shared_ptr<deferred::DeferredState> state_;
  mutable std::atomic<bool> ready_{false};
};

}  // namespace orvane::engine::analysis::model

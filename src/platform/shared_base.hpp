// An immutable value shared by reference count. Unlike std::shared_ptr (whose
// use_count is a relaxed read) the uniqueness test here is an acquire load, so a
// holder that finds itself alone may change the value in place.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace orvane::platform {

template <class T>
class SharedBase {
  struct Block {
    template <class... Args>
    explicit Block(Args&&... args) : value(std::forward<Args>(args)...) {}
    std::atomic<std::size_t> holders{1};
    T value;
  };

 public:
  SharedBase() = default;
  template <class... Args>
  static SharedBase make(Args&&... args) {
    SharedBase base;
    base.block_ = new Block(std::forward<Args>(args)...);
    return base;
  }
  SharedBase(const SharedBase& o) noexcept : block_(o.block_) {
    if (block_) block_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  SharedBase(SharedBase&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
  SharedBase& operator=(const SharedBase& o) noexcept {
    SharedBase copy(o);
    std::swap(block_, copy.block_);
    return *this;
  }
  SharedBase& operator=(SharedBase&& o) noexcept {
    SharedBase taken(std::move(o));
    std::swap(block_, taken.block_);
    return *this;
  }
  ~SharedBase() {
    if (block_ && block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
  }

  bool has_value() const noexcept { return block_ != nullptr; }
  const T* get() const noexcept { return block_ ? &block_->value : nullptr; }
  // The value without the null test, for readers that know one is held.
  const T& operator*() const noexcept { return block_->value; }
  // True when this handle is the only holder.
  bool unique() const noexcept { return block_ && block_->holders.load(std::memory_order_acquire) == 1; }
  // The value for changing in place, or nullptr when another holder may see it.
  T* get_mut_if_unique() noexcept { return unique() ? &block_->value : nullptr; }
  std::size_t holders() const noexcept { return block_ ? block_->holders.load(std::memory_order_acquire) : 0; }

 private:
  Block* block_ = nullptr;
};

}  // namespace orvane::platform

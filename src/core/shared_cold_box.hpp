// SharedColdBox: a ColdBox whose equal values can be made to hold one block.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace orvane::core {

// Reads and writes like ColdBox<T>: `get()` reads a shared blank T while nothing was edited,
// `edit()` allocates on first write, absent equals blank, copies are deep and a moved-from box
// is absent. Besides, `share(o)` makes this box hold o's block, so the records of a scan that
// carry equal facts keep them once. A write to a block another box holds first copies it, so
// a change never shows through another holder. The holder count sits in the block (beside
// the facts it costs no size class of its own) and is atomic: holders may be read and dropped
// on several threads.
template <class T>
class SharedColdBox {
 public:
  SharedColdBox() noexcept = default;
  SharedColdBox(const SharedColdBox& o) : b_(o.b_ ? new Block(o.b_->value) : nullptr) {}
  SharedColdBox(SharedColdBox&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
  ~SharedColdBox() { release(b_); }

  SharedColdBox& operator=(const SharedColdBox& o) {
    if (this == &o) return *this;
    if (!o.b_) {
      release(std::exchange(b_, nullptr));
    } else if (b_ && b_ != o.b_ && unique()) {
      b_->value = o.b_->value;
    } else {
      Block* fresh = new Block(o.b_->value);
      release(std::exchange(b_, fresh));
    }
    return *this;
  }
  SharedColdBox& operator=(SharedColdBox&& o) noexcept {
    if (this != &o) release(std::exchange(b_, std::exchange(o.b_, nullptr)));
    return *this;
  }

  const T& get() const noexcept { return b_ ? b_->value : blank(); }
  T& edit() {
    if (!b_) {
      b_ = new Block();
    } else if (!unique()) {
      Block* fresh = new Block(b_->value);
      release(std::exchange(b_, fresh));
    }
    return b_->value;
  }
  bool allocated() const noexcept { return b_ != nullptr; }

  // Holds o's block from now on (nothing when o holds none).
  void share(const SharedColdBox& o) noexcept {
    if (o.b_) o.b_->refs.fetch_add(1, std::memory_order_relaxed);
    release(std::exchange(b_, o.b_));
  }
  // Whether two boxes hold the same block (sharing and measurements).
  bool shares_with(const SharedColdBox& o) const noexcept { return b_ && b_ == o.b_; }

  friend bool operator==(const SharedColdBox& a, const SharedColdBox& b) {
    if (a.b_ == b.b_) return true;
    return a.get() == b.get();
  }

 private:
  struct Block {
    Block() = default;
    explicit Block(const T& v) : value(v) {}
    std::atomic<std::uint32_t> refs{1};
    T value;
  };

  bool unique() const noexcept { return b_->refs.load(std::memory_order_acquire) == 1; }
  static void release(Block* b) noexcept {
    if (b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
  }
  static const T& blank() noexcept {
    static const T value{};
    return value;
  }

  Block* b_ = nullptr;
};

}  // namespace orvane::core

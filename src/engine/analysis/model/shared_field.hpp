// SharedField: a store field that copies of the store share whole until one of them writes it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace orvane::engine::analysis::model {

// A copy takes a reference, so a layer copy pays nothing for a field its patch never writes.
// Reads go through the const forwards below (or `get()`), so readers keep the container's own
// names; a change goes through `write()`, which copies the value first when another store
// holds it. A shared value is never written in place; a store is changed by one thread.
template <class T>
class SharedField {
 public:
  using value_type = T;

  SharedField() = default;
  SharedField(T value) : value_(std::make_shared<T>(std::move(value))) {}
  SharedField(const SharedField&) = default;
  SharedField(SharedField&&) noexcept = default;
  SharedField& operator=(const SharedField&) = default;
  SharedField& operator=(SharedField&&) noexcept = default;
  SharedField& operator=(T value) {
    value_ = std::make_shared<T>(std::move(value));
    return *this;
  }

  const T& get() const noexcept { return value_ ? *value_ : empty_value(); }
  operator const T&() const noexcept { return get(); }
  const T& operator*() const noexcept { return get(); }
  const T* operator->() const noexcept { return &get(); }

  // The value for changing: this store's own, copied now if another store holds it.
  T& write() {
    if (!value_) {
      value_ = std::make_shared<T>();
    } else if (value_.use_count() != 1) {
      value_ = std::make_shared<T>(*value_);
    } else {
      // The last other holder may have dropped it just now on another thread: its reads
      // come before this store's writes.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *value_;
  }

  // How many stores hold the value (for tests); 0 while none was set.
  long holders() const noexcept { return value_.use_count(); }

  // Read forwards of the containers the store keeps this way.
  bool empty() const noexcept { return get().empty(); }
  std::size_t size() const noexcept { return get().size(); }
  auto begin() const noexcept { return get().begin(); }
  auto end() const noexcept { return get().end(); }
  template <class K>
  auto find(const K& key) const {
    return get().find(key);
  }
  template <class K>
  bool contains(const K& key) const {
    return get().contains(key);
  }
  template <class K>
  std::size_t count(const K& key) const {
    return get().count(key);
  }
  template <class K>
  decltype(auto) at(const K& key) const {
    return get().at(key);
  }

  friend bool operator==(const SharedField& a, const SharedField& b) { return a.get() == b.get(); }

 private:
  static const T& empty_value() noexcept {
    static const T none{};
    return none;
  }

  std::shared_ptr<T> value_;
};

}  // namespace orvane::engine::analysis::model

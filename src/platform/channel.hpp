// Unbounded multi-producer single-consumer channels with disconnect detection and select.
//
// Usage:
//   auto [tx, rx] = platform::channel<Msg>();
//   tx.send(msg);                 // false once the receiver is gone
//   auto got = rx.recv();         // blocks; got.value() or got.disconnected()
//   rx.try_recv(); rx.recv_until(deadline);
//   auto i = platform::select_until({&rx_a, &rx_b}, deadline);  // index of a ready receiver
// A receiver is "disconnected" once every Sender (copies included) is gone and the
// queue is drained; queued messages are always delivered first.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvane::platform {

using SteadyInstant = std::chrono::steady_clock::time_point;

enum class RecvStatus { Ok, Empty, Timeout, Disconnected };

template <class T>
class Received {
 public:
  Received(RecvStatus status) : status_(status) {}
  Received(T value) : status_(RecvStatus::Ok), value_(std::move(value)) {}

  RecvStatus status() const { return status_; }
  bool ok() const { return status_ == RecvStatus::Ok; }
  bool disconnected() const { return status_ == RecvStatus::Disconnected; }
  explicit operator bool() const { return ok(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  RecvStatus status_;
  std::optional<T> value_;
};

namespace detail {

// Wakes one selecting thread; shared by the channels it waits on.
struct SelectSignal {
  std::mutex mutex;
  std::condition_variable cv;
  bool fired = false;

  void fire() {
    {
      std::lock_guard lock(mutex);
      fired = true;
    }
    cv.notify_all();
  }
};

class ChannelCore {
 public:
  virtual ~ChannelCore() = default;

  // Ready: a message is queued or no sender is left.
  bool ready() {
    std::lock_guard lock(mutex_);
    return size_locked() > 0 || senders_ == 0;
  }
  void add_watcher(SelectSignal* signal) {
    std::lock_guard lock(mutex_);
    watchers_.push_back(signal);
  }
  void remove_watcher(SelectSignal* signal) {
    std::lock_guard lock(mutex_);
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), signal), watchers_.end());
  }

 protected:
  virtual std::size_t size_locked() const = 0;

  // Caller holds mutex_.
  void notify_locked() {
    cv_.notify_one();
    for (SelectSignal* s : watchers_) s->fire();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t senders_ = 0;
  bool receiver_alive_ = true;
  std::vector<SelectSignal*> watchers_;
};

template <class T>
class ChannelState final : public ChannelCore {
 public:
  bool push(T&& value) {
    std::lock_guard lock(mutex_);
    if (!receiver_alive_) return false;
    queue_.push_back(std::move(value));
    notify_locked();
    return true;
  }
  void add_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
  }
  void drop_sender() {
    std::lock_guard lock(mutex_);
    if (--senders_ == 0) notify_locked();
  }
  void drop_receiver() {
    std::lock_guard lock(mutex_);
    receiver_alive_ = false;
    queue_.clear();
  }
  bool receiver_alive() {
    std::lock_guard lock(mutex_);
    return receiver_alive_;
  }

  Received<T> try_pop() {
    std::lock_guard lock(mutex_);
    return pop_locked(RecvStatus::Empty);
  }
  Received<T> pop_wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !queue_.empty() || senders_ == 0; });
    return pop_locked(RecvStatus::Empty);
  }
  Received<T> pop_until(SteadyInstant deadline) {
    std::unique_lock lock(mutex_);
    cv_.wait_until(lock, deadline, [&] { return !queue_.empty() || senders_ == 0; });
    return pop_locked(RecvStatus::Timeout);
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  std::size_t size_locked() const override { return queue_.size(); }

  Received<T> pop_locked(RecvStatus when_empty) {
    if (!queue_.empty()) {
      T value = std::move(queue_.front());
      queue_.pop_front();
      return Received<T>(std::move(value));
    }
    return senders_ == 0 ? Received<T>(RecvStatus::Disconnected) : Received<T>(when_empty);
  }

  std::deque<T> queue_;
};

}  // namespace detail

template <class T>
class Receiver;

// Sending end; copy it to add producers. send() never blocks.
template <class T>
class Sender {
 public:
  Sender() = default;
  Sender(const Sender& other) : state_(other.state_) {
    if (state_) state_->add_sender();
  }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      Sender copy(other);
      swap(copy);
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { reset(); }

  // False when the receiver is gone (or this sender is empty); the value is dropped.
  bool send(T value) const { return state_ && state_->push(std::move(value)); }
  bool connected() const { return state_ && state_->receiver_alive(); }
  explicit operator bool() const { return state_ != nullptr; }

  void reset() {
    if (state_) {
      state_->drop_sender();
      state_.reset();
    }
  }
  void swap(Sender& other) noexcept { state_.swap(other.state_); }

 private:
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {
    state_->add_sender();
  }
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// Receiving end; move-only. Dropping it makes every send() return false.
template <class T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { reset(); }

  Received<T> recv() const {
    return state_ ? state_->pop_wait() : Received<T>(RecvStatus::Disconnected);
  }
  Received<T> try_recv() const {
    return state_ ? state_->try_pop() : Received<T>(RecvStatus::Disconnected);
  }
  Received<T> recv_until(SteadyInstant deadline) const {
    return state_ ? state_->pop_until(deadline) : Received<T>(RecvStatus::Disconnected);
  }
  template <class Rep, class Period>
  Received<T> recv_for(std::chrono::duration<Rep, Period> timeout) const {
    return recv_until(std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout));
  }
  // Messages queued right now.
  std::size_t pending() const { return state_ ? state_->size() : 0; }
  explicit operator bool() const { return state_ != nullptr; }

  void reset() {
    if (state_) {
      state_->drop_receiver();
      state_.reset();
    }
  }

  // For select: the type-erased core (null for an empty receiver).
  detail::ChannelCore* core() const { return state_.get(); }

 private:
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

// Anything with core(): the receivers select can wait on.
class SelectTarget {
 public:
  template <class T>
  SelectTarget(const Receiver<T>* receiver) : core_(receiver ? receiver->core() : nullptr) {}
  detail::ChannelCore* core() const { return core_; }

 private:
  detail::ChannelCore* core_;
};

// Waits until one of the receivers is ready (has a message, or is disconnected) or
// the deadline passes. Returns the index of the first ready receiver in list order;
// nothing on timeout. Empty (null) receivers never become ready. Take the message
// with try_recv() on the returned receiver.
std::optional<std::size_t> select_until(std::span<const SelectTarget> targets,
                                        std::optional<SteadyInstant> deadline);

inline std::optional<std::size_t> select_until(std::initializer_list<SelectTarget> targets,
                                               std::optional<SteadyInstant> deadline) {
  return select_until(std::span<const SelectTarget>(targets.begin(), targets.size()), deadline);
}

// Waits without a deadline; nothing only when every receiver is empty (null).
inline std::optional<std::size_t> select_wait(std::initializer_list<SelectTarget> targets) {
  return select_until(std::span<const SelectTarget>(targets.begin(), targets.size()), std::nullopt);
}

}  // namespace orvane::platform

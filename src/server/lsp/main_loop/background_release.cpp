// The release thread: drains its queue, dropping each value outside the lock.
#include "server/lsp/main_loop/background_release.hpp"

#include <system_error>
#include <utility>

namespace orvane::server::lsp {

// Hands values to a lazily started thread that frees them in batches. One mutex guards the queue
// and flags, wake_ signals new work or stopping, and idle_ signals a finished batch.
BackgroundRelease::~BackgroundRelease() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundRelease::release(std::shared_ptr<const void> value) {
  // A relaxed count: a value another holder drops meanwhile is merely released later, there.
  if (!value || value.use_count() > 1) return;
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // The value is freed on the calling thread, after unlocking so that its destructor does not
      // run under the mutex, and released_ does not count it.
      lock.unlock();
      value.reset();
      return;
    }
  }
  queue_.push_back(std::move(value));
  lock.unlock();
  wake_.notify_one();
}

void BackgroundRelease::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::size_t BackgroundRelease::released() const {
  std::lock_guard lock(mutex_);
  return released_;
}

void BackgroundRelease::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping ends the loop only once the queue is empty, so values queued before destruction are
    // still released.
    if (queue_.empty()) return;
    std::vector<std::shared_ptr<const void>> taken = std::exchange(queue_, {});
    // The batch has left queue_ but is not freed yet; this flag keeps wait_idle waiting until it
    // is.
    busy_ = true;
    lock.unlock();
    const std::size_t count = taken.size();
    taken.clear();
    lock.lock();
    busy_ = false;
    released_ += count;
    idle_.notify_all();
  }
}

}  // namespace orvane::server::lsp

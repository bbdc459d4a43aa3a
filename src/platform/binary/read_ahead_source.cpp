// Reading a byte source ahead on a thread of its own.
#include "platform/binary/read_ahead_source.hpp"

namespace orvane::platform::binary {

ReadAheadSource::ReadAheadSource(ByteSource& inner) : inner_(inner) {
  reader_ = std::thread([this] { read_all(); });
}

ReadAheadSource::~ReadAheadSource() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  freed_.notify_one();
  reader_.join();
}

void ReadAheadSource::read_all() {
  for (;;) {
    std::span<const std::uint8_t> run;
    try {
      run = inner_.next();
    } catch (...) {
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      ended_ = true;
      filled_.notify_one();
      return;
    }
    std::unique_lock lock(mutex_);
    if (run.empty()) {
      ended_ = true;
      filled_.notify_one();
      return;
    }
    freed_.wait(lock, [&] { return stopping_ || read_ - done_ < RUNS_AHEAD; });
    if (stopping_) return;
    // The decoder reads only runs below read_, so this buffer is free to fill unlocked.
    std::vector<std::uint8_t>& buffer = runs_[read_ % RUNS_AHEAD];
    lock.unlock();
    buffer.assign(run.begin(), run.end());
    lock.lock();
    ++read_;
    filled_.notify_one();
  }
}

std::span<const std::uint8_t> ReadAheadSource::next() {
  std::unique_lock lock(mutex_);
  if (handed_out_) {
    // The run handed out last is read through.
    handed_out_ = false;
    ++done_;
    freed_.notify_one();
  }
  filled_.wait(lock, [&] { return read_ > done_ || ended_; });
  if (read_ > done_) {
    handed_out_ = true;
    const std::vector<std::uint8_t>& run = runs_[done_ % RUNS_AHEAD];
    return {run.data(), run.size()};
  }
  if (failure_) std::rethrow_exception(failure_);
  return {};
}

}  // namespace orvane::platform::binary

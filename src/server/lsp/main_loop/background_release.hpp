// Releases values the main loop lets go of on a thread of its own, so a rebuild's latency does
// not include freeing the layer it replaced.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::server::lsp {

class BackgroundRelease {
 public:
  BackgroundRelease() = default;
  BackgroundRelease(const BackgroundRelease&) = delete;
  BackgroundRelease& operator=(const BackgroundRelease&) = delete;
  // Releases everything still queued, then joins the thread.
  ~BackgroundRelease();

  // Takes one reference. When it may be the last, the value is released on the thread, which
  // starts on first use; a value others still hold, or one handed over when no thread can
  // start, is let go of here.
  void release(std::shared_ptr<const void> value);
  // Waits until every value handed over so far is released.
  void wait_idle();
  // Values released on the thread so far.
  std::size_t released() const;

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<const void>> queue_;
  std::size_t released_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orvane::server::lsp

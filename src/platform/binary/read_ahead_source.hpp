// A byte source read on a thread of its own, a few runs ahead of the decoder.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/binary/byte_source.hpp"

namespace orvane::platform::binary {

// Decompressing the main stub blob took about a third of its load, and the decoder waited for
// every run. Here the inner source is read on a thread of its own while the decoder works
// through the runs already read: each run is copied into one of a few buffers of this source
// (an inner run is valid only until the inner source's next call), and the reader waits while
// all of them are full. What the inner source throws reaches the decoder after the runs read
// before it. Ending (also early, once the decoder has what it wants) stops the reader and waits
// for it; the inner source must outlive this one.
class ReadAheadSource final : public ByteSource {
 public:
  static constexpr std::size_t RUNS_AHEAD = 4;

  explicit ReadAheadSource(ByteSource& inner);
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  std::span<const std::uint8_t> next() override;

 private:
  void read_all();

  ByteSource& inner_;
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable freed_;
  std::array<std::vector<std::uint8_t>, RUNS_AHEAD> runs_;
  // Runs read so far and runs the decoder is done with; run i sits in runs_[i % RUNS_AHEAD].
  std::size_t read_ = 0;
  std::size_t done_ = 0;
  bool handed_out_ = false;
  bool ended_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread reader_;
};

}  // namespace orvane::platform::binary

// Reading a source ahead on its own thread: every run in order and unchanged, a failure only
// after the runs read before it, and an early end while the reader waits on full buffers.
#include "platform/binary/read_ahead_source.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/binary/codec_errors.hpp"

namespace {

using namespace orvane::platform::binary;
using Bytes = std::vector<std::uint8_t>;

// Hands out its runs one by one (each valid only until the next call, as a decompressor's
// buffer), then ends or throws.
class ScriptedSource final : public ByteSource {
 public:
  ScriptedSource(std::vector<Bytes> runs, bool fail_at_end) : runs_(std::move(runs)), fail_at_end_(fail_at_end) {}
  std::span<const std::uint8_t> next() override {
    calls.fetch_add(1);
    if (at_ == runs_.size()) {
      if (fail_at_end_) throw DecodeError("io error: scripted");
      return {};
    }
    // Overwrites the last run handed out, so a reader that kept it would see other bytes.
    buffer_ = runs_[at_++];
    return {buffer_.data(), buffer_.size()};
  }
  std::atomic<std::size_t> calls{0};

 private:
  std::vector<Bytes> runs_;
  bool fail_at_end_;
  std::size_t at_ = 0;
  Bytes buffer_;
};

std::vector<Bytes> numbered_runs(std::size_t count) {
  std::vector<Bytes> runs;
  for (std::size_t i = 0; i < count; ++i) runs.emplace_back(1 + i * 37 % 500, static_cast<std::uint8_t>(i));
  return runs;
}

TEST(ReadAheadSource, HandsOnEveryRunInOrderThenTheEndOrTheFailure) {
  for (const bool fail : {false, true}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, ReadAheadSource::RUNS_AHEAD, std::size_t{100}}) {
      SCOPED_TRACE(std::to_string(count) + (fail ? " then a failure" : " then the end"));
      const std::vector<Bytes> expected = numbered_runs(count);
      ScriptedSource inner(expected, fail);
      ReadAheadSource ahead(inner);
      for (const Bytes& run : expected) {
        const std::span<const std::uint8_t> got = ahead.next();
        ASSERT_EQ(Bytes(got.begin(), got.end()), run);
      }
      if (fail) {
        try {
          (void)ahead.next();
          ADD_FAILURE() << "no failure";
        } catch (const DecodeError& error) {
          EXPECT_EQ(error.message(), "io error: scripted");
        }
      } else {
        EXPECT_TRUE(ahead.next().empty());
        EXPECT_TRUE(ahead.next().empty());
      }
    }
  }
}

TEST(ReadAheadSource, EndingEarlyStopsAReaderWaitingOnFullBuffers) {
  ScriptedSource inner(numbered_runs(1000), false);
  {
    ReadAheadSource ahead(inner);
    (void)ahead.next();
    // The reader fills its buffers and waits; the end must wake it, not wait for the rest.
  }
  EXPECT_LE(inner.calls.load(), ReadAheadSource::RUNS_AHEAD + 2);
  // Ending before any run was asked for stops it just as well.
  ScriptedSource untouched(numbered_runs(1000), false);
  { ReadAheadSource ahead(untouched); }
  EXPECT_LE(untouched.calls.load(), ReadAheadSource::RUNS_AHEAD + 1);
}

}  // namespace

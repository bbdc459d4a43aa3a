// Where a decoder's bytes come from: runs of bytes handed over one at a time.
#pragma once

#include <cstdint>
#include <span>

namespace orvane::platform::binary {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next run of bytes, empty once the data has ended; valid until the next
  // call. A source that cannot read throws a DecodeError ("io error: ...").
  virtual std::span<const std::uint8_t> next() = 0;
};

// A plain buffer, handed over as one run.
class BufferSource final : public ByteSource {
 public:
  explicit BufferSource(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
  std::span<const std::uint8_t> next() override {
    const std::span<const std::uint8_t> run = bytes_;
    bytes_ = {};
    return run;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace orvane::platform::binary

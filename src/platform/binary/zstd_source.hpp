// A byte source that decompresses a zstd stream held in memory, handing the
// decoder its bytes through a 64 KiB buffer; the whole payload is never held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/binary/byte_source.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/read_ahead_source.hpp"

struct ZSTD_DCtx_s;

namespace orvane::platform::binary {

inline constexpr std::size_t DECODE_READ_BUFFER_SIZE = 64 * 1024;

class ZstdSource final : public ByteSource {
 public:
  // A fresh decompression context without a dictionary; throws a DecodeError
  // when none can be made.
  explicit ZstdSource(std::span<const std::uint8_t> compressed);
  ~ZstdSource() override;
  ZstdSource(const ZstdSource&) = delete;
  ZstdSource& operator=(const ZstdSource&) = delete;

  // Damaged data fails with "io error: " and the decompressor's text; data that
  // ends inside a frame with "io error: incomplete frame".
  std::span<const std::uint8_t> next() override;

 private:
  ZSTD_DCtx_s* context_;
  std::span<const std::uint8_t> input_;
  std::size_t input_pos_ = 0;
  bool frame_open_ = false;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

// decode_with over the decompressed stream of `compressed`.
template <class F>
auto decode_zstd(std::span<const std::uint8_t> compressed, F&& decode, std::uint64_t budget = STUB_DECODE_LIMIT)
    -> Result<std::invoke_result_t<F&, Decoder&>> {
  try {
    ZstdSource source(compressed);
    return decode_with(source, decode, budget);
  } catch (const DecodeError& error) {
    return Failure{error.message()};
  }
}

// decode_zstd with the decompression on a thread of its own, a few runs ahead of `decode`
// (ReadAheadSource): the two overlap, and the same bytes reach the decoder in the same order.
template <class F>
auto decode_zstd_read_ahead(std::span<const std::uint8_t> compressed, F&& decode,
                            std::uint64_t budget = STUB_DECODE_LIMIT) -> Result<std::invoke_result_t<F&, Decoder&>> {
  try {
    ZstdSource source(compressed);
    ReadAheadSource ahead(source);
    return decode_with(ahead, decode, budget);
  } catch (const DecodeError& error) {
    return Failure{error.message()};
  }
}

}  // namespace orvane::platform::binary

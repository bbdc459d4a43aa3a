// Streaming zstd decompression as a byte source.
#include "platform/binary/zstd_source.hpp"

#include <zstd.h>

#include <string>

namespace orvane::platform::binary {

// Decompresses in-memory data one buffer at a time. Each next() call resumes at input_pos_ and
// overwrites buffer_, so a returned run lasts only until the following call, and an empty run
// means the end. The compressed bytes are not copied and must outlive the source.
ZstdSource::ZstdSource(std::span<const std::uint8_t> compressed)
    : context_(ZSTD_createDCtx()), input_(compressed) {
  if (context_ == nullptr) throw DecodeError("failed to create a zstd decompression context");
  buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(DECODE_READ_BUFFER_SIZE);
}

ZstdSource::~ZstdSource() { ZSTD_freeDCtx(context_); }

std::span<const std::uint8_t> ZstdSource::next() {
  for (;;) {
    if (input_pos_ == input_.size() && !frame_open_) return {};
    ZSTD_inBuffer in{input_.data(), input_.size(), input_pos_};
    ZSTD_outBuffer out{buffer_.get(), DECODE_READ_BUFFER_SIZE, 0};
    const std::size_t hint = ZSTD_decompressStream(context_, &out, &in);
    if (ZSTD_isError(hint)) throw DecodeError(std::string("io error: ") + ZSTD_getErrorName(hint));
    const bool consumed_input = in.pos != input_pos_;
    input_pos_ = in.pos;
    // 0 means a frame just ended; a further frame may follow in the input.
    frame_open_ = hint != 0;
    // Output goes out before the end is tested, so a frame's last bytes are not lost.
    if (out.pos > 0) return {buffer_.get(), out.pos};
    if (input_pos_ == input_.size() && !frame_open_) return {};
    // No output, no input taken and a frame still open: another round would loop forever.
    if (!consumed_input) throw DecodeError("io error: incomplete frame");
  }
}

}  // namespace orvane::platform::binary

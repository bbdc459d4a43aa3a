// The decoding side of the binary record codec.
#include "platform/binary/decoder.hpp"

#include <cstring>

#include "platform/utf8.hpp"

namespace orvane::platform::binary {

// The out-of-line part of Decoder: reads that cross from one run of bytes to the next, strings,
// and the throws behind the inline checks. `pos_` and `end_` bound the unread part of the current
// run; when they meet, refill takes the source's next run. Bad input is thrown as a DecodeError,
// which decode_with turns into a Failure.
void Decoder::size_limit_reached() { throw DecodeError(std::string(kSizeLimitMessage)); }

void Decoder::refill() {
  const std::span<const std::uint8_t> run = source_.next();
  if (run.empty()) throw DecodeError(std::string(kFillFailedMessage));
  pos_ = run.data();
  end_ = run.data() + run.size();
}

void Decoder::take(void* out, std::size_t size) {
  auto* to = static_cast<std::uint8_t*>(out);
  while (size > 0) {
    if (pos_ == end_) refill();
    // A u32 with one byte left in the run copies that byte, refills, then copies the other three.
    const std::size_t n = std::min<std::size_t>(size, static_cast<std::size_t>(end_ - pos_));
    std::memcpy(to, pos_, n);
    pos_ += n;
    to += n;
    size -= n;
  }
}

void Decoder::invalid_bool(std::uint8_t byte) { throw DecodeError(invalid_bool_message(byte)); }
void Decoder::invalid_option_tag(std::uint8_t tag) { throw DecodeError(invalid_option_tag_message(tag)); }
void Decoder::invalid_variant(std::uint32_t index, std::uint32_t count) {
  throw DecodeError(invalid_variant_message(index, count));
}

std::string Decoder::read_string() {
  const std::uint64_t length = read_u64();
  charge(length);
  const auto size = static_cast<std::size_t>(length);
  std::string text;
  // An empty string always takes this branch, so it needs no refill even at the end of the data.
  if (static_cast<std::size_t>(end_ - pos_) >= size) {
    text.assign(reinterpret_cast<const char*>(pos_), size);
    pos_ += size;
  } else {
    // Grows with the bytes that actually arrive, so a damaged length costs no
    // more memory than the data behind it.
    text.reserve(std::min(size, RESERVE_LIMIT_BYTES));
    std::size_t left = size;
    while (left > 0) {
      if (pos_ == end_) refill();
      const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(end_ - pos_));
      text.append(reinterpret_cast<const char*>(pos_), n);
      pos_ += n;
      left -= n;
    }
  }
  // Checked on the whole string, since one character may be split between two runs.
  const std::size_t bad = utf8_valid_up_to(text);
  if (bad != text.size()) throw DecodeError(invalid_utf8_message(bad));
  return text;
}

}  // namespace orvane::platform::binary

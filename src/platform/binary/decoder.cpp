// The decoding side of the binary record codec.
#include "platform/binary/decoder.hpp"

#include <cstring>

#include "platform/utf8.hpp"

namespace orvane::platform::binary {

void Decoder::charge(std::uint64_t size) {
  if (size > budget_) throw DecodeError(std::string(kSizeLimitMessage));
  budget_ -= size;
}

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
    const std::size_t n = std::min<std::size_t>(size, static_cast<std::size_t>(end_ - pos_));
    std::memcpy(to, pos_, n);
    pos_ += n;
    to += n;
    size -= n;
  }
}

template <std::size_t N>
void Decoder::take_fixed(std::uint8_t (&out)[N]) {
  charge(N);
  if (static_cast<std::size_t>(end_ - pos_) >= N) [[likely]] {
    std::memcpy(out, pos_, N);
    pos_ += N;
  } else {
    take(out, N);
  }
}

std::uint8_t Decoder::read_u8() {
  std::uint8_t b[1];
  take_fixed(b);
  return b[0];
}

std::uint32_t Decoder::read_u32() {
  std::uint8_t b[4];
  take_fixed(b);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

std::uint64_t Decoder::read_u64() {
  std::uint8_t b[8];
  take_fixed(b);
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | b[i];
  return value;
}

bool Decoder::read_bool() {
  const std::uint8_t byte = read_u8();
  if (byte > 1) throw DecodeError(invalid_bool_message(byte));
  return byte == 1;
}

bool Decoder::read_option_tag() {
  const std::uint8_t tag = read_u8();
  if (tag > 1) throw DecodeError(invalid_option_tag_message(tag));
  return tag == 1;
}

std::uint32_t Decoder::read_variant(std::uint32_t count) {
  const std::uint32_t index = read_u32();
  if (index >= count) throw DecodeError(invalid_variant_message(index, count));
  return index;
}

std::string Decoder::read_string() {
  const std::uint64_t length = read_u64();
  charge(length);
  const auto size = static_cast<std::size_t>(length);
  std::string text;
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
  const std::size_t bad = utf8_valid_up_to(text);
  if (bad != text.size()) throw DecodeError(invalid_utf8_message(bad));
  return text;
}

}  // namespace orvane::platform::binary

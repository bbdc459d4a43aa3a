// The encoding side of the binary record codec.
#include "platform/binary/encoder.hpp"

#include <cstring>
#include <string>

#include "platform/utf8.hpp"

namespace orvane::platform::binary {

// Every write ends in write_bytes, which advances size_ in both passes but copies bytes only in
// the write pass, so an encode function has to make the same calls each time. Integers are split
// by shifts, which keeps the output independent of the host's byte order: 0x01020304 is stored as
// 04 03 02 01. Text is checked only while counting.
void Encoder::write_u32(std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  write_bytes(bytes, 4);
}

void Encoder::write_u64(std::uint64_t value) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  write_bytes(bytes, 8);
}

void Encoder::write_string(std::string_view text, std::string_view field) {
  // The size pass sees every text before anything is written.
  if (counting_) {
    const std::size_t bad = utf8_valid_up_to(text);
    if (bad != text.size()) {
      std::string message = invalid_utf8_message(bad);
      message.append(" in `").append(field).append("`");
      throw EncodeError(std::move(message));
    }
  }
  write_count(text.size());
  write_bytes(text.data(), text.size());
}

void Encoder::write_path(std::string_view path) {
  if (counting_ && !is_valid_utf8(path)) throw EncodeError(std::string(kInvalidPathMessage));
  write_count(path.size());
  write_bytes(path.data(), path.size());
}

void Encoder::write_bytes(const void* data, std::size_t size) {
  if (!counting_) {
    // Subtracting keeps the check free of overflow, which size_ + size could hit.
    invariant(size <= buffer_.size() - size_, "the write pass ran past the size pass's count");
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (size > 0) std::memcpy(buffer_.data() + size_, data, size);
  }
  size_ += size;
}

}  // namespace orvane::platform::binary

// The decoding side of the binary record codec: reads what the encoder writes
// from a byte source, within a budget of decoded bytes, never trusting a count
// for more storage than 1 MiB of elements, and refusing nesting past the limit.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/binary/byte_source.hpp"
#include "platform/binary/codec_errors.hpp"
#include "platform/result.hpp"

namespace orvane::platform::binary {

// The budget of one stub file: every fixed-size read and every string's bytes count.
inline constexpr std::uint64_t STUB_DECODE_LIMIT = 0x40000000;
// Storage reserved ahead for a sequence holds at most this many bytes of elements.
inline constexpr std::size_t RESERVE_LIMIT_BYTES = 1 << 20;

class Decoder {
 public:
  explicit Decoder(ByteSource& source, std::uint64_t budget = STUB_DECODE_LIMIT) noexcept
      : source_(source), budget_(budget) {}
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  std::uint64_t budget_left() const noexcept { return budget_; }

  std::uint8_t read_u8() {
    std::uint8_t value;
    take_fixed(&value, 1);
    return value;
  }
  std::uint32_t read_u32() {
    std::uint8_t bytes[4];
    take_fixed(bytes, 4);
    return load_le<std::uint32_t>(bytes);
  }
  std::uint64_t read_u64() {
    std::uint8_t bytes[8];
    take_fixed(bytes, 8);
    return load_le<std::uint64_t>(bytes);
  }
  bool read_bool() {
    const std::uint8_t byte = read_u8();
    if (byte > 1) [[unlikely]] invalid_bool(byte);
    return byte == 1;
  }
  // True for 1 (present), false for 0 (absent).
  bool read_option_tag() {
    const std::uint8_t tag = read_u8();
    if (tag > 1) [[unlikely]] invalid_option_tag(tag);
    return tag == 1;
  }
  // A u32 variant index below `count`.
  std::uint32_t read_variant(std::uint32_t count) {
    const std::uint32_t index = read_u32();
    if (index >= count) [[unlikely]] invalid_variant(index, count);
    return index;
  }
  std::uint64_t read_count() { return read_u64(); }
  // A u64 length, then that many bytes of UTF-8. The length is charged against the
  // budget before any storage is taken, and storage grows only as bytes arrive.
  std::string read_string();
  std::vector<std::string> read_strings() {
    return read_sequence<std::string>([&](std::string& text) { text = read_string(); });
  }
  std::optional<std::string> read_optional_string() {
    std::optional<std::string> out;
    if (read_option_tag()) out.emplace(read_string());
    return out;
  }

  // A tag byte, then `each(value)` fills a default-made value when present.
  template <class T, class F>
  std::optional<T> read_optional(F&& each) {
    std::optional<T> out;
    if (read_option_tag()) each(out.emplace());
    return out;
  }
  // A u64 count, then `each(element)` fills each default-made element in order.
  template <class T, class F>
  std::vector<T> read_sequence(F&& each) {
    const std::uint64_t count = read_count();
    std::vector<T> out;
    out.reserve(reservation<T>(count));
    for (std::uint64_t i = 0; i < count; ++i) each(out.emplace_back());
    return out;
  }
  // How many elements a count may reserve ahead.
  template <class T>
  static std::size_t reservation(std::uint64_t count) noexcept {
    constexpr std::size_t cap = std::max<std::size_t>(1, RESERVE_LIMIT_BYTES / sizeof(T));
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, cap));
  }

  // Held while one nested value is read; the 513th level is refused.
  NestingLevel<DecodeError> enter_nesting() { return NestingLevel<DecodeError>(depth_); }

 private:
  // Reads are the decoder's hot path: the common case stays inline.
  void charge(std::uint64_t size) {
    if (size > budget_) [[unlikely]] size_limit_reached();
    budget_ -= size;
  }
  [[noreturn]] static void size_limit_reached();
  [[noreturn]] static void invalid_bool(std::uint8_t byte);
  [[noreturn]] static void invalid_option_tag(std::uint8_t tag);
  [[noreturn]] static void invalid_variant(std::uint32_t index, std::uint32_t count);
  // The source's next run; its end is a failure, since a read wants bytes.
  void refill();
  // Copies `size` bytes out, across runs of the source; charges nothing.
  void take(void* out, std::size_t size);
  // Charges and copies a fixed-size value, straight from the current run when it holds it.
  void take_fixed(std::uint8_t* out, std::size_t size) {
    charge(size);
    if (static_cast<std::size_t>(end_ - pos_) >= size) [[likely]] {
      std::memcpy(out, pos_, size);
      pos_ += size;
    } else {
      take(out, size);
    }
  }
  template <class T>
  static T load_le(const std::uint8_t* bytes) {
    T value;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&value, bytes, sizeof(T));
    } else {
      value = 0;
      for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | bytes[i]);
    }
    return value;
  }

  ByteSource& source_;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t budget_;
  std::uint32_t depth_ = 0;
};

// Runs `decode(decoder)` over the source; a decode failure is the Failure.
template <class F>
auto decode_with(ByteSource& source, F&& decode, std::uint64_t budget = STUB_DECODE_LIMIT)
    -> Result<std::invoke_result_t<F&, Decoder&>> {
  try {
    Decoder decoder(source, budget);
    if constexpr (std::is_void_v<std::invoke_result_t<F&, Decoder&>>) {
      decode(decoder);
      return {};
    } else {
      return decode(decoder);
    }
  } catch (const DecodeError& error) {
    return Failure{error.message()};
  }
}

// decode_with over a plain buffer.
template <class F>
auto decode_bytes(std::span<const std::uint8_t> bytes, F&& decode, std::uint64_t budget = STUB_DECODE_LIMIT) {
  BufferSource source(bytes);
  return decode_with(source, decode, budget);
}

}  // namespace orvane::platform::binary

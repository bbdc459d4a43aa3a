// The encoding side of the binary record codec: little-endian integers, u64
// counts and lengths, u32 variant indexes, one-byte option tags and bools.
// One encode function per record runs twice: a size pass that only counts (and
// checks texts and nesting), then a write pass into a buffer of exactly that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/binary/codec_errors.hpp"
#include "platform/invariant.hpp"
#include "platform/result.hpp"

namespace orvane::platform::binary {

class Encoder {
 public:
  // The size pass: counts bytes, refuses bad texts and deep nesting, writes nothing.
  static Encoder counting() noexcept { return Encoder({}, true); }
  // The write pass into a buffer that the size pass measured.
  static Encoder into(std::span<std::uint8_t> buffer) noexcept { return Encoder(buffer, false); }

  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  Encoder(Encoder&&) noexcept = default;

  bool is_counting() const noexcept { return counting_; }
  // Bytes counted or written so far.
  std::size_t size() const noexcept { return size_; }

  void write_u8(std::uint8_t value) { write_bytes(&value, 1); }
  void write_u32(std::uint32_t value);
  void write_u64(std::uint64_t value);
  void write_bool(bool value) { write_u8(value ? 1 : 0); }
  void write_option_tag(bool present) { write_u8(present ? 1 : 0); }
  void write_variant(std::uint32_t index) { write_u32(index); }
  void write_count(std::size_t count) { write_u64(count); }
  // A u64 length and the bytes; text that is not UTF-8 is refused, naming `field`.
  void write_string(std::string_view text, std::string_view field);
  void write_optional_string(const std::optional<std::string>& text, std::string_view field) {
    write_option_tag(text.has_value());
    if (text) write_string(*text, field);
  }
  void write_strings(const std::vector<std::string>& texts, std::string_view field) {
    write_count(texts.size());
    for (const std::string& text : texts) write_string(text, field);
  }
  // Like a string; a path that is not UTF-8 is refused with its own text.
  void write_path(std::string_view path);
  void write_bytes(const void* data, std::size_t size);

  // A tag byte, then the value through `each(value)` when present.
  template <class T, class F>
  void write_optional(const std::optional<T>& value, F&& each) {
    write_option_tag(value.has_value());
    if (value) each(*value);
  }
  // A u64 count, then each element through `each(element)` in order.
  template <class Seq, class F>
  void write_sequence(const Seq& elements, F&& each) {
    write_count(std::size(elements));
    for (const auto& element : elements) each(element);
  }

  // Held while one nested value is written; the 513th level is refused.
  NestingLevel<EncodeError> enter_nesting() { return NestingLevel<EncodeError>(depth_); }

 private:
  Encoder(std::span<std::uint8_t> buffer, bool counting) noexcept : buffer_(buffer), counting_(counting) {}

  std::span<std::uint8_t> buffer_;
  std::size_t size_ = 0;
  std::uint32_t depth_ = 0;
  bool counting_;
};

// Runs `encode(encoder)` as a size pass, then as a write pass into a buffer of
// exactly the counted size. A refusal (bad text, too deep) is the Failure and
// nothing is written.
template <class F>
Result<std::vector<std::uint8_t>> encode_record(F&& encode) {
  try {
    Encoder counter = Encoder::counting();
    encode(counter);
    std::vector<std::uint8_t> bytes(counter.size());
    Encoder writer = Encoder::into(bytes);
    encode(writer);
    invariant(writer.size() == bytes.size(), "the write pass wrote another size than the size pass counted");
    return bytes;
  } catch (const EncodeError& error) {
    return Failure{error.message()};
  }
}

}  // namespace orvane::platform::binary

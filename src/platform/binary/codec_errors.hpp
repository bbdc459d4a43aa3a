// Failures of the binary record codec, with their fixed texts and the nesting limit
// that both directions share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::platform::binary {

// Nested values (types inside types) deeper than this are refused by both the
// encoder and the decoder, so nothing written can fail to load on depth alone.
inline constexpr std::uint32_t MAX_VALUE_NESTING = 512;

inline constexpr std::string_view kNestingTooDeepMessage = "value nesting deeper than 512 levels";
inline constexpr std::string_view kSizeLimitMessage = "the size limit has been reached";
inline constexpr std::string_view kFillFailedMessage = "io error: failed to fill whole buffer";
inline constexpr std::string_view kInvalidPathMessage = "path contains invalid UTF-8 characters";

class CodecError : public std::exception {
 public:
  explicit CodecError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

// Thrown inside a decode and caught at its boundary (decode_with), never beyond.
class DecodeError : public CodecError {
  using CodecError::CodecError;
};

// Thrown inside an encode and caught at its boundary (encode_record), never beyond.
class EncodeError : public CodecError {
  using CodecError::CodecError;
};

// One level of nesting, counted while held; the level past MAX_VALUE_NESTING
// is refused with `Error`.
template <class Error>
class [[nodiscard]] NestingLevel {
 public:
  explicit NestingLevel(std::uint32_t& depth) : depth_(depth) {
    if (depth_ >= MAX_VALUE_NESTING) throw Error(std::string(kNestingTooDeepMessage));
    ++depth_;
  }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  ~NestingLevel() { --depth_; }

 private:
  std::uint32_t& depth_;
};

// "invalid value: integer `19`, expected variant index 0 <= i < 19"
std::string invalid_variant_message(std::uint32_t index, std::uint32_t count);
// "invalid u8 while decoding bool, expected 0 or 1, found 2"
std::string invalid_bool_message(std::uint8_t byte);
// "tag for enum is not valid, found 2"
std::string invalid_option_tag_message(std::uint8_t tag);
// "string is not valid utf8: invalid utf-8 sequence at byte 3"
std::string invalid_utf8_message(std::size_t offset);

}  // namespace orvane::platform::binary

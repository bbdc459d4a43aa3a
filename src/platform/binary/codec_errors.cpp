// Texts of the binary codec's failures.
#include "platform/binary/codec_errors.hpp"

#include <fmt/format.h>

namespace orvane::platform::binary {

// Formats the offending value into the message that Decoder throws in a DecodeError for a bad
// variant, bool, option tag or string.
std::string invalid_variant_message(std::uint32_t index, std::uint32_t count) {
  return fmt::format("invalid value: integer `{}`, expected variant index 0 <= i < {}", index, count);
}

std::string invalid_bool_message(std::uint8_t byte) {
  // fmt prints a std::uint8_t as a number, so the byte 2 reads "found 2" and not as a control
  // character.
  return fmt::format("invalid u8 while decoding bool, expected 0 or 1, found {}", byte);
}

std::string invalid_option_tag_message(std::uint8_t tag) {
  return fmt::format("tag for enum is not valid, found {}", tag);
}

std::string invalid_utf8_message(std::size_t offset) {
  return fmt::format("string is not valid utf8: invalid utf-8 sequence at byte {}", offset);
}

}  // namespace orvane::platform::binary

// Tests of stored layouts: byte strings written as hex pairs, and the bytes an encoding writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/binary/encoder.hpp"

namespace orvane::test {

using Bytes = std::vector<std::uint8_t>;

// "02 00 00 00 / 01": hex pairs; spaces and slashes are only for reading.
inline Bytes hex(std::string_view text) {
  Bytes out;
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '/') continue;
    digits += c;
    if (digits.size() == 2) {
      out.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
      digits.clear();
    }
  }
  return out;
}

// The bytes as "0a ff ..." for readable failure messages.
inline std::string to_hex(const Bytes& bytes) {
  std::ostringstream out;
  for (std::uint8_t b : bytes) out << std::hex << (b < 16 ? "0" : "") << int(b) << ' ';
  return out.str();
}

// The bytes `write(encoder)` produces through both passes; a refusal fails the test.
template <class Write>
Bytes encoded_ok(Write&& write) {
  auto bytes = platform::binary::encode_record(write);
  EXPECT_TRUE(bytes.ok()) << bytes.failure().message;
  return bytes.ok() ? *bytes : Bytes{};
}

}  // namespace orvane::test

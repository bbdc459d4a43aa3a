// Byte strings written as hex pairs in tests of stored layouts.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace orvane::test

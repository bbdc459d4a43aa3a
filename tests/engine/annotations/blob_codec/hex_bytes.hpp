// Stored bytes written as hex text in the codec tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::annotations::testing {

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

}  // namespace orvane::engine::annotations::testing

// The text hash: every byte of every length counts (the eight-byte words and each tail form),
// texts of only zero bytes differ by length, and equal bytes agree wherever they sit.
#include "core/text_hash.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvane::core {
namespace {

TEST(TextHash, EveryByteAndTheLengthCount) {
  for (std::size_t n = 0; n <= 33; ++n) {
    std::string base;
    for (std::size_t i = 0; i < n; ++i) base.push_back(static_cast<char>('a' + i % 26));
    const std::size_t h = text_hash(base);
    for (std::size_t i = 0; i < n; ++i) {
      std::string changed = base;
      changed[i] = static_cast<char>(changed[i] ^ 0x01);
      EXPECT_NE(text_hash(changed), h) << "length " << n << ", byte " << i;
    }
    EXPECT_NE(text_hash(std::string(n, '\0')), text_hash(std::string(n + 1, '\0'))) << "length " << n;
  }
  const std::string text = "local frame = frame";
  EXPECT_EQ(text_hash(std::string_view(text).substr(6, 5)), text_hash(std::string_view(text).substr(14, 5)));
}

}  // namespace
}  // namespace orvane::core

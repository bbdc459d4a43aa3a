// Short-text equality: every byte of every length counts across each load form, wherever the
// texts sit, and texts of different lengths never match.
#include "core/text_equal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvane::core {
namespace {

TEST(TextEqual, EveryByteOfEveryLengthCounts) {
  for (std::size_t n = 0; n <= 33; ++n) {
    // Two copies at unaligned places of their own buffers, so no load can lean on alignment.
    std::string left = "x";
    std::string right = "yz";
    for (std::size_t i = 0; i < n; ++i) {
      left.push_back(static_cast<char>('a' + i % 26));
      right.push_back(static_cast<char>('a' + i % 26));
    }
    const std::string_view a = std::string_view(left).substr(1);
    std::string_view b = std::string_view(right).substr(2);
    EXPECT_TRUE(equal_texts_of_size(a.data(), b.data(), n)) << "length " << n;
    EXPECT_TRUE(same_text(a, b)) << "length " << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string changed = right;
      changed[2 + i] = static_cast<char>(changed[2 + i] ^ 0x40);
      b = std::string_view(changed).substr(2);
      EXPECT_FALSE(equal_texts_of_size(a.data(), b.data(), n)) << "length " << n << ", byte " << i;
      EXPECT_FALSE(same_text(a, b)) << "length " << n << ", byte " << i;
    }
  }
}

TEST(TextEqual, LengthsMustAgree) {
  EXPECT_FALSE(same_text("abc", "abcd"));
  EXPECT_FALSE(same_text("", "a"));
  EXPECT_TRUE(same_text("", std::string_view()));
  // A prefix equal in every byte it has is still another text.
  EXPECT_FALSE(same_text("GetItemInfo", "GetItemInfoInstant"));
}

}  // namespace
}  // namespace orvane::core

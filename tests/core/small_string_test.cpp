// The 16-byte record name: texts either side of the 15-byte inline limit, copies, moves,
// growth across the limit, texts taken from itself, and comparisons against std::string.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/small_string.hpp"

namespace orvane::core {
namespace {

TEST(SmallString, HoldsTextsEitherSideOfTheInlineLimit) {
  static_assert(sizeof(SmallString) == 16);
  for (const std::string text : {std::string(), std::string("a"), std::string(14, 'x'), std::string(15, 'y'),
                                 std::string(16, 'z'), std::string(300, 'w'), std::string("a\0b", 3)}) {
    SCOPED_TRACE(text.size());
    const SmallString s(text);
    EXPECT_EQ(s.size(), text.size());
    EXPECT_EQ(s.empty(), text.empty());
    EXPECT_EQ(s.view(), text);
    EXPECT_EQ(s.str(), text);
    EXPECT_EQ(s.c_str()[text.size()], '\0');
    EXPECT_EQ(std::memcmp(s.c_str(), text.data(), text.size()), 0);

    SmallString copy(s);
    EXPECT_EQ(copy, s);
    if (!text.empty()) EXPECT_NE(copy.data(), s.data());  // deep, inline or not
    SmallString moved(std::move(copy));
    EXPECT_EQ(moved, s);
    EXPECT_TRUE(copy.empty());  // NOLINT: the moved-from state is part of the contract
    EXPECT_EQ(copy, SmallString());

    SmallString assigned("something else that is long enough");
    assigned = s;
    EXPECT_EQ(assigned, s);
    assigned = std::move(moved);
    EXPECT_EQ(assigned, s);
  }
}

TEST(SmallString, GrowsAcrossTheLimitAndReadsItsOwnText) {
  SmallString s("abcdefghij");  // 10
  s += "klmno";                 // 15: still inline
  EXPECT_EQ(s, "abcdefghijklmno");
  s += 'p';  // 16: moves to a block
  EXPECT_EQ(s, "abcdefghijklmnop");
  s.append(s);  // from its own block
  EXPECT_EQ(s, "abcdefghijklmnopabcdefghijklmnop");
  s = s.view().substr(3, 5);  // back in line, from its own block
  EXPECT_EQ(s, "defgh");
  s.append(s);
  EXPECT_EQ(s, "defghdefgh");
  s.clear();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.c_str()[0], '\0');
}

TEST(SmallString, ComparesAndJoinsLikeAStdString) {
  const std::vector<std::string> texts = {"", "a", "ab", "b", std::string(15, 'm'), std::string(16, 'm'),
                                          std::string(15, 'm') + "a", "zz"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      const SmallString sa(a);
      const SmallString sb(b);
      EXPECT_EQ(sa == sb, a == b) << a << " / " << b;
      EXPECT_EQ(sa < sb, a < b) << a << " / " << b;
      EXPECT_EQ(sa == b, a == b);
      EXPECT_EQ(b == sa, a == b);
      EXPECT_EQ(sa < b, a < b);
      EXPECT_EQ(b < sa, b < a);
      EXPECT_EQ(sa + b, a + b);
      EXPECT_EQ(b + sa, b + a);
    }
  }
  const SmallString name("Frame");
  EXPECT_EQ(name + ".Show", "Frame.Show");
  EXPECT_EQ(name + ':', "Frame:");
  std::string owner = "UI";
  owner += name;
  EXPECT_EQ(owner, "UIFrame");
  EXPECT_EQ(name.find('a'), 2u);
  EXPECT_EQ(name.rfind('x'), SmallString::npos);
  EXPECT_EQ(name.substr(1, 3), "ram");
}

}  // namespace
}  // namespace orvane::core

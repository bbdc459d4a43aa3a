// A literal's text held in one word: inline and block texts read back, copy, move and compare.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/literal_text.hpp"

namespace orvane::engine::annotations {
namespace {

// Around the inline limit (7 bytes), with bytes that would pass for a tag or a terminator.
const std::string kTexts[] = {
    "", "0", "\"x\"", "1234567", "12345678", "\"text k0\"", std::string("a\0b", 3), std::string(7, '\xff'),
    std::string(8, '\xff'), std::string(300, 'q'),
};

TEST(LiteralText, TextsReadBackThroughCopiesAndMoves) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const LiteralText t = text;
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, text);

    LiteralText copy = t;
    EXPECT_EQ(copy, t);
    LiteralText moved = std::move(copy);
    EXPECT_FALSE(copy.has_value());  // NOLINT: moved from on purpose
    EXPECT_EQ(*moved, text);

    // Assignment replaces a held text of either form and leaves the source alone.
    LiteralText target = std::string(20, 'z');
    target = t;
    EXPECT_EQ(*target, text);
    target = LiteralText("7");
    EXPECT_EQ(*target, "7");
    EXPECT_EQ(*t, text);
    target = std::nullopt;
    EXPECT_FALSE(target);
  }
}

TEST(LiteralText, EqualityComparesTextsAndAbsence) {
  struct Case {
    LiteralText a;
    LiteralText b;
    bool equal;
  };
  const Case cases[] = {
      {LiteralText(), LiteralText(std::nullopt), true},
      {LiteralText(), LiteralText(""), false},
      {LiteralText("1234567"), LiteralText("12345678"), false},
      {LiteralText("12345678"), LiteralText("12345679"), false},
      {LiteralText(std::string("a\0b", 3)), LiteralText("a"), false},
      {LiteralText(std::optional<std::string>("\"text k0\"")), LiteralText("\"text k0\""), true},
      {LiteralText(std::optional<std::string>()), LiteralText(), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << (c.a ? std::string(*c.a) : "-") << " / " << (c.b ? std::string(*c.b) : "-");
  }
}

// A literal kind stays one pointer wide, so value kinds and the records holding them do not grow.
TEST(LiteralText, KeepsValueKindsPointerWide) {
  static_assert(sizeof(LiteralText) == sizeof(void*));
  const FieldValueKind long_text = value_kind::String{"\"a longer literal\""};
  FieldValueKind copy = long_text;
  copy.as<value_kind::String>()->text = "\"b\"";
  EXPECT_EQ(*long_text.as<value_kind::String>()->text, "\"a longer literal\"");
  EXPECT_NE(copy, long_text);
}

}  // namespace
}  // namespace orvane::engine::annotations

// Byte lines and columns of a text.
#include "core/line_index.hpp"

#include <gtest/gtest.h>

namespace orvane::core {
namespace {

TEST(LineIndex, LinesAndColumns) {
  LineIndex lines("a\n\nbc\n");
  EXPECT_EQ(lines.line_count(), 4u);
  EXPECT_EQ(lines.line_col(1), (LineCol{0, 1}));  // the "\n" belongs to its line
  EXPECT_EQ(lines.line_col(2), (LineCol{1, 0}));
  EXPECT_EQ(lines.line_col(6), (LineCol{3, 0}));
  EXPECT_EQ(lines.line_end(2), 5u);
}

TEST(LineIndex, Table) {
  struct Case {
    const char* text;
    std::uint32_t offset;
    LineCol at;
  } cases[] = {
      {"", 0, {0, 0}},
      {"abc", 3, {0, 3}},            // the text's end
      {"a\r\nb", 1, {0, 1}},         // a "\r" is line content
      {"a\r\nb", 3, {1, 0}},
      {"\n\n", 2, {2, 0}},           // the empty line after the last "\n"
      {"\xC3\xA9x\ny", 2, {0, 2}},   // columns count bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LineIndex(c.text).line_col(c.offset), c.at);
  }
  const LineIndex none;
  EXPECT_EQ(none.line_count(), 1u);
  EXPECT_EQ(none.text_length(), 0u);
  EXPECT_EQ(none.line_end(0), 0u);
}

}  // namespace
}  // namespace orvane::core

// The FILE:LINE:COL argument of test-query: which texts are locations, and the offsets they name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/test_query/location.hpp"

namespace orvane::cli {
namespace {

struct LocationCase {
  const char* text;
  std::optional<QueryLocation> expected;
};

TEST(TestQueryLocation, SplitsAtTheLastTwoColonsAndRefusesEveryMalformedForm) {
  const LocationCase cases[] = {
      {"a.lua:3:7", QueryLocation{"a.lua", 3, 7}},
      {"C:\\addon\\a.lua:3:7", QueryLocation{"C:\\addon\\a.lua", 3, 7}},
      {"dir:with:colons/a.lua:1:1", QueryLocation{"dir:with:colons/a.lua", 1, 1}},
      {"a.lua:+3:7", QueryLocation{"a.lua", 3, 7}},
      {"a.lua:3:+7", QueryLocation{"a.lua", 3, 7}},
      {"a.lua:3:4294967295", QueryLocation{"a.lua", 3, 4294967295u}},
      {"a.lua:4294967295:1", QueryLocation{"a.lua", 4294967295u, 1}},
      {"a.lua:007:1", QueryLocation{"a.lua", 7, 1}},
      {"a.lua:3", std::nullopt},
      {"a.lua", std::nullopt},
      {"", std::nullopt},
      {"a.lua:x:7", std::nullopt},
      {"a.lua:3:-1", std::nullopt},
      {"a.lua:-3:1", std::nullopt},
      {"a.lua:+:1", std::nullopt},
      {"a.lua:3:+", std::nullopt},
      {"a.lua:++3:1", std::nullopt},
      {"a.lua:3 :1", std::nullopt},
      {"a.lua:3:7x", std::nullopt},
      {":3:7", std::nullopt},
      {"::", std::nullopt},
      {"a.lua::7", std::nullopt},
      {"a.lua:3:", std::nullopt},
      {"a.lua:3:4294967296", std::nullopt},
      {"a.lua:4294967296:1", std::nullopt},
      {"a.lua:3:99999999999999999999", std::nullopt},
      // The numbers are 1-based: 0 names no place.
      {"a.lua:0:1", std::nullopt},
      {"a.lua:1:0", std::nullopt},
      {"a.lua:+0:1", std::nullopt},
  };
  for (const LocationCase& c : cases) {
    const std::optional<QueryLocation> got = parse_query_location(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->file, c.expected->file) << c.text;
    EXPECT_EQ(got->line, c.expected->line) << c.text;
    EXPECT_EQ(got->col, c.expected->col) << c.text;
  }
}

TEST(TestQueryLocation, OffsetsClampToTheLineAndTheText) {
  struct OffsetCase {
    const char* text;
    std::uint32_t line;
    std::uint32_t col;
    std::uint32_t offset;
  };
  const OffsetCase cases[] = {
      {"ab\ncdef\n", 2, 3, 5},
      {"ab\ncdef\n", 1, 99, 2},           // past its line: the line's end
      {"ab\ncdef\n", 3, 1, 8},            // the empty line after the last feed
      {"ab\ncdef\n", 40, 1, 8},           // past the last line: the text's end
      {"ab\ncdef", 4294967295u, 4294967295u, 7},
      {"ab\r\ncd\r\n", 1, 3, 2},          // one past "ab" is the carriage return
      {"ab\r\ncd\r\n", 1, 9, 3},          // the carriage return is line content
      {"ab\r\ncd\r\n", 2, 1, 4},
      {"", 1, 1, 0},
  };
  for (const OffsetCase& c : cases) {
    EXPECT_EQ(query_offset(c.text, QueryLocation{"f.lua", c.line, c.col}), c.offset)
        << c.line << ":" << c.col << " in " << testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
}  // namespace orvane::cli

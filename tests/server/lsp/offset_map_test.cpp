// Offset maps between two versions of a text.
#include "server/lsp/offset_map.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::server::lsp {
namespace {

TEST(OffsetMap, UnchangedTextMapsToItself) {
  auto map = OffsetMap::build("a\nb\n", "a\nb\n");
  EXPECT_TRUE(map.entries().empty());
  EXPECT_EQ(map.map_range(1, 3), (std::pair<std::size_t, std::size_t>{1, 3}));
  EXPECT_EQ(map.map_range(99, 100), (std::pair<std::size_t, std::size_t>{4, 4}));
}

TEST(OffsetMap, LineEndingsOnlyDifferPerLine) {
  const std::string lf = "local a\nlocal b\n";
  const std::string crlf = "local a\r\nlocal b\r\n";
  auto map = OffsetMap::build(lf, crlf);
  ASSERT_EQ(map.entries().size(), 2u);
  EXPECT_EQ(map.entries()[0], (OffsetMap::Entry{7, 8, 7, 9}));
  // "b" of the second line: offset 14 -> 15.
  EXPECT_EQ(map.map_range(14, 15), (std::pair<std::size_t, std::size_t>{15, 16}));
}

TEST(OffsetMap, EditsInsideALineAreRefinedToCharacters) {
  const std::string before = "local value = compute(1)\nreturn value\n";
  const std::string after = "local value = compute(42)\nreturn value\n";
  auto map = OffsetMap::build(before, after);
  ASSERT_EQ(map.entries().size(), 1u);
  EXPECT_EQ(map.entries()[0], (OffsetMap::Entry{22, 23, 22, 24}));
  // "return" moves by one byte; "local" stays.
  EXPECT_EQ(map.map_range(25, 31), (std::pair<std::size_t, std::size_t>{26, 32}));
  EXPECT_EQ(map.map_range(0, 5), (std::pair<std::size_t, std::size_t>{0, 5}));
  // A range starting inside the change starts at the change's beginning in the target.
  EXPECT_EQ(map.map_range(22, 24), (std::pair<std::size_t, std::size_t>{22, 25}));
}

TEST(OffsetMap, PureInsertions) {
  auto map = OffsetMap::build("ab\ncd\n", "ab\nNEW\ncd\n");
  ASSERT_EQ(map.entries().size(), 1u);
  EXPECT_EQ(map.entries()[0], (OffsetMap::Entry{3, 3, 3, 7}));
  // A range starting at the insertion moves past it; one ending there stays before it.
  EXPECT_EQ(map.map_range(3, 5), (std::pair<std::size_t, std::size_t>{7, 9}));
  EXPECT_EQ(map.map_range(0, 3), (std::pair<std::size_t, std::size_t>{0, 3}));
}

TEST(OffsetMap, MultiByteCharactersAreNeverSplit) {
  auto map = OffsetMap::build("x = \"\xC3\xA9\"\n", "x = \"\xC3\xA8\"\n");
  ASSERT_EQ(map.entries().size(), 1u);
  EXPECT_EQ(map.entries()[0], (OffsetMap::Entry{5, 7, 5, 7}));
}

}  // namespace
}  // namespace orvane::server::lsp

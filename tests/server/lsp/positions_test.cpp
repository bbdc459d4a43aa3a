// Offsets <-> positions in both encodings, clamping, spans and the end-keyword test.
#include "server/lsp/positions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "server/lsp/position_encoding.hpp"
#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {
namespace {

// Converts between byte offsets and line and character positions, counting characters in UTF-16
// units or, when the flag is true, in bytes. Fixed examples pin down the edges: split characters,
// line ends and values past the end. Random texts then compare the table-based conversions with
// slower ones that use no table, and a timed test guards their cost on a long line. The remaining
// tests cover span widths, the end keyword, reading positions from JSON and the write-once flag.
Position pos(std::string_view text, std::uint64_t offset, bool utf8) {
  LineTable lines(text);
  return offset_to_position(text, lines, offset, utf8);
}

TEST(Positions, SurrogatePairsCountTwoUtf16Units) {
  // The emoji takes bytes 1 to 4 and "b" is byte 5, which is 1 + 2 = 3 in UTF-16 units. The
  // literal is split because "b" is a hex digit and would join the escape before it.
  const std::string text = "a\xF0\x9F\x98\x80" "b";  // a, U+1F600, b
  EXPECT_EQ(pos(text, 5, false), (Position{0, 3}));
  EXPECT_EQ(pos(text, 5, true), (Position{0, 5}));
  EXPECT_EQ(pos(text, 3, false), (Position{0, 1}));  // inside the emoji: its first byte
  EXPECT_EQ(position_to_offset(text, {0, 2}, false), 5u);  // between the two units
  EXPECT_EQ(position_to_offset(text, {0, 1}, false), 1u);
  EXPECT_EQ(position_to_offset(text, {0, 3}, false), 5u);
  EXPECT_EQ(position_to_offset(text, {0, 4}, false), 6u);
  EXPECT_EQ(position_to_offset(text, {0, 99}, false), 6u);
  // UTF-8 mode takes the byte column as given, even inside a character.
  EXPECT_EQ(position_to_offset(text, {0, 3}, true), 3u);
}

TEST(Positions, CrLfAndLineEnds) {
  const std::string text = "ab\r\ncd";
  EXPECT_EQ(pos(text, 3, false), (Position{0, 3}));
  EXPECT_EQ(pos(text, 4, false), (Position{1, 0}));
  EXPECT_EQ(position_to_offset(text, {0, 10}, false), 3u);
  EXPECT_EQ(position_to_offset(text, {1, 0}, false), 4u);
  EXPECT_EQ(position_to_offset("x\n", {1, 0}, false), 2u);
  EXPECT_EQ(position_to_offset("a\nb\nc", {5, 0}, false), 5u);
  EXPECT_EQ(position_to_offset("", {0, 3}, true), 0u);
}

TEST(Positions, StaleOffsetsClampToTheEnd) {
  const std::string text = "ab\n\xC3\xA9";
  EXPECT_EQ(pos(text, 100, false), (Position{1, 1}));
  EXPECT_EQ(pos(text, 100, true), (Position{1, 2}));
  // Offset 4 is the second byte of the character that starts at 3, so it moves back to column 0.
  EXPECT_EQ(pos(text, 4, false), (Position{1, 0}));
  LineTable lines(text);
  // The low 32 bits of this offset are zero: narrowing it before clamping would give the start of
  // the text instead of its end.
  EXPECT_EQ(offset_to_line_col(text, lines, 1ull << 40), (LineCol{1, 2}));
  EXPECT_EQ(pos("", 7, false), (Position{0, 0}));
}

// The conversions as a scan from the line start would make them, byte by byte.
Position scanned_position(std::string_view text, std::uint64_t offset, bool utf8) {
  const std::size_t at = clamp_offset(text, offset);
  const std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  const std::size_t from = newline == std::string_view::npos ? 0 : newline + 1;
  const auto line = static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + static_cast<long>(from), '\n'));
  if (utf8) return Position{line, static_cast<std::uint32_t>(at - from)};
  std::uint32_t units = 0;
  for (std::size_t i = from; i < at;) {
    // A length of 0 marks a byte that starts no valid character. It counts as one unit and moves
    // on by one byte; without that step the loop would never end.
    const std::size_t len = utf8_sequence_length(text, i);
    units += len == 4 ? 2 : 1;
    i += len == 0 ? 1 : len;
  }
  return Position{line, units};
}

// Random lines of ASCII, two-, three- and four-byte characters and invalid bytes, some
// longer than many checkpoints.
std::string random_text(std::mt19937& rng) {
  // Neighbouring pieces can join: "\xE2\x82" followed by "\x80" is a valid three-byte character,
  // while either alone is invalid.
  static const char* const pieces[] = {"a", "b", " ", "\r", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                       "\x80", "\xBF\xBF", "\xE2\x82", "\xF0\x9F", "\xFF", "\xED\xA0\x80"};
  std::string text;
  const int lines = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int l = 0; l < lines; ++l) {
    const bool long_line = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    const int length = std::uniform_int_distribution<int>(0, long_line ? 400 : 10)(rng);
    for (int k = 0; k < length; ++k) {
      // Mostly ASCII, as real text is.
      const auto pick = std::uniform_int_distribution<int>(0, 19)(rng);
      // Picks 0 to 7 all give "a", and 8 to 19 give pieces 1 to 12. The bound of 19 fits exactly
      // 13 pieces, so a new piece needs a higher bound or it is never drawn.
      text += pieces[pick < 7 ? 0 : pick - 7];
    }
    if (l + 1 < lines) text += '\n';
  }
  return text;
}

TEST(Positions, LineTableConvertsAsAScanFromTheLineStart) {
  // The fixed seed lets a failing round be repeated with the same standard library.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 120; ++round) {
    const std::string text = random_text(rng);
    const LineTable lines(text);
    for (bool utf8 : {false, true}) {
      for (std::uint64_t offset = 0; offset <= text.size() + 2; ++offset) {
        ASSERT_EQ(offset_to_position(text, lines, offset, utf8), scanned_position(text, offset, utf8))
            << "round " << round << " offset " << offset << " utf8 " << utf8;
      }
      // The bound is inclusive, so one line past the last is tried as well.
      for (std::uint32_t line = 0; line <= lines.line_count(); ++line) {
        // Steps grow with the column: by 1 below 16, by 2 from 16 to 31, and so on. Short columns
        // are all tried and long lines stay cheap.
        for (std::uint32_t character = 0; character <= 420; character += 1 + character / 16) {
          const Position p{line, character};
          ASSERT_EQ(position_to_offset(text, lines, p, utf8), position_to_offset(text, p, utf8))
              << "round " << round << " line " << line << " character " << character << " utf8 " << utf8;
        }
      }
    }
  }
}

TEST(Positions, ManyConversionsOnOneLongLineStayLinear) {
  // 50,000 offsets and positions on one 780 KB line with characters of every width.
  std::string text;
  while (text.size() < 780 * 1024) text += "local x = \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" ";
  const auto started = std::chrono::steady_clock::now();
  const LineTable lines(text);
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < 50000; ++i) {
    // The text repeats a 22-byte piece up to 798,732 bytes. From i = 49,921 the offset is 798,736
    // or more, so the last 79 rounds also exercise clamping.
    const Position p = offset_to_position(text, lines, i * 16, false);
    sum += position_to_offset(text, lines, p, false) + p.character;
  }
  const auto took = std::chrono::steady_clock::now() - started;
  // A scan from the line start per conversion takes tens of seconds; these take milliseconds.
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_GT(sum, 0u);
  // The last one, checked against the scan.
  EXPECT_EQ(offset_to_position(text, lines, 49999 * 16, false), scanned_position(text, 49999 * 16, false));
}

TEST(Positions, EncodedWidthOfSpan) {
  const std::string text = "x\xF0\x9F\x98\x80y";
  EXPECT_EQ(encoded_width_of_span(text, 1, 4, false), 2u);
  EXPECT_EQ(encoded_width_of_span(text, 1, 4, true), 4u);
  // The third argument is a length, not an end; an oversized one stops at the end of the text,
  // giving 1 + 2 + 1 units.
  EXPECT_EQ(encoded_width_of_span(text, 0, UINT64_MAX, false), 4u);
  EXPECT_EQ(encoded_width_of_span(text, 50, 5, false), 0u);
}

TEST(Positions, EndsWithEndKeyword) {
  // Closing brackets, commas and semicolons after the keyword are skipped, and a non-ASCII byte
  // before it does not make it part of a longer word.
  for (const char* yes : {"end", "  end", "end)", "end);", "foo(end,", "x\xC3\xA9" "end"}) {
    SCOPED_TRACE(yes);
    EXPECT_TRUE(ends_with_end_keyword(yes, std::string_view(yes).size()));
  }
  for (const char* no : {"send", "end_", "end2", "x = 1", ")", "", "en"}) {
    SCOPED_TRACE(no);
    EXPECT_FALSE(ends_with_end_keyword(no, std::string_view(no).size()));
  }
  // Offset 13 is just after "end"; the text that follows it plays no part.
  EXPECT_TRUE(ends_with_end_keyword("if x then end\nfoo", 13));
}

TEST(Positions, JsonReadingRefusesWhatIsNoPosition) {
  EXPECT_EQ(position_from_json(nlohmann::json::parse(R"({"line": 2, "character": 7, "x": null})")),
            (Position{2, 7}));
  // The largest 32-bit value is accepted, and 1e2 passes although it is parsed as a floating-point
  // number, because its value is whole.
  EXPECT_EQ(position_from_json(nlohmann::json::parse(R"({"line": 4294967295, "character": 1e2})")),
            (Position{4294967295u, 100}));
  for (const char* bad : {R"({"line": -3, "character": 0})", R"({"line": 0, "character": "x"})",
                          R"({"line": 1.5, "character": 0})", R"({"line": 0, "character": -0.5})",
                          R"({"line": 4294967296, "character": 0})", R"({"line": 0})", R"({"character": 0})",
                          R"({"line": null, "character": 0})", R"({"line": true, "character": 0})", "[0, 0]",
                          "null", "3"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(position_from_json(nlohmann::json::parse(bad)), std::nullopt);
  }
  EXPECT_EQ(range_from_json(nlohmann::json::parse(R"({"start": {"line": 1, "character": 2}})")), std::nullopt);
  EXPECT_EQ(range_from_json(nlohmann::json::parse(R"({"end": {"line": 1, "character": 2}})")), std::nullopt);
  EXPECT_EQ(range_from_json(nullptr), std::nullopt);
  EXPECT_EQ(range_from_json(nlohmann::json::parse(
                R"({"start": {"line": 1, "character": 2}, "end": {"line": 3, "character": 4}})")),
            (Range{{1, 2}, {3, 4}}));
  EXPECT_EQ(positions_from_json(nlohmann::json::parse(R"([{"line": 1, "character": 2}])")),
            (std::vector<Position>{{1, 2}}));
  // One bad item refuses the whole list; the valid first position is not returned alone.
  EXPECT_EQ(positions_from_json(nlohmann::json::parse(R"([{"line": 1, "character": 2}, {"line": 1}])")),
            std::nullopt);
  EXPECT_EQ(positions_from_json(nlohmann::json::object()), std::nullopt);
  // The JSON library's default object sorts its keys, which is why "end" comes before "start".
  EXPECT_EQ(nlohmann::json(Range{{1, 2}, {3, 4}}).dump(),
            R"({"end":{"character":4,"line":3},"start":{"character":2,"line":1}})");
}

TEST(PositionEncoding, IsWriteOnceAndReadsFalseUntilWritten) {
  WriteOnceFlag flag;
  EXPECT_FALSE(flag.get());
  EXPECT_FALSE(flag.is_set());
  EXPECT_TRUE(flag.set(true));
  // The second write is refused and the first value stays. get() alone cannot tell an unset flag
  // from one set to false; is_set() can.
  EXPECT_FALSE(flag.set(false));
  EXPECT_TRUE(flag.get());
}

}  // namespace
}  // namespace orvane::server::lsp

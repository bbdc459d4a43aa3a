// TOC manifest parsing: line kinds, header keys and values, file paths and
// bracket tokens, with their byte ranges; the header catalogue lookups.
#include "engine/config/toc_file.hpp"

#include <gtest/gtest.h>

namespace orvane::engine::config {
namespace {

using syntax::TextRange;

// Feeds small TOC texts to parse_toc and checks the variant it gives for each line, along with the
// byte ranges that point back into the source. slice turns such a range back into text, so that a
// range and the trimmed string stored beside it can be checked separately. file_line fetches the
// first line as a file line and throws if it is of another kind. The last test leaves parsing
// aside and pins the sizes and lookups of the header, game type and token catalogues.
std::string_view slice(std::string_view text, TextRange r) { return text.substr(r.start, r.len()); }

TocFileLine file_line(std::string_view text) { return std::get<TocFileLine>(parse_toc(text).lines.at(0)); }

TEST(TocParse, LinesAndRanges) {
  EXPECT_EQ(parse_toc("").lines.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<TocBlank>(parse_toc("").lines[0]));

  // Four line endings give five lines, because what follows the last LF counts as a line of its
  // own: blank, at offset 33, with no length.
  const std::string text = "## Title: A\r\n# note\r\n\r\nfile.lua\r\n";
  TocFile toc = parse_toc(text);
  ASSERT_EQ(toc.lines.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<TocHeader>(toc.lines[0]));
  EXPECT_TRUE(std::holds_alternative<TocComment>(toc.lines[1]));
  EXPECT_TRUE(std::holds_alternative<TocBlank>(toc.lines[2]));
  EXPECT_TRUE(std::holds_alternative<TocFileLine>(toc.lines[3]));
  EXPECT_EQ(line_range(toc.lines[0]), (TextRange{0, 12}));  // ends at the LF, CR inside
  EXPECT_EQ(line_range(toc.lines[4]), (TextRange{static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size())}));
  // The CR lies inside the line's range but is kept out of the value.
  EXPECT_EQ(std::get<TocHeader>(toc.lines[0]).value, "A");
  EXPECT_EQ(std::get<TocFileLine>(toc.lines[3]).path, "file.lua");
}

TEST(TocParse, HeaderKeysAndValues) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
    const char* key_text;    // text under the key range
    const char* value_text;  // text under the value range
    uint32_t value_start;
  };
  // With a colon, blanks before it are dropped from the key but stay in its range, while a second
  // blank after ## stays in both. Without a colon, the key loses its leading blank too, though the
  // range keeps it. An empty value still has a position: 12, the end of the line, for "## Notes:
  // ", and 9, right after the word, for "##  Title ".
  const Case cases[] = {
      {"## Interface: 110002", "Interface", "110002", "Interface", "110002", 14},
      {"## Interface  : 110002", "Interface", "110002", "Interface  ", "110002", 16},
      {"##  Title: x", " Title", "x", " Title", "x", 11},
      {"##  Title ", "Title", "", " Title", "", 9},
      {"## Notes:   ", "Notes", "", "Notes", "", 12},
      {"## ", "", "", "", "", 3},
  };
  for (const auto& c : cases) {
    TocFile toc = parse_toc(c.line);
    ASSERT_TRUE(std::holds_alternative<TocHeader>(toc.lines[0])) << c.line;
    const auto& h = std::get<TocHeader>(toc.lines[0]);
    EXPECT_EQ(h.key, c.key) << c.line;
    EXPECT_EQ(h.value, c.value) << c.line;
    EXPECT_EQ(slice(c.line, h.key_range), c.key_text) << c.line;
    EXPECT_EQ(slice(c.line, h.value_range), c.value_text) << c.line;
    EXPECT_EQ(h.value_range.start, c.value_start) << c.line;
  }
  // A header needs ## at the very start of the line and then a space; a tab or a letter in that
  // place makes the line a comment.
  for (const char* comment : {"##Title: x", "##\tTitle: x", "#x"})
    EXPECT_TRUE(std::holds_alternative<TocComment>(parse_toc(comment).lines[0])) << comment;
  const TocLine indented = parse_toc(" ## Title: x").lines[0];
  ASSERT_TRUE(std::holds_alternative<TocFileLine>(indented));
  EXPECT_EQ(std::get<TocFileLine>(indented).path, "## Title: x");
}

TEST(TocParse, FileLinesAndTokens) {
  const std::string line = "Core\\Init.lua [AllowLoadGameType mainline]";
  const TocFileLine f = file_line(line);
  EXPECT_EQ(f.path, "Core\\Init.lua");
  EXPECT_EQ(slice(line, f.path_range), "Core\\Init.lua");
  ASSERT_EQ(f.tokens.size(), 1u);
  EXPECT_EQ(f.tokens[0].name, "AllowLoadGameType");
  EXPECT_EQ(f.tokens[0].args, "mainline");
  EXPECT_EQ(slice(line, f.tokens[0].range), "[AllowLoadGameType mainline]");

  // Cutting a token out joins the text on either side of it, so the path ends up with two
  // backslashes in a row.
  const TocFileLine var = file_line("Libs\\[Family]\\Lib.lua");
  EXPECT_EQ(var.path, "Libs\\\\Lib.lua");
  ASSERT_EQ(var.tokens.size(), 1u);
  EXPECT_EQ(var.tokens[0].name, "Family");
  EXPECT_EQ(var.tokens[0].args, "");

  // A bracket that is never closed opens no token and stays part of the path.
  const TocFileLine open = file_line("a[b.lua");
  EXPECT_EQ(open.path, "a[b.lua");
  EXPECT_TRUE(open.tokens.empty());

  // A token ends at the first closing bracket, so "a [b" is split into name and argument and " c]"
  // falls back into the path. A blank right after the opening bracket leaves the name empty.
  const TocFileLine nested = file_line("x [a [b] c] [ lead  args ] []");
  ASSERT_EQ(nested.tokens.size(), 3u);
  EXPECT_EQ(nested.tokens[0].name, "a");
  EXPECT_EQ(nested.tokens[0].args, "[b");
  EXPECT_EQ(nested.path, "x  c]");
  EXPECT_EQ(nested.tokens[1].name, "");
  EXPECT_EQ(nested.tokens[1].args, "lead  args");
  EXPECT_EQ(nested.tokens[2].name, "");

  // Multi-byte UTF-8 white space at the ends is trimmed like plain blanks, while the blank inside
  // the path survives.
  const std::string spaced = "  \xC2\xA0 a b.lua \xE3\x80\x80 ";
  const TocFileLine ws = file_line(spaced);
  EXPECT_EQ(ws.path, "a b.lua");
  EXPECT_EQ(slice(spaced, ws.path_range), "a b.lua");
  const TocFileLine only_token = file_line("[Game]");
  EXPECT_EQ(only_token.path, "");
  EXPECT_EQ(only_token.path_range, (TextRange{0, 0}));
}

TEST(TocCatalogue, Lookups) {
  EXPECT_EQ(known_toc_headers().size(), 24u);
  EXPECT_EQ(toc_game_types().size(), 12u);
  EXPECT_EQ(toc_file_line_tokens().size(), 7u);
  // Lookups ignore case and lead from an alternative spelling to the entry's main name, but they
  // match whole names, so "Interfac" finds nothing.
  ASSERT_NE(find_known_header("requireddeps"), nullptr);
  EXPECT_EQ(find_known_header("requireddeps")->name, "Dependencies");
  EXPECT_EQ(find_known_header("ICONATLAS")->name, "IconTexture");
  EXPECT_EQ(find_known_header("Interfac"), nullptr);
  EXPECT_TRUE(is_repeatable_header("savedvariables"));
  EXPECT_TRUE(is_repeatable_header("RequiredDeps"));
  EXPECT_FALSE(is_repeatable_header("OptionalDeps"));
  // Unlike the header lookup, this test is case-sensitive for the base name, and it wants a full
  // locale such as deDE rather than just the language.
  EXPECT_TRUE(is_localized_header_key("Title-deDE"));
  EXPECT_FALSE(is_localized_header_key("title-deDE"));
  EXPECT_FALSE(is_localized_header_key("Title-de"));
  EXPECT_TRUE(is_localized_header_key("Category-frFR"));
  EXPECT_TRUE(is_custom_header_key("x-Website"));
  EXPECT_FALSE(is_custom_header_key("X"));
}

}  // namespace
}  // namespace orvane::engine::config

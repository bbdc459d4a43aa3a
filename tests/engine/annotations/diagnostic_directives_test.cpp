// Directive comments: marker search, keyword and code splitting, lines, and the codes they
// silence.
#include "engine/annotations/diagnostic_directives.hpp"

#include <gtest/gtest.h>

#include "syntax/parser.hpp"

#include <string>
#include <vector>

namespace orvane::engine::annotations {
namespace {

// One comment and its expected reading. Rows that are no directive leave kind at 0 and codes
// empty; those values are placeholders and are not compared.
struct CommentCase {
  const char* text;
  bool is_directive;
  std::uint8_t kind;
  std::vector<std::string> codes;
};

TEST(DiagnosticDirectives, CommentForms) {
  // At most one space may stand between the dashes and the "@", and keywords are case-sensitive.
  // Codes need a colon, empty entries are dropped, and "--" ends the list. In "a b, c--note, d"
  // the first entry is cut at the space to a, the second at the dashes to c, and d is lost with
  // the remark.
  const std::vector<CommentCase> cases = {
      {"---@diagnostic disable-next-line: undefined-global, unused-local", true,
       DIRECTIVE_DISABLE_NEXT_LINE, {"undefined-global", "unused-local"}},
      {"--- @diagnostic disable-next-line: undefined-global, unused-local", true,
       DIRECTIVE_DISABLE_NEXT_LINE, {"undefined-global", "unused-local"}},
      {"---  @diagnostic disable-next-line: undefined-global", false, 0, {}},
      {"--@diagnostic disable", false, 0, {}},
      {"---@diagnostic disable", true, DIRECTIVE_DISABLE, {}},
      {"---@diagnostic disable:", true, DIRECTIVE_DISABLE, {}},
      {"---@diagnostic disable undefined-global", false, 0, {}},
      {"---@diagnostic enable: , ,  ", true, DIRECTIVE_ENABLE, {}},
      {"---@diagnostic disable-line:a,,b ", true, DIRECTIVE_DISABLE_LINE, {"a", "b"}},
      {"---@diagnostic disable-next-line: undefined-global -- set by another addon", true,
       DIRECTIVE_DISABLE_NEXT_LINE, {"undefined-global"}},
      {"---@diagnostic disable: a b, c--note, d", true, DIRECTIVE_DISABLE, {"a", "c"}},
      {"---@diagnostic Disable", false, 0, {}},
      {"---@diagnostic", false, 0, {}},
      {"---@diagnostic : x", false, 0, {}},
      {"-- text ---@diagnostic disable : x", true, DIRECTIVE_DISABLE, {"x"}},
      {"-----@diagnostic disable", true, DIRECTIVE_DISABLE, {}},
      {"---@diagnosti", false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = parse_directive_comment(c.text);
    // A mismatch ends the whole test here, so when the code goes on, a missing result is one the
    // row expects and the loop can move to the next row.
    ASSERT_EQ(d.has_value(), c.is_directive);
    if (!d) continue;
    EXPECT_EQ(d->kind, c.kind);
    EXPECT_EQ(d->codes, c.codes);
  }
}

TEST(DiagnosticDirectives, MarkerPositionAndRest) {
  auto m = find_diagnostic_marker("x ---@diagnostic disable");
  ASSERT_TRUE(m);
  // The position is the offset of the first dash of the marker, after the two characters "x ". The
  // rest keeps its leading space, which the keyword split has to deal with.
  EXPECT_EQ(m->position, 2u);
  EXPECT_EQ(m->rest, " disable");
  EXPECT_FALSE(find_diagnostic_marker("-- - -- plain"));
}

TEST(DiagnosticDirectives, LineIsTheMarkersLine) {
  // A long comment with the marker on its third line; CR is no line break.
  std::string src =
      "local a = 1\r\n"
      "--[[ notes\n"
      "more\r\r\n"
      "---@diagnostic disable: x ]]\n"
      "---@diagnostic nonsense\n"
      "---@diagnostic enable\n";
  std::vector<syntax::TextRange> comments;
  // Finds a comment's range by its text. The end is searched from the comment's own start, so an
  // earlier occurrence of the same ending cannot be taken.
  auto add = [&](std::string_view needle, std::string_view end) {
    auto s = src.find(needle);
    auto e = src.find(end, s) + end.size();
    comments.push_back({static_cast<syntax::TextSize>(s), static_cast<syntax::TextSize>(e)});
  };
  add("--[[", "]]");
  add("---@diagnostic nonsense", "nonsense");
  add("---@diagnostic enable", "enable");
  auto ds = parse_directives_in_comments(src, comments);
  // Three comments go in and two directives come out, as the unknown keyword is skipped without
  // stopping the search.
  ASSERT_EQ(ds.size(), 2u);
  // Lines count from 0 and by LF: "local a" is 0, "--[[ notes" is 1, "more" is 2 and the marker is
  // on 3. The closing "]]" is cut off at the space after x and does not become part of the code.
  EXPECT_EQ(ds[0], (DiagnosticDirective{{"x"}, 3, DIRECTIVE_DISABLE}));
  EXPECT_EQ(ds[1], (DiagnosticDirective{{}, 5, DIRECTIVE_ENABLE}));
}

TEST(DiagnosticDirectives, CollectedFromTheTreesComments) {
  // The second line holds the marker inside a string literal, which is no comment and gives no
  // directive.
  auto tree = syntax::parser::parse(
      "local a = 1 ---@diagnostic disable-line: unused-local\n"
      "local s = \"---@diagnostic disable\"\n"
      "--[[ text\n ---@diagnostic enable: x ]]\n");
  auto ds = parse_diagnostic_directives(tree);
  ASSERT_EQ(ds.size(), 2u);
  EXPECT_EQ(ds[0], (DiagnosticDirective{{"unused-local"}, 0, DIRECTIVE_DISABLE_LINE}));
  EXPECT_EQ(ds[1], (DiagnosticDirective{{"x"}, 3, DIRECTIVE_ENABLE}));
}

// The whole-file scan reads the token columns; a subtree scan walks the tree. Both must see
// comments at every depth, leading and trailing trivia included.
TEST(DiagnosticDirectives, WholeFileScanMatchesTheTreeWalk) {
  auto tree = syntax::parser::parse(
      "---@diagnostic disable: a\n"
      "local function f()\n"
      "  if x then ---@diagnostic disable-next-line: b\n"
      "    g({ ---@diagnostic disable-line: c\n"
      "      1 })\n"
      "  end\n"
      "end\n"
      "---@diagnostic enable: a\n");
  const auto whole = parse_diagnostic_directives(tree);
  // Asserted because the loop further down reads whole[1] and whole[2].
  ASSERT_EQ(whole.size(), 4u);
  std::vector<std::string> first_codes;
  for (const auto& d : whole) first_codes.push_back(d.codes.at(0));
  EXPECT_EQ(first_codes, (std::vector<std::string>{"a", "b", "c", "a"}));

  // The function statement's subtree holds exactly the two inner directives.
  int functions = 0;
  for (std::uint32_t n = 1; n < tree.nodes().size(); ++n) {
    if (tree.node_kind(n) != syntax::SyntaxKind::FunctionDefinition) continue;
    ++functions;
    const auto inner = parse_diagnostic_directives(tree, n);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0], whole[1]);
    EXPECT_EQ(inner[1], whole[2]);
  }
  // The checks in the loop would pass unseen if no function node were found, so the count proves
  // that they ran once.
  EXPECT_EQ(functions, 1);
}

// Takes the codes last so that they can be left out; an empty list stands for every code.
DiagnosticDirective directive(std::uint8_t kind, std::uint32_t line, std::vector<std::string> codes = {}) {
  return DiagnosticDirective{std::move(codes), line, kind};
}

TEST(DiagnosticDirectives, WhichCodesAreSilencedOnWhichLines) {
  const std::vector<DiagnosticDirective> directives = {
      directive(DIRECTIVE_DISABLE_NEXT_LINE, 4, {"invisible"}),
      directive(DIRECTIVE_DISABLE, 2, {"undefined-global"}),
      directive(DIRECTIVE_ENABLE, 8, {"undefined-global"}),
      directive(DIRECTIVE_DISABLE, 10, {"param-type-mismatch"}),
      directive(DIRECTIVE_DISABLE_LINE, 12, {"x", "unused-local"}),
  };
  struct Case {
    const char* code;
    std::uint32_t line;
    bool suppressed;
  } cases[] = {
      {"access-private", 5, true},   {"access-protected", 5, true}, {"access-private", 6, false},
      {"access-private", 4, false},  {"undefined-global", 1, false}, {"undefined-global", 2, true},
      {"undefined-global", 5, true}, {"undefined-global", 8, false}, {"undefined-global", 9, false},
      {"type-mismatch", 10, true},   {"type-mismatch", 9, false},   {"param-type-mismatch", 11, true},
      {"unused-local", 12, true},    {"unused-local", 13, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " on line " + std::to_string(c.line));
    EXPECT_EQ(is_diagnostic_suppressed(c.code, c.line, directives), c.suppressed);
  }
  const std::vector<std::string> invisible = {"invisible"};
  // The relation has one direction. A listed "invisible" silences access-private, but a listed
  // access-private does not silence "invisible".
  EXPECT_FALSE(diagnostic_code_list_matches("invisible", std::vector<std::string>{"access-private"}));
  EXPECT_TRUE(diagnostic_code_list_matches("return-mismatch", std::vector<std::string>{"return-type-mismatch"}));
  EXPECT_TRUE(diagnostic_code_list_matches("anything", std::vector<std::string>{}));
  EXPECT_FALSE(diagnostic_code_list_matches("Access-Private", invisible));
}

}  // namespace
}  // namespace orvane::engine::annotations

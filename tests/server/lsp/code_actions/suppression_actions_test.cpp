// The suppression comments: which existing comment each of the three actions extends, and
// where it writes a new one.
#include <gtest/gtest.h>

#include "action_fixture.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

// Holds the whole file text after each of the three actions, both as a case's expectation and as
// the result of suppress().
struct Suppressed {
  std::string on_line;
  std::string above;
  std::string for_file;
};

// Each action is applied to the original text, so the three results are alternatives and never
// build on one another. The actions are looked up by their full titles, which pins the wording as
// well. The text is analysed here again, so the diagnostic's range must fit exactly this text.
Suppressed suppress(const std::string& text, const Json& diagnostic) {
  const auto f = analyse_for_actions(text);
  const Json actions = f.actions(diagnostic);
  const std::string code = diagnostic["code"];
  return {apply_action(text, action_titled(actions, "Disable `" + code + "` on this line")),
          apply_action(text, action_titled(actions, "Disable `" + code + "` for this line (above)")),
          apply_action(text, action_titled(actions, "Disable `" + code + "` for this file"))};
}

TEST(SuppressionActions, ExtendOrWriteTheComment) {
  struct Case {
    const char* name;
    std::string text;
    Suppressed expected;
  };
  // Each action looks only for its own kind of comment: `disable-line` on the same line,
  // `disable-next-line` on the line above, `disable:` in the file's header. A comment of another
  // kind is left alone, so a line that already has `disable-line: x` still gets a new line above
  // it and a new file comment. A new comment above copies the indentation of the diagnostic's
  // line, while a new file comment goes to the very top without any. With CRLF text the inserted
  // lines end in a plain line feed.
  const Case cases[] = {
      {"plain line",
       "local a = 1\n",
       {"local a = 1 ---@diagnostic disable-line: unused-local\n",
        "---@diagnostic disable-next-line: unused-local\nlocal a = 1\n",
        "---@diagnostic disable: unused-local\nlocal a = 1\n"}},
      {"same-line comment extended",
       "local a = 1 ---@diagnostic disable-line: x\n",
       {"local a = 1 ---@diagnostic disable-line: x, unused-local\n",
        "---@diagnostic disable-next-line: unused-local\nlocal a = 1 ---@diagnostic disable-line: x\n",
        "---@diagnostic disable: unused-local\nlocal a = 1 ---@diagnostic disable-line: x\n"}},
      {"code already listed: an empty insertion",
       "local a = 1 ---@diagnostic disable-line: x, unused-local\n",
       {"local a = 1 ---@diagnostic disable-line: x, unused-local\n",
        "---@diagnostic disable-next-line: unused-local\nlocal a = 1 ---@diagnostic disable-line: x, unused-local\n",
        "---@diagnostic disable: unused-local\nlocal a = 1 ---@diagnostic disable-line: x, unused-local\n"}},
      {"trailing blanks stay before the comment",
       "local a = 1  \n",
       {"local a = 1   ---@diagnostic disable-line: unused-local\n",
        "---@diagnostic disable-next-line: unused-local\nlocal a = 1  \n",
        "---@diagnostic disable: unused-local\nlocal a = 1  \n"}},
      {"one space after the dashes above is recognised",
       "do\n  --- @diagnostic disable-next-line: x\n  local a = 1\nend\n",
       {"do\n  --- @diagnostic disable-next-line: x\n  local a = 1 ---@diagnostic disable-line: unused-local\nend\n",
        "do\n  --- @diagnostic disable-next-line: x, unused-local\n  local a = 1\nend\n",
        "---@diagnostic disable: unused-local\ndo\n  --- @diagnostic disable-next-line: x\n  local a = 1\nend\n"}},
      {"two spaces after the dashes are not",
       "do\n  ---  @diagnostic disable-next-line: x\n  local a = 1\nend\n",
       {"do\n  ---  @diagnostic disable-next-line: x\n  local a = 1 ---@diagnostic disable-line: unused-local\nend\n",
        "do\n  ---  @diagnostic disable-next-line: x\n  ---@diagnostic disable-next-line: unused-local\n  local a = 1\nend\n",
        "---@diagnostic disable: unused-local\ndo\n  ---  @diagnostic disable-next-line: x\n  local a = 1\nend\n"}},
      {"code before the comment above",
       "do\n  print(1) ---@diagnostic disable-next-line: x\n  local a = 1\nend\n",
       {"do\n  print(1) ---@diagnostic disable-next-line: x\n  local a = 1 ---@diagnostic disable-line: unused-local\nend\n",
        "do\n  print(1) ---@diagnostic disable-next-line: x\n  ---@diagnostic disable-next-line: unused-local\n  local a = 1\nend\n",
        "---@diagnostic disable: unused-local\ndo\n  print(1) ---@diagnostic disable-next-line: x\n  local a = 1\nend\n"}},
      {"file comment after blank and meta lines",
       "\n--- header\n---@diagnostic disable: x\nlocal a = 1\n",
       {"\n--- header\n---@diagnostic disable: x\nlocal a = 1 ---@diagnostic disable-line: unused-local\n",
        "\n--- header\n---@diagnostic disable: x\n---@diagnostic disable-next-line: unused-local\nlocal a = 1\n",
        "\n--- header\n---@diagnostic disable: x, unused-local\nlocal a = 1\n"}},
      {"a two-dash comment stops the walk",
       "-- notes\n---@diagnostic disable: x\nlocal a = 1\n",
       {"-- notes\n---@diagnostic disable: x\nlocal a = 1 ---@diagnostic disable-line: unused-local\n",
        "-- notes\n---@diagnostic disable: x\n---@diagnostic disable-next-line: unused-local\nlocal a = 1\n",
        "---@diagnostic disable: unused-local\n-- notes\n---@diagnostic disable: x\nlocal a = 1\n"}},
      {"a disable comment without a colon is no list",
       "---@diagnostic disable\nlocal a = 1\n",
       {"---@diagnostic disable\nlocal a = 1 ---@diagnostic disable-line: unused-local\n",
        "---@diagnostic disable\n---@diagnostic disable-next-line: unused-local\nlocal a = 1\n",
        "---@diagnostic disable: unused-local\n---@diagnostic disable\nlocal a = 1\n"}},
      {"diagnostic on the first, indented line",
       "  local a = 1\n",
       {"  local a = 1 ---@diagnostic disable-line: unused-local\n",
        "  ---@diagnostic disable-next-line: unused-local\n  local a = 1\n",
        "---@diagnostic disable: unused-local\n  local a = 1\n"}},
      {"CRLF lines keep the comment before the carriage return",
       "local a = 1\r\nprint(a and 1)\r\nlocal b = 2\r\n",
       {"local a = 1\r\nprint(a and 1)\r\nlocal b = 2 ---@diagnostic disable-line: unused-local\r\n",
        "local a = 1\r\nprint(a and 1)\r\n---@diagnostic disable-next-line: unused-local\nlocal b = 2\r\n",
        "---@diagnostic disable: unused-local\nlocal a = 1\r\nprint(a and 1)\r\nlocal b = 2\r\n"}},
  };
  // The expected texts follow from a few rules. The same-line action adds one space of its own, so
  // two trailing blanks become three before the dashes. The search for a file comment passes blank
  // lines and lines starting with three dashes, but ends at a two-dash comment, and then a second
  // file comment is written above it. A list can be extended only after a colon, so a bare
  // `disable` is kept and a new comment is added.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto f = analyse_for_actions(c.text);
    const Json unused = f.of_code("unused-local");
    // Stops here when the rule reported nothing, because back() on an empty array is undefined.
    ASSERT_FALSE(unused.empty());
    // The last report is used. In the CRLF case `a` is read by `print`, so the report is about `b`
    // on the third line, which shows that the file comment still goes to the top.
    const auto got = suppress(c.text, unused.back());
    EXPECT_EQ(got.on_line, c.expected.on_line);
    EXPECT_EQ(got.above, c.expected.above);
    EXPECT_EQ(got.for_file, c.expected.for_file);
    // The new comments silence the diagnostic.
    for (const std::string& t : {got.on_line, got.above, got.for_file}) {
      EXPECT_TRUE(parses_cleanly(t)) << t;
    }
  }
}

TEST(SuppressionActions, ShebangFilesGetTheirFileCommentExtendedOrFirst) {
  // Such files are never analysed, so the diagnostic is written by hand.
  const Json d = hand_diagnostic("unused-local", "unused local 'x'", Range{{4, 6}, {4, 7}});
  // The search passes the shebang, the blank line and `---@meta` before it reaches the list that
  // it extends.
  EXPECT_EQ(suppress("#!/usr/bin/lua\n\n---@meta\n---@diagnostic disable: a\nlocal x = 1\n", d).for_file,
            "#!/usr/bin/lua\n\n---@meta\n---@diagnostic disable: a, unused-local\nlocal x = 1\n");
  // With no list to extend, the new comment goes to the start of the text, above the shebang line.
  EXPECT_EQ(suppress("#!/usr/bin/lua\n\n\n\nlocal x = 1\n", d).for_file,
            "---@diagnostic disable: unused-local\n#!/usr/bin/lua\n\n\n\nlocal x = 1\n");
}

TEST(SuppressionActions, ClientRangesInsideACharacterOrPastTheEndAreClamped) {
  const std::string text = "local s = \"naïve\"\n";
  const auto f = analyse_for_actions(text);
  // UTF-8 positions: character 13 lies inside the two bytes of "ï".
  for (const Range& range : {Range{{0, 13}, {0, 15}}, Range{{40, 2}, {41, 0}}, Range{{0, 15}, {0, 13}}}) {
    const Json d = hand_diagnostic("trailing-space", "trailing whitespace", range);
    // The entry point is called directly with an empty requested range and the diagnostic passed
    // in the list, so the odd positions reach it only through the diagnostic.
    const Json actions = code_actions_for_range(kFixtureUri, text, {}, Json::array({d}), f.analysis->tree.get(),
                                                f.analysis->file.get(), nullptr, true);
    // All titles are compared here, not just those of fixes. The list therefore also shows that no
    // whitespace removal is offered for these ranges, and it pins the order of the three actions.
    EXPECT_EQ(titles(actions), (std::vector<std::string>{"Disable `trailing-space` on this line",
                                                         "Disable `trailing-space` for this line (above)",
                                                         "Disable `trailing-space` for this file"}));
  }
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing

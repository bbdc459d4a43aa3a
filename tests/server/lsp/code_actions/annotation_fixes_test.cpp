// Generating `---@param`/`---@return` lines and folding `---@return` runs into one tuple line.
#include <gtest/gtest.h>

#include "action_fixture.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

// The source action at a cursor: the text after it, or "" when none is offered.
std::string stubs_at(const ActionFixture& f, std::string_view marker, std::string_view title) {
  // Both ends of the requested range are the start of the marker's first occurrence, so a marker
  // has to name the wanted place by its earliest match. `local z` is used in one row because plain
  // `local` would already hit the function line above it.
  const Range at = f.range_of(marker);
  const Json actions = f.actions(Json::array(), Range{at.start, at.start});
  // No diagnostic is sent, so what comes back depends on the cursor alone. The title has to match
  // exactly, and a mistyped title would look the same as an action that is not offered.
  for (const Json& a : actions)
    if (a["title"] == title) return apply_action(f.text, a);
  return "";
}

// The number of missing lines decides the title. The first row lacks `b` and the return, two
// lines, and gets the general title; the second lacks just `b`, so the title quotes that line. New
// lines go below the annotations already there, even when this puts a `---@param` after a
// `---@return`, and take the indentation of the function they describe.
TEST(AnnotationFixes, MissingAnnotationsOfTheReportedFunction) {
  const FixCase cases[] = {
      {"parameter and return lines",
       "---@param a number\nlocal function k(a, b) return a end\nprint(k(1, 2))\n", "incomplete-signature-doc",
       {"Generate missing annotations"},
       "---@param a number\n---@param b any\n---@return any\nlocal function k(a, b) return a end\nprint(k(1, 2))\n"},
      {"one line names it in the title",
       "---@param a number\n---@return number\nlocal function k(a, b) return a end\nprint(k(1, 'x'))\n",
       "incomplete-signature-doc",
       {"Add `---@param b any`"},
       "---@param a number\n---@return number\n---@param b any\nlocal function k(a, b) return a end\nprint(k(1, 'x'))\n"},
      // The rule reports at the inner function, which lies inside the outer one: the lines
      // belong above the inner one.
      {"nested function",
       "---@return function\nlocal function outer()\n  ---@param a number\n  local function inner(a, b) return a end\n"
       "  return inner\nend\nprint(outer())\n",
       "incomplete-signature-doc",
       {"Generate missing annotations"},
       "---@return function\nlocal function outer()\n  ---@param a number\n  ---@param b any\n  ---@return any\n"
       "  local function inner(a, b) return a end\n  return inner\nend\nprint(outer())\n"},
  };
  for (const auto& c : cases) expect_fix(c);
}

// `return 1` lies inside both `outer` and `inner`, and the lines go above `inner` with its
// two-space indentation. One `---@return` is written per returned value: the literal `1` gives
// `number`, the unannotated `x` gives `any`.
TEST(AnnotationFixes, StubsAtTheCursorAnnotateTheInnermostFunction) {
  struct Case {
    const char* name;
    std::string text;
    std::string cursor;
    std::string expected;  // "" when no action is offered
  };
  // The colon method gets no line for its implicit `self`, while `...` gets a parameter line of
  // its own. `done` already has its parameter annotated and returns no value, so there is no line
  // left to write and the action is withheld rather than offered with an empty edit.
  const Case cases[] = {
      {"inner function with inferred returns",
       "local function outer()\n  local function inner(x)\n    return 1, x\n  end\n  return inner\nend\n", "return 1",
       "local function outer()\n  ---@param x any\n  ---@return number\n  ---@return any\n  local function inner(x)\n"
       "    return 1, x\n  end\n  return inner\nend\n"},
      {"method without self and vararg", "local Obj = {}\nfunction Obj:m(x, ...)\n  print(x)\nend\n", "print",
       "local Obj = {}\n---@param x any\n---@param ... any\nfunction Obj:m(x, ...)\n  print(x)\nend\n"},
      {"nothing returned, nothing to write", "---@param x number\nlocal function done(x) print(x) end\n", "print", ""},
      {"outside every function", "local x = 1\nprint(x)\n", "print", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto f = analyse_for_actions(c.text);
    const std::string got = stubs_at(f, c.cursor, "Generate annotation stubs");
    EXPECT_EQ(got, c.expected);
    // An empty result means that no action was offered, so there is no edited text to parse.
    if (!got.empty()) EXPECT_TRUE(parses_cleanly(got));
  }
  // Without an analysis there is no function to annotate.
  const auto f = analyse_for_actions(cases[0].text);
  // The same text and cursor gave stubs in the first row, so the empty answer here comes from the
  // withheld analysis and not from the place of the cursor.
  const Range at = f.range_of("return 1");
  EXPECT_EQ(f.actions(Json::array(), Range{at.start, at.start}, nullptr, false), Json::array());
}

// The action is offered from an annotation of the run as well as from the function line below it.
// A vararg return or an existing tuple stops the whole run from folding, even though its other
// line could be folded, because a partial fold would change what the function is said to return.
TEST(AnnotationFixes, ReturnRunsFoldIntoOneTupleLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string cursor;
    std::string expected;  // "" when no action is offered
  };
  // In the rows that use it, this line holds the first `local` of the text, so the markers `local`
  // and `local function` put the cursor on it.
  const std::string body = "local function r() return 1, \"a\" end\n";
  // The tuple line keeps the indentation of the run, as the second row shows. The third row has no
  // final newline, yet the folded line ends with one.
  const Case cases[] = {
      {"names kept, descriptions dropped", "---@return number count\n---@return string name The name\n" + body,
       "---@return string", "---@return (number count, string name)\n" + body},
      {"bare types, cursor on the function line", "  ---@return number\n  ---@return string\n" + body, "local function",
       "  ---@return (number, string)\n" + body},
      {"at the end of the text", "---@return number\n---@return string", "---@return string",
       "---@return (number, string)\n"},
      {"a vararg return", "---@return number\n---@return ...\n" + body, "local", ""},
      {"already a tuple", "---@return (number, string)\n---@return boolean\n" + body, "local", ""},
      {"a built type", "---@return number\n---@return built\n" + body, "local", ""},
      {"a single line", "---@return number\n" + body, "local", ""},
      {"an unrelated line", "---@return number\n---@return string\n" + body + "local z = 1\nprint(z)\n", "local z", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto f = analyse_for_actions(c.text);
    EXPECT_EQ(stubs_at(f, c.cursor, "Combine into single-line tuple return"), c.expected);
  }
  // On an annotation line the rewrite needs no analysis.
  const auto f = analyse_for_actions("---@return number\n---@return string\n" + body);
  const Json actions = f.actions(Json::array(), Range{{1, 3}, {1, 3}}, nullptr, false);
  // Comparing the whole title list also proves that there is exactly one action, which the access
  // to `actions[0]` below relies on.
  ASSERT_EQ(titles(actions), std::vector<std::string>{"Combine into single-line tuple return"});
  EXPECT_EQ(actions[0]["kind"], "refactor.rewrite");
}

// An empty rest and no rest are different answers: `---@return` is a return line with nothing
// behind the tag and gives "", while a line that is no return annotation gives `nullopt`. At least
// three dashes are needed, and the tag must end after `return`, so `---@returns x` is refused.
// Blanks around the rest are trimmed but those inside stay: `  a b ` becomes `a b`.
TEST(AnnotationFixes, ReturnLineRest) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"---@return number", "number"}, {"  ----  @return  a b ", "a b"}, {"---@return", ""},
      {"---@returns x", std::nullopt}, {"--@return x", std::nullopt},    {"---@param x", std::nullopt},
  };
  for (const auto& [line, rest] : cases) EXPECT_EQ(return_annotation_rest(line), rest) << line;
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing

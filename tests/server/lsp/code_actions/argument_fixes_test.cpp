// Making arguments and value lists fit: a `nil` argument, removing redundant arguments,
// extra values and a redundant `return`.
#include <gtest/gtest.h>

#include "action_fixture.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

// Both parameters are plain `number` and neither is optional, so `f(1)` lacks one argument and
// `f(1, 2, 3)` has one too many.
const std::string kTwoNumbers = "---@param a number\n---@param b number\nlocal function f(a, b) return a + b end\n";

// A fix for missing arguments adds one `nil`, not all that are missing: `f()` becomes `f(nil)`,
// which still lacks `b`. Removal works the other way and takes the rest of the list at once,
// together with the comma before it, so `f(1, 2, 3, 4)` becomes `f(1, 2)` under the plural title.
TEST(ArgumentFixes, EachRuleDiagnosticGetsItsFix) {
  // The two `return` rows differ in how much is deleted. Alone on its line, the statement goes
  // with its indentation and newline; behind other code just the word goes, and the blank before
  // it stays in the expected text.
  const FixCase cases[] = {
      {"missing second argument", kTwoNumbers + "f(1)\n", "missing-parameter", {"Add `nil` argument for `b`"},
       kTwoNumbers + "f(1, nil)\n"},
      {"missing every argument", kTwoNumbers + "f()\n", "missing-parameter", {"Add `nil` argument for `a`"},
       kTwoNumbers + "f(nil)\n"},
      {"redundant arguments from the second", kTwoNumbers + "f(1, 2, 3, 4)\n", "redundant-parameter",
       {"Remove redundant arguments"}, kTwoNumbers + "f(1, 2)\n"},
      {"redundant last argument", kTwoNumbers + "f(1, 2, 3)\n", "redundant-parameter", {"Remove redundant argument"},
       kTwoNumbers + "f(1, 2)\n"},
      {"extra assigned value", "local a, b = 1, 2, 3\nprint(a, b)\n", "redundant-value", {"Remove extra value"},
       "local a, b = 1, 2\nprint(a, b)\n"},
      {"extra returned value", "---@return number\nlocal function g() return 1, 2 end\nprint(g())\n",
       "redundant-return-value", {"Remove extra value"},
       "---@return number\nlocal function g() return 1 end\nprint(g())\n"},
      {"return alone on its line", "local function h()\n  print(1)\n  return\nend\nh()\n", "redundant-return",
       {"Remove redundant return"}, "local function h()\n  print(1)\nend\nh()\n"},
      {"return inside a line", "local function h(x)\n  if x then print(x) end return\nend\nh()\n", "redundant-return",
       {"Remove redundant return"}, "local function h(x)\n  if x then print(x) end \nend\nh()\n"},
  };
  for (const auto& c : cases) expect_fix(c);
}

// In `return 1, 2` the range starts at the first value, so both values go and a bare `return `
// with its blank is left. That is still valid Lua, and the title turns plural because two values
// are removed.
TEST(ArgumentFixes, ValueListsFromTheirFirstExtraValue) {
  // Written by hand: the rules report other first values, but every place in a list has its
  // own deletion.
  const auto f = analyse_for_actions("local a = 1, 2\nreturn 1, 2\n");
  struct Case {
    const char* name;
    Range range;
    std::vector<std::string> titles;
    std::string fixed;
  };
  // `2` first occurs in the local list, while the second `1` of the text is the one in the return
  // list.
  const Case cases[] = {
      {"local list at its second value", f.range_of("2"), {"Remove extra value"}, "local a = 1\nreturn 1, 2\n"},
      {"return list from its first value", f.range_of("1", 1), {"Remove extra values"}, "local a = 1, 2\nreturn \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json actions = f.actions(hand_diagnostic("redundant-value", "extra", c.range));
    EXPECT_EQ(fix_titles(actions), c.titles);
    // The suppressions follow the fix in the answer, so the first action is the one to apply.
    if (!c.titles.empty()) EXPECT_EQ(apply_action(f.text, actions[0]), c.fixed);
  }
  // The only value of a list stays.
  const auto single = analyse_for_actions("return 1\n");
  // Here the same kind of diagnostic starts at the sole value, and no fix is offered.
  EXPECT_EQ(fix_titles(single.actions(hand_diagnostic("redundant-return-value", "extra", single.range_of("1")))),
            std::vector<std::string>{});
}

// A fix must find the expected syntax at the reported range before it edits. `f "text"` is a valid
// Lua call, but it has no parentheses into which a `nil` could be put.
TEST(ArgumentFixes, RangesThatNoLongerMatchGetNothing) {
  const auto f = analyse_for_actions(kTwoNumbers + "f(1)\nf \"text\"\nlocal x = 1\nlocal returned = x\nprint(returned)\n");
  struct Case {
    const char* name;
    Json diagnostic;
  };
  // The second `return` of the text is the beginning of the name `returned`; deleting it there
  // would leave `ed`. The first one is in the body of `f`.
  const Case cases[] = {
      {"call without parentheses",
       hand_diagnostic("missing-parameter", "missing argument for parameter 'b'", f.range_of("f \"text\""))},
      {"not a call", hand_diagnostic("missing-parameter", "missing argument for parameter 'b'", f.range_of("local x"))},
      {"not an argument", hand_diagnostic("redundant-parameter", "expected at most 2", f.range_of("local x"))},
      // A stale range over other code must never delete it.
      {"return no longer there", hand_diagnostic("redundant-return", "redundant return statement", f.range_of("local x"))},
      {"return as part of a word", hand_diagnostic("redundant-return", "redundant return statement", f.range_of("return", 1))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Suppressions may still be offered for these diagnostics; `fix_titles` leaves them out, so an
    // empty list means no quick fix.
    EXPECT_EQ(fix_titles(f.actions(c.diagnostic)), std::vector<std::string>{});
  }
  // Another message shape still gets the fix, with the title that names no parameter.
  const Json other = hand_diagnostic("missing-parameter", "missing argument", f.range_of("f(1)"));
  // The parameter's name in the title comes from the message, but the edit does not depend on it.
  EXPECT_EQ(fix_titles(f.actions(other)), std::vector<std::string>{"Add `nil` argument"});
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing

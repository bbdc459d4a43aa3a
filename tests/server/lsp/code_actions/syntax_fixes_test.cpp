// Local text fixes: `not` precedence, the `-1` step, trailing white space, the "_" prefix.
#include <gtest/gtest.h>

#include "action_fixture.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

TEST(SyntaxFixes, EachRuleDiagnosticGetsItsFix) {
  // The step goes right after the limit, turning `10, 1` into `10, 1, -1`. Removing the blanks
  // keeps the line break after them.
  const FixCase cases[] = {
      {"unused local", "local count = 0\n", "unused-local", {"Prefix with `_`"}, "local _count = 0\n"},
      {"trailing space", "local a = 1   \nprint(a)\n", "trailing-space", {"Remove trailing whitespace"},
       "local a = 1\nprint(a)\n"},
      {"count-down loop", "for i = 10, 1 do print(i) end\n", "count-down-loop", {"Add `-1` step"},
       "for i = 10, 1, -1 do print(i) end\n"},
  };
  for (const auto& c : cases) expect_fix(c);
}

// In Lua `not` binds tighter than `==`, so `not p == 1` means `(not p) == 1`. The first fix
// changes what the code does, and the second only spells out what it does already.
TEST(SyntaxFixes, NotPrecedenceOffersBothGroupings) {
  const auto f = analyse_for_actions("local p = 1\nif not p == 1 then print(p) end\n");
  const Json actions = f.actions(f.first("not-precedence"));
  ASSERT_EQ(fix_titles(actions),
            (std::vector<std::string>{"Add parentheses around comparison", "Add parentheses around `not`"}));
  EXPECT_EQ(actions[0]["isPreferred"], true);
  // The key has to be absent, so writing it as false would fail here too.
  EXPECT_FALSE(actions[1].contains("isPreferred"));
  EXPECT_EQ(apply_action(f.text, actions[0]), "local p = 1\nif not (p == 1) then print(p) end\n");
  EXPECT_EQ(apply_action(f.text, actions[1]), "local p = 1\nif (not p) == 1 then print(p) end\n");
}

TEST(SyntaxFixes, RangesThatNoLongerMatchGetNothing) {
  // The loop has the step 2. Adding `-1` would give it a fourth expression, which Lua can't parse.
  const auto f = analyse_for_actions("for i = 10, 1, 2 do print(i) end\nlocal a = 1\n");
  const Range loop = f.range_of("for i = 10, 1, 2 do print(i) end");
  struct Case {
    const char* name;
    Json diagnostic;
  };
  // Diagnostics come back from the client and may be older than the text, so each fix has to check
  // the text under the range before it offers an edit.
  const Case cases[] = {
      // A loop that has a step already.
      {"step present", hand_diagnostic("count-down-loop", "loop from 10 to 1 will not execute (implicit step is 1; use -1)", loop)},
      {"another message", hand_diagnostic("count-down-loop", "loop will not execute", loop)},
      // The text changed: the range covers code, not trailing blanks.
      {"not white space", hand_diagnostic("trailing-space", "trailing whitespace", f.range_of("local a"))},
      {"no binary expression", hand_diagnostic("not-precedence", "'not' binds tighter", f.range_of("local a"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fix_titles(f.actions(c.diagnostic)), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing

// Guards: the `if` block around a statement, its indentation, and the two conditions.
#include <gtest/gtest.h>

#include "action_fixture.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

// A tab anywhere decides for tabs, even when a line indented by three spaces comes first, as the
// second case shows. Otherwise the leading spaces of an indented line are the unit, so two then
// four spaces give two. A line of blanks alone doesn't count: the six spaces in the third case are
// ignored and the default of four spaces applies, as it does for empty text.
TEST(GuardFixes, IndentationUnitOfAFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"a()\n  b()\n    c()\n", "  "},   {"a()\n   b()\n\tc()\n", "\t"}, {"a()\n      \nb()\n", "    "},
      {"a()\r\n   b()\r\n", "   "},       {"", "    "},
  };
  for (const auto& [text, unit] : cases) EXPECT_EQ(indentation_unit(text), unit) << text;
}

// The text `C` stands in for the condition, so these cases pin only the layout: where the `if` and
// `end` lines go and how the lines between them move.
TEST(GuardFixes, WrapKeepsTheStatementsIndentation) {
  struct Case {
    const char* name;
    std::string text;
    std::string statement;
    std::string expected;
  };
  // A statement alone on its line gets its own indentation for `if` and `end`, and one unit more
  // for its body. One that follows other code stays on that line, since a break there would split
  // the line. In the last case every non-blank line of the statement moves by one unit, so `  h()`
  // becomes `    h()` and `end)` becomes `  end)`, while the empty line gains no blanks.
  const Case cases[] = {
      {"alone on its line, two-space file", "if a then\n  f(1)\nend\n", "f(1)", "if a then\n  if C then\n    f(1)\n  end\nend\n"},
      {"tab file", "if a then\n\tf(1)\nend\n", "f(1)", "if a then\n\tif C then\n\t\tf(1)\n\tend\nend\n"},
      {"after other code on its line", "if a then f(1) end\n", "f(1)", "if a then if C then f(1) end end\n"},
      {"blank lines stay blank", "g(function()\n\n  h()\nend)\n", "g(function()\n\n  h()\nend)",
       "if C then\n  g(function()\n\n    h()\n  end)\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first match is taken, so the statement's text must not occur earlier in the case.
    const auto start = static_cast<std::uint32_t>(c.text.find(c.statement));
    const auto end = start + static_cast<std::uint32_t>(c.statement.size());
    auto [from, replacement] = wrap_in_if_guard(c.text, start, end, "C");
    std::string out = c.text;
    // `end` is an offset into the unchanged text, so the replaced length is counted from `from`,
    // not from the statement's start.
    out.replace(from, end - from, replacement);
    EXPECT_EQ(out, c.expected);
    EXPECT_TRUE(parses_cleanly(out));
  }
}

TEST(GuardFixes, FlavorGuardComparesTheProjectConstants) {
  // The rule needs the game API's flavor data; its message is written as it reads.
  const auto f = analyse_for_actions("local frame = 1\nif frame then\n  C_Thing.Do(frame)\nend\nlocal x = C_Thing.Do()\nprint(x)\n");
  const Range call = f.range_of("C_Thing.Do");
  // The index 1 picks the second occurrence, the call inside `local x = ...`.
  const Range in_local = f.range_of("C_Thing.Do", 1);
  struct Case {
    const char* name;
    std::string available;
    Range range;
    std::string title;  // "" when no guard is offered
    std::string fixed;
  };
  // The flavors come only from the message. One that can't apply here drops out of the condition,
  // but a single unknown name withdraws the whole guard, even beside the known Retail. A `local`
  // statement gets no guard because the `if` block would end the variable's scope before
  // `print(x)` reads it.
  const Case cases[] = {
      {"retail and classic era", "Retail, Classic Era", call,
       "Guard with `WOW_PROJECT_MAINLINE` or `WOW_PROJECT_CLASSIC` check",
       "local frame = 1\nif frame then\n  if WOW_PROJECT_ID == WOW_PROJECT_MAINLINE or WOW_PROJECT_ID == WOW_PROJECT_CLASSIC then\n"
       "    C_Thing.Do(frame)\n  end\nend\nlocal x = C_Thing.Do()\nprint(x)\n"},
      {"forever is not possible here", "Retail, Forever", call, "Guard with `WOW_PROJECT_MAINLINE` check", ""},
      {"classic possible here", "Retail, Classic", call, "", ""},
      {"unknown flavor name", "Retail, Moon", call, "", ""},
      {"a local declaration", "Retail", in_local, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json d = hand_diagnostic("wrong-flavor-api",
                                   "API 'C_Thing.Do' not available in flavor 'classic' (available in: " + c.available + ")",
                                   c.range);
    const Json actions = f.actions(d);
    if (c.title.empty()) {
      EXPECT_EQ(fix_titles(actions), std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(fix_titles(actions), std::vector<std::string>{c.title});
    const std::string fixed = apply_action(f.text, actions[0]);
    // A case with a title but no expected text checks only the title and that the result parses.
    if (!c.fixed.empty()) EXPECT_EQ(fixed, c.fixed);
    EXPECT_TRUE(parses_cleanly(fixed)) << fixed;
  }
}

TEST(GuardFixes, SecretGuardAsksWhetherTheValuesMayBeRead) {
  engine::analysis::testing::TestStoreBuilder store;
  store.global("SecretHealth", {core::ValueType::secret(core::ValueType::number())});
  store.global("SecretPower", {core::ValueType::secret(core::ValueType::number())});
  struct Case {
    const char* name;
    std::string text;
    std::string title;  // "" when no guard is offered
    std::string fixed;
  };
  // One value is named in the title, while two are listed only in the inserted call, in the order
  // they appear in the condition. No line of these texts is indented, so the body gets the default
  // four spaces.
  const Case cases[] = {
      {"one value", "if SecretHealth > 0 then print(1) end\n", "Guard with `canaccessvalue(SecretHealth)`",
       "if canaccessvalue(SecretHealth) then\n    if SecretHealth > 0 then print(1) end\nend\n"},
      {"two values", "if SecretHealth > 0 and SecretPower > 0 then print(1) end\n", "Guard with `canaccessallvalues`",
       "if canaccessallvalues(SecretHealth, SecretPower) then\n    if SecretHealth > 0 and SecretPower > 0 then print(1) end\nend\n"},
      {"in a local declaration", "local low = SecretHealth < 10\nprint(low)\n", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto f = analyse_for_actions(c.text, store.build());
    // If several codes start with `secret-`, the last one is kept. The assertion below also covers
    // the `local` case, so its empty title list means that the fix declined, not that the rule
    // stayed silent.
    Json secret;
    for (const Json& d : f.diagnostics)
      if (d["code"].get<std::string>().starts_with("secret-")) secret = d;
    ASSERT_FALSE(secret.is_null()) << f.diagnostics.dump(1);
    const Json actions = f.actions(secret);
    EXPECT_EQ(fix_titles(actions), c.title.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.title});
    if (!c.title.empty()) EXPECT_EQ(apply_action(f.text, actions[0]), c.fixed);
  }
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing

// The code-action entry: the order of the answer, which diagnostics it considers, the
// fix-all actions, and bad context diagnostics.
#include <gtest/gtest.h>

#include "action_fixture.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {


// The order matters, since the tests compare it with the answer as a whole list.
const std::vector<std::string> kUnusedLocalSuppressions = {
    "Disable `unused-local` on this line", "Disable `unused-local` for this line (above)",
    "Disable `unused-local` for this file"};

// Every action sends back the complete diagnostic it belongs to, which lets a client tie it to the
// reported problem. The change is carried as an edit, with no command for the client to run.
TEST(CodeActionEntry, FixThenTheThreeSuppressionsPerDiagnostic) {
  const auto f = analyse_for_actions("local count = 0\n");
  const Json actions = f.actions(f.first("unused-local"));
  std::vector<std::string> expected = {"Prefix with `_`"};
  expected.insert(expected.end(), kUnusedLocalSuppressions.begin(), kUnusedLocalSuppressions.end());
  EXPECT_EQ(titles(actions), expected);
  for (const Json& a : actions) {
    EXPECT_EQ(a["kind"], "quickfix");
    EXPECT_EQ(a["diagnostics"], Json::array({f.first("unused-local")}));
    EXPECT_FALSE(a.contains("isPreferred"));
    EXPECT_FALSE(a.contains("command"));
  }
  EXPECT_EQ(apply_action(f.text, actions[0]), "local _count = 0\n");
}

// Each variant breaks one property of a diagnostic that would otherwise get four actions. The
// answer is then entirely empty, so a skipped diagnostic loses its suppressions too, unlike one
// whose range is well formed but stale.
TEST(CodeActionEntry, OnlyStringCodedDiagnosticsOfOurSourceCount) {
  const auto f = analyse_for_actions("local count = 0\n");
  Json d = f.first("unused-local");
  Json other_source = d, numeric_code = d, no_code = d, no_source = d, bad_range = d, not_object = "unused-local";
  other_source["source"] = "Lua Diagnostics.";
  numeric_code["code"] = 211;
  no_code.erase("code");
  no_source.erase("source");
  // A negative line cannot be a position, so the record is dropped instead of being clamped to the
  // start of the text.
  bad_range["range"] = Json{{"start", {{"line", -1}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 2}}}};
  for (const Json& skipped : {other_source, numeric_code, no_code, no_source, bad_range, not_object}) {
    SCOPED_TRACE(skipped.dump());
    EXPECT_EQ(f.actions(skipped), Json::array());
  }
  // Not a list at all.
  EXPECT_EQ(code_actions_for_range(kFixtureUri, f.text, {}, Json::object(), nullptr, nullptr, nullptr, false),
            Json::array());
}

TEST(CodeActionEntry, FixAllGathersTheInsertionsOfOneCodeLaterFirst) {
  const auto f = analyse_for_actions("local a = 1\nlocal b = 2\n");
  const Json context = f.of_code("unused-local");
  ASSERT_EQ(context.size(), 2u);
  const Json actions = f.actions(context);
  // Two diagnostics with one fix and three suppressions each make eight actions, and the fix-all
  // comes last as the ninth.
  ASSERT_EQ(actions.size(), 9u);
  const Json& all = actions.back();
  EXPECT_EQ(all["title"], "Fix all 'unused-local' in this file (2 occurrences)");
  EXPECT_EQ(all["kind"], "quickfix");
  // The key is present with the value false here, whereas the single fixes leave it out.
  EXPECT_EQ(all["isPreferred"], false);
  EXPECT_FALSE(all.contains("diagnostics"));
  const Json& edits = all["edit"]["changes"][kFixtureUri];
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0]["range"]["start"]["line"], 1);
  EXPECT_EQ(edits[1]["range"]["start"]["line"], 0);
  EXPECT_EQ(apply_action(f.text, all), "local _a = 1\nlocal _b = 2\n");
  // A single fix of a code has no fix-all.
  EXPECT_EQ(f.actions(context[0]).size(), 4u);
}

// One group holds the edits of one fix. Fewer than two groups give no action, and a single overlap
// refuses the whole action instead of dropping one of the fixes.
TEST(CodeActionEntry, FixAllMergesSharedInsertionsAndRefusesOverlaps) {
  const auto at = [](std::uint32_t line, std::uint32_t from, std::uint32_t to, std::string text) {
    return TextEdit{Range{{line, from}, {line, to}}, std::move(text)};
  };
  struct Case {
    const char* name;
    std::vector<std::vector<TextEdit>> groups;
    std::optional<std::vector<TextEdit>> expected;
  };
  // Range ends are exclusive: columns 0 to 4 and 3 to 6 share column 3 and conflict, while 0 to 3
  // and 3 to 6 merely touch. Insertions at one place are joined in the order of their groups, so
  // `a` and `b` become the single edit `ab`.
  const Case cases[] = {
      {"one group", {{at(0, 1, 1, "x")}}, std::nullopt},
      {"same place merged in order", {{at(0, 1, 1, "a")}, {at(0, 1, 1, "b")}, {at(2, 0, 0, "c")}},
       std::vector<TextEdit>{at(2, 0, 0, "c"), at(0, 1, 1, "ab")}},
      {"overlapping replacements", {{at(0, 0, 4, "")}, {at(0, 3, 6, "")}}, std::nullopt},
      {"touching replacements", {{at(0, 3, 6, "y")}, {at(0, 0, 3, "x")}},
       std::vector<TextEdit>{at(0, 3, 6, "y"), at(0, 0, 3, "x")}},
      {"insertions and replacements descend", {{at(0, 0, 2, "r"), at(1, 0, 0, "i")}, {at(0, 5, 5, "j")}},
       std::vector<TextEdit>{at(1, 0, 0, "i"), at(0, 5, 5, "j"), at(0, 0, 2, "r")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto action = fix_all_action(kFixtureUri, "code", c.groups);
    // Once both sides agree, a missing action also means a missing expectation, so the row can end
    // before `c.expected` is read.
    ASSERT_EQ(action.has_value(), c.expected.has_value());
    if (!action) continue;
    // The title counts fixes and not edits: the row with merged insertions has three groups and
    // says 3, though two edits remain.
    EXPECT_EQ((*action)["title"],
              "Fix all 'code' in this file (" + std::to_string(c.groups.size()) + " occurrences)");
    EXPECT_EQ((*action)["edit"]["changes"][kFixtureUri], Json(*c.expected));
  }
}

// Both fixes can be worked out from the text and the diagnostic's range.
TEST(CodeActionEntry, FixesThatNeedNoAnalysisStayWithoutOne) {
  const auto f = analyse_for_actions("local count = 0   \n");
  const Json context = Json::array({f.first("unused-local"), f.first("trailing-space")});
  const Json actions = f.actions(context, {}, nullptr, /*with_analysis=*/false);
  EXPECT_EQ(action_titled(actions, "Prefix with `_`")["kind"], "quickfix");
  EXPECT_EQ(apply_action(f.text, action_titled(actions, "Remove trailing whitespace")), "local count = 0\n");
  // Two diagnostics with four actions each; there is no fix-all because neither code has a second
  // fix.
  EXPECT_EQ(actions.size(), 8u);
}

TEST(CodeActionEntry, StaleOrBrokenRangesGiveNoFixButKeepTheSuppressions) {
  const std::string text = "local s = \"naïve\"\n";
  const auto f = analyse_for_actions(text);
  struct Case {
    const char* name;
    Range range;
  };
  const Case cases[] = {
      {"reversed", {{0, 9}, {0, 6}}},
      {"past the end", {{7, 0}, {9, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json actions = f.actions(hand_diagnostic("unused-local", "unused local 's'", c.range));
    EXPECT_EQ(titles(actions), kUnusedLocalSuppressions);
    // The suppressions are still applied at the bad range, so their edits must leave text that
    // parses even when the line does not exist.
    for (const Json& a : actions) EXPECT_TRUE(parses_cleanly(apply_action(f.text, a))) << a.dump();
  }
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing

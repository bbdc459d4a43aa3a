// Globals: a `local` in front of the assignment, or the name in the configuration's lists.
#include <gtest/gtest.h>

#include "action_fixture.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

Json with_message(const ActionFixture& f, std::string_view code, std::string_view message) {
  for (const Json& d : f.of_code(code))
    if (d["message"] == message) return d;
  ADD_FAILURE() << "no " << code << " with " << message << " in " << f.diagnostics.dump(1);
  return Json::object();
}

TEST(GlobalFixes, CreatedGlobalBecomesLocalOnlyAsASingleTarget) {
  const FixCase cases[] = {
      {"single target", "x = 1\nprint(x)\n", "create-global", {"Add `local` declaration for `x`"},
       "local x = 1\nprint(x)\n"},
      {"one of two targets", "local b\nb, y = 1, 2\nprint(b, y)\n", "create-global", {}, ""},
  };
  for (const auto& c : cases) expect_fix(c);
}

TEST(GlobalFixes, UndefinedGlobalLocalFixFindsOnlyAnAssignmentTarget) {
  // The rule sees the file's own assignments, so its report of `counter` meets only lines that
  // read the same without assigning the global: none of them may get "local ".
  const std::string decoys =
      "-- counter = 1 in a comment\nlocal t = { counter = 1 }\nt.counter = 2\nlocal s = \"counter = 3\"\n"
      "mycounter = 1\ncounter_x = 1\nif counter == 0 then print(s, t) end\n";
  const auto f = analyse_for_actions(decoys);
  const Json reported = with_message(f, "undefined-global", "undefined global 'counter'");
  EXPECT_EQ(fix_titles(f.actions(reported)), std::vector<std::string>{});
  // Without an analysis the text rule stands: the first line that reads as an assignment.
  const Json plain = f.actions(reported, {}, nullptr, /*with_analysis=*/false);
  EXPECT_EQ(apply_action(f.text, action_titled(plain, "Add `local` declaration for `counter`")),
            "-- counter = 1 in a comment\nlocal t = { local counter = 1 }\nt.counter = 2\nlocal s = \"counter = 3\"\n"
            "mycounter = 1\ncounter_x = 1\nif counter == 0 then print(s, t) end\n");
  // A stale report of a name the text assigns further down.
  const auto later = analyse_for_actions(decoys + "  counter = 0\n");
  const Json stale = hand_diagnostic("undefined-global", "undefined global 'counter'", later.range_of("counter == 0"));
  EXPECT_EQ(apply_action(later.text, action_titled(later.actions(stale), "Add `local` declaration for `counter`")),
            decoys + "  local counter = 0\n");
}

TEST(GlobalFixes, ConfigurationListsGetTheName) {
  const ConfigFileContext empty{"file:///addon/.orvanerc.json", "{}"};
  struct Case {
    const char* name;
    std::string config;
    std::string message;  // of an undefined global; "" for the created one
    std::string expected;  // "" when no configuration fix is offered
  };
  const Case cases[] = {
      {"empty object", "{}", "", "{\"globals\": { \"read\": [\"Foo\"] }}"},
      {"other members", "{ \"x\": 1 }", "", "{\"globals\": { \"read\": [\"Foo\"] },  \"x\": 1 }"},
      {"globals with only write", "{ \"globals\": { \"write\": [\"x\"] } }", "",
       "{ \"globals\": {\"read\": [\"Foo\"],  \"write\": [\"x\"] } }"},
      {"empty read list", "{ \"globals\": { \"read\": [ ] } }", "", "{ \"globals\": { \"read\": [\"Foo\" ] } }"},
      {"non-empty read list", "{\n  \"globals\": {\n    \"read\": [\"a\"]\n  }\n}\n", "",
       "{\n  \"globals\": {\n    \"read\": [\"Foo\", \"a\"]\n  }\n}\n"},
      {"already allowed for writing", "{ \"globals\": { \"write\": [\"Foo\"] } }", "", ""},
      {"comments are no JSON", "{ // mine\n}", "", ""},
      {"root not an object", "[]", "", ""},
      {"a quote in the name is escaped", "{}", "undefined global 'a\"b'", "{\"globals\": { \"read\": [\"a\\\"b\"] }}"},
      {"an empty name gives nothing", "{}", "undefined global ''", ""},
  };
  const auto f = analyse_for_actions("Foo()\n");
  const Json reported = with_message(f, "undefined-global", "undefined global 'Foo'");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json d = reported;
    if (!c.message.empty()) d["message"] = c.message;
    const ConfigFileContext config{empty.uri, c.config};
    Json config_fix;
    for (const Json& a : f.actions(d, {}, &config))
      if (a["edit"]["changes"].contains(config.uri)) config_fix = a;
    if (c.expected.empty()) {
      EXPECT_TRUE(config_fix.is_null()) << config_fix.dump();
      continue;
    }
    ASSERT_FALSE(config_fix.is_null());
    EXPECT_EQ(config_fix["diagnostics"], Json::array({d}));
    EXPECT_EQ(apply_action(c.config, config_fix, config.uri), c.expected);
    EXPECT_FALSE(Json::parse(c.expected, nullptr, false).is_discarded());
  }
  // The created global goes to the write list, after its local fix.
  const auto created = analyse_for_actions("x = 1\nprint(x)\n");
  const Json actions = created.actions(created.first("create-global"), {}, &empty);
  EXPECT_EQ(fix_titles(actions), (std::vector<std::string>{"Add `local` declaration for `x`",
                                                           "Add `x` to allowed write globals in `.orvanerc.json`"}));
  EXPECT_EQ(apply_action(empty.text, actions[1], empty.uri), "{\"globals\": { \"write\": [\"x\"] }}");
  // Editing another file, the configuration fix takes no part in fixing all of a code.
  const auto two = analyse_for_actions("x = 1\ny = 2\nprint(x, y)\n");
  const Json both = two.actions(two.of_code("create-global"), {}, &empty);
  const Json& all = both.back();
  ASSERT_EQ(all["title"], "Fix all 'create-global' in this file (2 occurrences)");
  EXPECT_EQ(apply_action(two.text, all), "local x = 1\nlocal y = 2\nprint(x, y)\n");
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing

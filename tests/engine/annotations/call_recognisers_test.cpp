// String arguments, calls inside callees, `F("x"):m()` chains, and how table fields split.
#include "engine/annotations/call_recognisers.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_syntax.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;

// A pair needs a plain or dotted callee, a non-empty string as its argument and a colon call
// directly on the result. `t.F('Lib'):New()` gives `Lib|New`, while `.New()` or a `.x` in between
// gives nothing, as does a callee that is itself a method call or goes through another call's
// result.
TEST(CallRecognisers, ChainedLibraryCalls) {
  struct Case {
    const char* expr;
    const char* pair;  // "lib|method", "" for none
  };
  const Case cases[] = {
      {"F(\"Lib-1.0\"):New(x)", "Lib-1.0|New"},
      {"t.F('Lib'):New()", "Lib|New"},
      {"F([[Lib]]):New()", "[[Lib]]|New"},
      {"obj:Get(\"Lib\"):New()", ""},
      {"F(G()):New()", ""},
      {"f().g(\"Lib\"):New()", ""},
      {"F(\"\"):New()", ""},
      {"F(\"Lib\").New()", ""},
      {"F(\"Lib\").x:New()", ""},
      {"obj:New()", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    Lua lua(std::string("x = ") + c.expr + "\n");
    auto pair = scan_call_argument_value(lua.first_value().node());
    // Joining with "|" lets a missing pair compare as "". Long brackets stay part of the name, so
    // `[[Lib]]` is expected with its brackets while quotes are gone.
    EXPECT_EQ(pair ? pair->first + "|" + pair->second : "", c.pair);
  }
}

TEST(CallRecognisers, StringArgumentsAndCallsInCallees) {
  struct Case {
    const char* expr;
    const char* first;  // "" for none
    const char* inner;  // text of the call inside the callee, "" for none
  };
  // Quote marks are stripped from both ends, whichever kind they are: `"''a''"` gives `a`, and a
  // string holding nothing but a quote mark ends up as "". The string has to be the first
  // argument, so `f(x, "a")` gives none.
  const Case cases[] = {
      {"f(\"\")", "", ""},         {"f('\"')", "", ""},          {"f(x, \"a\")", "", ""},
      {"f(\"a\", 1)", "a", ""},    {"f([[a]])", "[[a]]", ""},    {"f\"''a''\"", "a", ""},
      {"Lib(\"x\"):New()", "", "Lib(\"x\")"},                     {"a.b(c()).d()", "", "a.b(c())"},
      {"t[g()]()", "", "g()"},     {"f(g())", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    Lua lua(std::string("x = ") + c.expr + "\n");
    EXPECT_EQ(first_string_argument(lua.first_value().node()).value_or(""), c.first);
    // The search covers the callee and not the call's own arguments: `f(g())` has no inner call,
    // but `t[g()]()` finds `g()`. For `a.b(c()).d()` the answer is the outer `a.b(c())`, not the
    // `c()` within it.
    auto inner = call_in_callee(lua.first_value().node());
    EXPECT_EQ(inner ? std::string(inner->text()) : "", c.inner);
  }
}

TEST(CallRecognisers, TableFieldKeysAndValues) {
  Lua lua("t = { 1, [1] = x, [k] = x, [\"k\"] = v1, name = v2 }\n");
  auto fields = lua.nth(SyntaxKind::TableConstructor).table_fields();
  // The positional `1` counts as a field as well, so the indexes below follow the source order of
  // the constructor.
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_FALSE(field_key_value(fields[0]));
  EXPECT_FALSE(field_key_value(fields[1]));
  EXPECT_FALSE(field_key_value(fields[2]));
  auto bracket = field_key_value(fields[3]);
  ASSERT_TRUE(bracket);
  EXPECT_EQ(bracket->key, "k");
  // The range of a bracketed key takes in its quotes, three characters for `"k"`, although the key
  // text is the bare `k`. A named key has a range of just its name.
  EXPECT_EQ(bracket->key_range, (syntax::TextRange{lua.offset("\"k\""), lua.offset("\"k\"") + 3}));
  EXPECT_EQ(bracket->value.node().text(), "v1");
  auto named = field_key_value(fields[4]);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->key, "name");
  EXPECT_EQ(named->key_range, (syntax::TextRange{lua.offset("name"), lua.offset("name") + 4}));
  EXPECT_EQ(named->value.node().text(), "v2");
}

}  // namespace
}  // namespace orvane::engine::annotations

// The type hover gives a call argument: only an argument bound to a named parameter.
#include "engine/analysis/queries/call_argument_hover.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

TEST(CallArgumentHover, ArgumentBoundToANamedParameter) {
  struct Case {
    const char* name;
    const char* snippet;
    const char* type;
  };
  const Case cases[] = {
      {"field read as argument", "local function f(a) end\nlocal t = { n = \"s\" }\nf(t.<|>n)\n", "string"},
      {"second argument", "---@param a number\n---@param b string\nlocal function f(a, b) end\nf(1, \"<|>x\")\n",
       "string"},
      {"method call binds self first", "local obj = {}\nfunction obj:send(m) end\nobj:send(<|>true)\n", "boolean"},
      {"innermost call", "local function g(x) end\nlocal function f(y) end\nf(g(<|>1))\n", "number"},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.snippet);
    const std::optional<CallArgumentHover> found = hover_call_argument(s.file, *s.tree, s.offset);
    ASSERT_TRUE(found) << c.name;
    EXPECT_TRUE(found->applies) << c.name;
    EXPECT_EQ(type_to_text(s.file, found->type.widen_literals(), 1), c.type) << c.name;
  }
}

TEST(CallArgumentHover, NoBoundArgumentGivesNone) {
  const char* const snippets[] = {
      // The callee, not an argument.
      "local function f(a) end\n<|>f(1)\n",
      // One argument more than the function takes.
      "local function f(a) end\nf(1, <|>2)\n",
      // A vararg binds no named parameter.
      "local function f(...) end\nf(<|>1)\n",
      // No resolution record for an unknown function.
      "unknown(<|>1)\n",
      "local x = <|>1\n",
  };
  for (const char* snippet : snippets) {
    const QuerySnippet s = analyze_snippet(snippet);
    EXPECT_FALSE(hover_call_argument(s.file, *s.tree, s.offset)) << snippet;
  }
  const QuerySnippet s = analyze_snippet("local function f(a) end\nf(1)\n");
  EXPECT_FALSE(hover_call_argument(s.file, *s.tree, 1000000));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

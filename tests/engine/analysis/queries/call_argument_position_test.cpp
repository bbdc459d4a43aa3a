// Which argument of which resolved call a token lies in.
#include "engine/analysis/queries/call_argument_position.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// The token the marker lies inside.
std::uint32_t token_at_mark(const QuerySnippet& s) { return s.tree->token_at_offset(s.offset).left.index(); }

TEST(CallArgumentPosition, ArgumentAndParameterIndexes) {
  struct Case {
    const char* name;
    const char* snippet;
    std::uint64_t argument;
    std::uint64_t parameter;
  };
  const Case cases[] = {
      {"third argument", "local function f(a, b, c) end\nf(1, 2, \"<|>x\")\n", 2, 2},
      {"method call counts self", "local obj = {}\nfunction obj:send(m) end\nobj:send(\"<|>x\")\n", 0, 1},
      {"string call form", "local obj = {}\nfunction obj:send(m) end\nobj:send \"<|>x\"\n", 0, 1},
      // Commas inside a table constructor are not the argument list's own.
      {"inside a constructor", "local function f(t, u) end\nf({ \"a\", \"<|>x\" }, 1)\n", 0, 0},
      {"nearest call wins", "local function g(a, b) end\nlocal function f(a, b) end\nf(g(1, \"<|>x\"), 2)\n", 1, 1},
      {"after a nested call", "local function g(a, b) end\nlocal function f(a, b) end\nf(g(1, 2), \"<|>x\")\n", 1,
       1},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.snippet);
    const std::optional<CallArgumentPosition> found = call_argument_position(s.file, *s.tree, token_at_mark(s));
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->argument_index, c.argument) << c.name;
    EXPECT_EQ(found->parameter_index, c.parameter) << c.name;
    ASSERT_NE(found->resolved_call, nullptr) << c.name;
    EXPECT_EQ(found->resolved_call, &s.file.calls.resolved_calls.at(found->call)) << c.name;
    EXPECT_TRUE(found->resolved_call->function) << c.name;
  }
}

TEST(CallArgumentPosition, NoCallOrNoResolutionGivesNone) {
  const char* const snippets[] = {
      "local s = \"<|>x\"\n",
      // No record for a call of an unknown name.
      "unknown_function(\"<|>x\")\n",
      "local t = { \"<|>x\" }\n",
  };
  for (const char* snippet : snippets) {
    const QuerySnippet s = analyze_snippet(snippet);
    EXPECT_FALSE(call_argument_position(s.file, *s.tree, token_at_mark(s))) << snippet;
  }
  // A token index past the tree's tokens is bad input, not a stop.
  const QuerySnippet s = analyze_snippet("local function f(a) end\nf(\"x\")\n");
  EXPECT_FALSE(call_argument_position(s.file, *s.tree, static_cast<std::uint32_t>(s.tree->tokens().size())));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

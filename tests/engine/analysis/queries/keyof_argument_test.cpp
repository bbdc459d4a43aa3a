// String arguments naming a key of the table a key-of parameter refers to.
#include "engine/analysis/queries/keyof_argument.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// The first parameter of `call` is a key-of and the second a plain string, so one literal can be
// tried at both positions: "Update" is found as the first argument and not as the second.
constexpr const char* kPrelude =
    "---@class Handlers\n---@field Update fun(self: Handlers)\n---@field Reset fun()\nlocal Handlers = {}\n\n"
    "---@param name keyof Handlers\n---@param other string\nlocal function call(name, other) end\n";

TEST(KeyofArgumentAt, QuotedStringsAtKeyofPositions) {
  struct Case {
    const char* name;
    const char* call;
    const char* key;  // nullptr: none
  };
  // In the escape case the Lua text holds two backslashes and so does the expected key, which
  // shows that the key is the raw text between the quotes.
  const Case cases[] = {
      {"double quotes", "call(\"Upd<|>ate\")\n", "Update"},
      {"single quotes", "call('Re<|>set', 'x')\n", "Reset"},
      // The lookup does not check the key: the hover does.
      {"undeclared key", "call(\"Mis<|>sing\")\n", "Missing"},
      {"escapes stay as written", "call(\"a\\\\<|>b\")\n", "a\\\\b"},
      {"long bracket", "call([[Upd<|>ate]])\n", nullptr},
      {"empty string", "call(\"<|>\")\n", nullptr},
      {"argument without key-of", "call(\"Update\", \"Upd<|>ate\")\n", nullptr},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(std::string(kPrelude) + c.call);
    // Each marker sits inside a string token, even between the quotes of the empty one, so the
    // left token is that string.
    const std::uint32_t token = s.tree->token_at_offset(s.offset).left.index();
    const std::optional<KeyofArgument> found = keyof_argument_at(s.file, *s.tree, token);
    if (!c.key) {
      EXPECT_FALSE(found) << c.name;
      continue;
    }
    // Stops the test before the lines below read an empty optional.
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->key, c.key) << c.name;
    EXPECT_EQ(s.file.table(found->table).name, "Handlers") << c.name;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

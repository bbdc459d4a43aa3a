// Whether an offset lies in a `local` statement or a `local function`.
#include <gtest/gtest.h>

#include "syntax/local_declaration.hpp"
#include "syntax/parser.hpp"

namespace orvane::syntax {
namespace {

TEST(IsLocalDeclarationAt, Cases) {
  // Each case marks the offset with "@".
  struct Case {
    const char* source;
    bool expected;
  };
  const Case cases[] = {
      {"local x = f(@a)", true},
      {"local @x = 1", true},
      {"@local x = 1", true},
      {"local function @f() end", true},
      // A block comes first inside the body.
      {"local function f() return @a end", false},
      {"function @f() end", false},
      {"x = @y", false},
      {"t.@a = 1", false},
      // Between two tokens the right one counts: the blank before `local`.
      {"x = 1 @local y", true},
      {"x = 1@", false},
  };
  for (const auto& c : cases) {
    std::string text = c.source;
    const auto at = text.find('@');
    text.erase(at, 1);
    const SyntaxTree tree = parser::parse(text);
    EXPECT_EQ(is_local_declaration_at(tree, static_cast<TextSize>(at)), c.expected) << c.source;
  }
  const SyntaxTree empty = parser::parse("");
  EXPECT_FALSE(is_local_declaration_at(empty, 0));
  EXPECT_FALSE(is_local_declaration_at(empty, 100));
}

}  // namespace
}  // namespace orvane::syntax

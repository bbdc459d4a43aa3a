// The shadowed-local rule: locals hiding earlier locals of outer scopes.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Positions are line and column counted from one, with an exclusive end: in `do local a = 2 end`
// the name is at column 10, giving `2:10-2:11`. An empty list means the case must stay silent.
TEST(ShadowedLocal, LocalsOfOuterScopes) {
  // Shared by the reporting cases, which therefore all name their local `a`.
  const std::string message = ": [shadowed-local] local 'a' shadows a variable in an outer scope";
  testing::expect_declaration_cases(
      "shadowed-local", {
                            {"a block local", "local a = 1\ndo local a = 2 end\n", {"2:10-2:11" + message}},
                            {"a parameter", "local a = 1\nlocal function f(a) end\n", {"2:18-2:19" + message}},
                            {"two levels out", "local a = 1\ndo do local a = 2 end end\n", {"2:13-2:14" + message}},
                            {"a global of the store", "do local GameGlobal = 2 end\n", {}},
                            {"an outer local declared later", "do local a = 1 end\nlocal a = 2\n", {}},
                            {"a leading underscore", "local _a = 1\ndo local _a = 2 end\n", {}},
                        });
}

}  // namespace
}  // namespace orvane::engine::diagnostics

// The unknown-cast-variable rule: `@cast` targets that name no variable.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

// A target passes when its name resolves, either to a local declared above the directive or to a
// global such as GameGlobal that the snippet itself does not declare. The report covers the name
// alone: nine characters precede `nope`, so it spans columns 10 to 14, end excluded.
TEST(UnknownCastVariable, TargetsThatResolveToNothing) {
  testing::expect_declaration_cases("unknown-cast-variable",
                                    {
                                        {"an unknown name",
                                         "---@cast nope string\nlocal x\n",
                                         {"1:10-1:14: [unknown-cast-variable] undefined variable 'nope' in @cast"}},
                                        {"a local", "local x\n---@cast x string\nprint(x)\n", {}},
                                        {"a game global", "---@cast GameGlobal string\nlocal y\n", {}},
                                    });
}

}  // namespace
}  // namespace orvane::engine::diagnostics

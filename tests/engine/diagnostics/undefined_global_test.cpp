// The undefined-global rule: reads of names that nothing defines.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(UndefinedGlobal, ReadsOfNamesThatResolveToNothing) {
  testing::expect_declaration_cases(
      "undefined-global", {
                              {"a read", "local x = nope\n", {"1:11-1:15: [undefined-global] undefined global 'nope'"}},
                              {"the base of a dotted target is no read", "nope.a = 1\n", {}},
                              {"a name inside a bracket key is read",
                               "local t = {}\nt[nope] = 1\n",
                               {"2:3-2:7: [undefined-global] undefined global 'nope'"}},
                              {"globals of the store, the file and locals",
                               "GameGlobal()\nWorkspaceGlobal()\nG = 1\nlocal l = G\nprint(l)\n",
                               {"5:1-5:6: [undefined-global] undefined global 'print'"}},
                              {"slash-command names are allowed", "local s = SLASH_CMD1\n", {}},
                          });
}

}  // namespace
}  // namespace orvane::engine::diagnostics

// The create-global rule: root-scope assignments that create a global.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Runs file-level Lua assignments against the shared declaration store and checks which ones are
// reported as creating a global. The store ends the game API's symbols right after `GameGlobal`,
// so assigning that name is silent while `WorkspaceGlobal`, added later, is reported. The range
// covers the name alone, and a write through `_G` is exempt without silencing a plain `G1 = 1` in
// the same file.
TEST(CreateGlobal, AssignmentsAtFileLevelAndTheirExemptions) {
  testing::expect_declaration_cases(
      "create-global",
      {
          {"a new name", "G1 = 1\n", {"1:1-1:3: [create-global] implicit global creation 'G1'"}},
          {"a global function", "function F() end\n", {"1:10-1:11: [create-global] implicit global creation 'F'"}},
          {"a global another workspace file defines",
           "WorkspaceGlobal = 1\n",
           {"1:1-1:16: [create-global] implicit global creation 'WorkspaceGlobal'"}},
          {"a game API global", "GameGlobal = 1\n", {}},
          {"a leading underscore", "_Private = 1\n", {}},
          {"slash commands and key bindings", "SLASH_X1 = 'x'\nBINDING_NAME_X = 'x'\n", {}},
          {"written through _G", "_G.G1 = 1\nfunction _G.F() end\n", {}},
          {"through _G, then plainly elsewhere", "G1 = 1\n_G.G2 = G1\n",
           {"1:1-1:3: [create-global] implicit global creation 'G1'"}},
          {"locals", "local L = 1\nL = 2\nlocal function lf() end\n", {}},
          {"inside a function is no root scope", "local function f() local x = 1 end\n", {}},
      });
}

}  // namespace
}  // namespace orvane::engine::diagnostics

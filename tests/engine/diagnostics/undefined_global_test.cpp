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
                              {"every operand of a long chain is read",
                               "local x = a1 and a2 or a3 and a4\n",
                               {"1:11-1:13: [undefined-global] undefined global 'a1'",
                                "1:18-1:20: [undefined-global] undefined global 'a2'",
                                "1:24-1:26: [undefined-global] undefined global 'a3'",
                                "1:31-1:33: [undefined-global] undefined global 'a4'"}},
                              // Names met earlier share their enclosing nodes with later ones:
                              // each still gets the answer of its own nearest list or key
                              // (a bracket access holds its base too).
                              {"targets, their keys and values side by side",
                               "t1[k1].f, t2 = v1, v2\nlocal l1, l2 = v3, v4\n",
                               {"1:1-1:3: [undefined-global] undefined global 't1'",
                                "1:4-1:6: [undefined-global] undefined global 'k1'",
                                "1:16-1:18: [undefined-global] undefined global 'v1'",
                                "1:20-1:22: [undefined-global] undefined global 'v2'",
                                "2:16-2:18: [undefined-global] undefined global 'v3'",
                                "2:20-2:22: [undefined-global] undefined global 'v4'"}},
                              {"a function inside a target is part of the target, one in a key is read",
                               "f1(function() return q1 end).x = 1\nt[function() return q2 end] = 1\n"
                               "local r = q1\n",
                               {"2:1-2:2: [undefined-global] undefined global 't'",
                                "2:21-2:23: [undefined-global] undefined global 'q2'",
                                "3:11-3:13: [undefined-global] undefined global 'q1'"}},
                              // Lists inside a key decide for their own parts; the key's other
                              // parts stay read, wherever in the file the lists stand.
                              {"a target list inside a key of a target",
                               "t[function() u.v, w[k2] = x end] = 1\nlocal l = { [function() local m = n end] = 1 }\n",
                               {"1:1-1:2: [undefined-global] undefined global 't'",
                                "1:19-1:20: [undefined-global] undefined global 'w'",
                                "1:21-1:23: [undefined-global] undefined global 'k2'",
                                "1:27-1:28: [undefined-global] undefined global 'x'",
                                "2:35-2:36: [undefined-global] undefined global 'n'"}},
                          });
}

}  // namespace
}  // namespace orvane::engine::diagnostics

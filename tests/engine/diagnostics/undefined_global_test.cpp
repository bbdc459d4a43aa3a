// The undefined-global rule: reads of names that nothing defines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declaration_fixture.hpp"
#include "diagnostic_harness.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/rule_registry.hpp"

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

// A global of the store or of the file is defined from every scope: inside functions, beside
// a block's local of that name, in the initializer of a local of that name, before the
// file's assignment. A file-level local is not one, even read from a function (before its
// declaration it is undefined there); the store's FrameXML part counts only for FrameXML files.
TEST(UndefinedGlobal, StoreNamesFromEveryScope) {
  const std::string source =
      "print(Stored, Frame)\n"
      "local function f()\n"
      "  local x = Stored\n"
      "  do local Stored = 1 end\n"
      "  return function() return Frame, Stored, x, nope end\n"
      "end\n"
      "local Frame = Frame\n"
      "print(Frame, f)\n"
      "local function g() return Later, Local end\n"
      "Later = 1\n"
      "local Local = 2\n"
      "print(g, Local)\n";
  for (const bool framexml : {true, false}) {
    analysis::testing::TestStoreBuilder store;
    store.global("Stored");
    store.framexml_global("Frame");
    testing::HarnessOptions options;
    options.store = store.build();
    options.analysis.framexml = framexml;
    std::vector<std::string> expected = {"1:1-1:6: [undefined-global] undefined global 'print'"};
    if (!framexml) expected.push_back("1:15-1:20: [undefined-global] undefined global 'Frame'");
    if (!framexml) expected.push_back("5:28-5:33: [undefined-global] undefined global 'Frame'");
    expected.push_back("5:46-5:50: [undefined-global] undefined global 'nope'");
    expected.push_back("8:1-8:6: [undefined-global] undefined global 'print'");
    expected.push_back("9:34-9:39: [undefined-global] undefined global 'Local'");
    expected.push_back("12:1-12:6: [undefined-global] undefined global 'print'");
    EXPECT_EQ(testing::run_rule(rule_undefined_global(), testing::analyse_fixture(source, options)), expected)
        << (framexml ? "with" : "without") << " FrameXML";
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics

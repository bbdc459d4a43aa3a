// The unused-vararg rule, visited over every node as the runner's walk does.
#include <gtest/gtest.h>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/unused_vararg.hpp"
#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::AnalysedFixture;
using testing::analyse_fixture;
using testing::Expected;

// Offers each node of the tree to the rule, which must itself pick out the functions that declare
// `...`, and collects what it adds. The diagnostics come back raw so that their severity can be
// checked.
std::vector<Diagnostic> run_unused_vararg(const AnalysedFixture& a) {
  std::vector<Diagnostic> out;
  for (const syntax::SyntaxNode node : a.tree->root().descendant_nodes())
    rule_unused_vararg().check_node(*a.tree, node.index(), a.file, out);
  return out;
}

TEST(UnusedVararg, DeclaredAndUnusedVarargs) {
  const std::string_view code = codes::UNUSED_VARARG.code;
  struct Case {
    std::string source;
    std::vector<Expected> expected;
  };
  // The message takes the last part of a dotted or method name, so `M.sub.f` is called 'f', and a
  // function expression gets no name even when it is assigned to a local. A `...` belongs to the
  // innermost function around it: the inner `return ...` does not count as a use by the outer `f`,
  // while a `...` written after a nested function still does.
  const std::vector<Case> cases = {
      {"function f(...) end\n", {{code, "function 'f' declares '...' but never uses it", "..."}}},
      {"local function g(a, ...) return a end\n", {{code, "function 'g' declares '...' but never uses it", "..."}}},
      {"M = {sub = {}}\nfunction M.sub.f(...) end\n", {{code, "function 'f' declares '...' but never uses it", "..."}}},
      {"M = {}\nfunction M:m(...) end\n", {{code, "function 'm' declares '...' but never uses it", "..."}}},
      {"local g = function(...) end\n", {{code, "function declares '...' but never uses it", "..."}}},
      {"function f(...) local t = {...} end\n", {}},
      {"function f(...) return select('#', ...) end\n", {}},
      {"function f(...) return function(...) return ... end end\n",
       {{code, "function 'f' declares '...' but never uses it", "..."}}},
      {"function f(...) return function() end, ... end\n", {}},
      {"function f(a, b) end\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const AnalysedFixture a = analyse_fixture(c.source);
    const std::vector<Diagnostic> found = run_unused_vararg(a);
    testing::expect_diagnostics(a, found, c.expected);
    for (const Diagnostic& d : found) EXPECT_EQ(d.severity, SEVERITY_HINT);
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics

// The unknown-local-type rule and the untyped-version search it shares with the
// parameter rule: which versions count, which name token carries the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct LocalTypeCase {
  const char* name;
  std::string source;
  std::vector<std::string> lines;
};

std::vector<std::string> local_type_lines(const std::string& source) { return testing::run_fixture(source, "unknown-local-type"); }

TEST(UnknownLocalType, VersionsWithoutAUsableType) {
  const std::vector<LocalTypeCase> cases = {
      {"a bare declaration yields to a later assignment",
       "local x\nx = nil --[[@as any]]\n",
       {"2:1-2:2: [unknown-local-type] local 'x' has type `any`"}},
      {"annotated first version, plain later ones",
       "---@type any\nlocal x = 1\nx = nil --[[@as any]]\n",
       {"2:7-2:8: [unknown-local-type] local 'x' is annotated `any`",
        "3:1-3:2: [unknown-local-type] local 'x' has type `any`"}},
      {"loop variables of an untyped call, each on its own name",
       "local function g() end\nfor k, v in g() do end\n",
       {"2:5-2:6: [unknown-local-type] local 'k' has an unknown type",
        "2:8-2:9: [unknown-local-type] local 'v' has an unknown type"}},
      {"a multiple assignment from one call is not reported", "local function g() end\nlocal a, b = g()\n", {}},
      {"a global assignment says global",
       "g = nil --[[@as any]]\n",
       {"1:1-1:2: [unknown-local-type] global 'g' has type `any`"}},
      {"typed values and parameters are left alone", "local n = 1\nlocal s = 'a'\nlocal function f(p) end\n", {}},
      {"a trailing type comment annotates",
       "local x ---@type any\n",
       {"1:7-1:8: [unknown-local-type] local 'x' is annotated `any`"}},
      {"an any-or-nil union",
       "---@type any?\nlocal x\n",
       {"2:7-2:8: [unknown-local-type] local 'x' is annotated `any?`"}},
  };
  for (const LocalTypeCase& c : cases) EXPECT_EQ(local_type_lines(c.source), c.lines) << c.name;
}

// The offsets already reported are kept in a short list and then in a set: a local
// reassigned past the list's room still has each assignment reported once, in order.
TEST(UnknownLocalType, ManyAssignmentsOfOneLocal) {
  std::string source = "local x\n";
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    source += "x = nil --[[@as any]]\n";
    expected.push_back(std::to_string(i + 2) + ":1-" + std::to_string(i + 2) +
                       ":2: [unknown-local-type] local 'x' has type `any`");
  }
  EXPECT_EQ(local_type_lines(source), expected);
}

TEST(UnknownLocalType, AnnotationOnlyFilesAreNotChecked) {
  EXPECT_EQ(local_type_lines("---@meta\ng = nil --[[@as any]]\n"), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane::engine::diagnostics

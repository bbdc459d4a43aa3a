// The inject-field rule: assignments of fields a declared class lacks, the exemptions, and
// the candidates the other type rules leave, reported after the assignments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::run_fixture;

// One row; an empty `expected` means that the assignment is allowed or exempt.
struct InjectCase {
  std::string name;
  std::string source;
  std::vector<std::string> expected;
};

TEST(InjectField, AssignmentsOfFieldsTheClassDoesNotDeclare) {
  // The rule needs a class that declares at least one field: D is checked, while E, which declares
  // none, accepts any field. The two method cases have the same body, `self.b = 1`, and only the
  // @constructor mark exempts the first. Inherited fields count as declared, so `B.a` is fine
  // although only A lists `a`.
  const std::vector<InjectCase> cases = {
      {"a class with declared fields", "---@class D\n---@field a number\nlocal D = {}\nD.b = 1\n",
       {"4:1-4:4: [inject-field] injecting undefined field 'b' into class 'D'"}},
      {"a declared field", "---@class D\n---@field a number\nlocal D = {}\nD.a = 1\n", {}},
      {"a class without declared fields", "---@class E\nlocal E = {}\nE.b = 1\n", {}},
      {"a plain table", "local t = {}\nt.b = 1\n", {}},
      {"a constructor of the class sets its fields",
       "---@class D\n---@field a number\nlocal D = {}\n---@constructor\nfunction D:new()\n  self.b = 1\nend\n", {}},
      {"a plain method of the class injects",
       "---@class D\n---@field a number\nlocal D = {}\nfunction D:set()\n  self.b = 1\nend\n",
       {"5:3-5:9: [inject-field] injecting undefined field 'b' into class 'D'"}},
      {"a field a parent declares", "---@class A\n---@field a number\n---@class B: A\n---@field b number\nlocal B = {}\nB.a = 2\n",
       {}},
  };
  for (const InjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reported range covers the assignment's target, such as `D.b` at 4:1-4:4, and leaves out
    // the value.
    EXPECT_EQ(run_fixture(c.source, {.codes = {"inject-field"}}), c.expected);
  }
}

TEST(InjectField, CandidatesOfAcceptedTableLiteralsComeAfterTheAssignmentsOncePerRange) {
  // The call comes first in the file; its hint still follows the assignment's.
  const std::string source =
      "---@class P\n---@field x number\nlocal P = {}\n"
      "---@param p P\nlocal function use(p) end\n"
      "use({x = 1, extra = 2, more = 3})\n"
      "---@class Q\n---@field a number\nlocal Q = {}\nQ.b = 1\n";
  // Both codes are requested because the candidates come from the check of the call's argument.
  // The two extra fields share the range of the whole literal, 6:5-6:33, so only the first one,
  // `extra`, is reported.
  EXPECT_EQ(run_fixture(source, {.codes = {"inject-field", "type-mismatch"}}),
            (std::vector<std::string>{
                "10:1-10:4: [inject-field] injecting undefined field 'b' into class 'Q'",
                "6:5-6:33: [inject-field] injecting undefined field 'extra' into class 'P'",
            }));
}

}  // namespace
}  // namespace orvane::engine::diagnostics

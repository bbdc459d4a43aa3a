// The unknown-param-type rule: parameters of unknown or `any` type, annotated or not.
#include <gtest/gtest.h>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/unknown_param_type.hpp"
#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::AnalysedFixture;
using testing::analyse_fixture;
using testing::Expected;

// Calls the rule directly on an analysed file and returns its raw diagnostics. That lets the tests
// look at severities and change the analysis between building it and checking it, which running a
// source string through the harness does not allow.
std::vector<Diagnostic> run_param_types(const AnalysedFixture& a) {
  std::vector<Diagnostic> out;
  rule_unknown_param_type().check_file(a.file, *a.tree, out);
  return out;
}

TEST(UnknownParamType, ParametersWithoutAUsableType) {
  const std::string_view code = codes::UNKNOWN_PARAM_TYPE.code;
  struct Case {
    std::string source;
    std::vector<Expected> expected;
  };
  // The number after the quoted text is the zero-based occurrence to match. In `local function
  // f(a) end` the first `a` is inside `local`, so the parameter is occurrence 1; with a `---@param
  // val` line above, the first `val` is the one in the annotation. Without a number the first
  // occurrence is meant.
  const std::vector<Case> cases = {
      {"local function f(a) end\n", {{code, "parameter 'a' has an unknown type", "a", 1}}},
      {"---@param val any\nlocal function f(val) end\n", {{code, "parameter 'val' is annotated `any`", "val", 1}}},
      {"---@param val any?\nlocal function f(val) end\n", {{code, "parameter 'val' is annotated `any?`", "val", 1}}},
      {"local function f(val)\n  val = 1\nend\n", {{code, "parameter 'val' has an unknown type", "val"}}},
      {"---@param a number\nlocal function f(a) end\n", {}},
      {"---@param a number?\nlocal function f(a) end\n", {}},
      {"---@class M\nlocal M = {}\n---@param x number\nfunction M:m(x) end\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const AnalysedFixture a = analyse_fixture(c.source);
    const std::vector<Diagnostic> found = run_param_types(a);
    testing::expect_diagnostics(a, found, c.expected);
    for (const Diagnostic& d : found) EXPECT_EQ(d.severity, SEVERITY_HINT);
  }
}

TEST(UnknownParamType, AnUntypedImplicitSelfIsReportedOverTheWrittenName) {
  AnalysedFixture a = analyse_fixture("local M = {}\n---@param x number\nfunction M:m(x) end\n");
  // Make the receiver's type unknown, as for a method of a table the analysis could not type.
  for (std::size_t i = 0; i < a.file.functions.size(); ++i) {
    // `M:m(x)` has two arguments, the implicit `self` and `x`, so the count picks out the method.
    // Clearing the resolved type in every version of the first argument's symbol leaves no typed
    // version to fall back on.
    const analysis::Function& f = a.file.functions[i];
    if (f.args.size() != 2) continue;
    for (auto& version : a.file.symbols[f.args[0].value()].versions) version.resolved.reset();
  }
  // `self` has no token of its own in the source, so the report is placed over `M:m`. The
  // `---@param` line keeps `x` out of the result.
  testing::expect_diagnostics(a, run_param_types(a),
                              {{codes::UNKNOWN_PARAM_TYPE.code, "implicit parameter 'self' has an unknown type", "M:m"}});
}

TEST(UnknownParamType, AnnotationOnlyFilesAreNotChecked) {
  AnalysedFixture a = analyse_fixture("local function f(a) end\n");
  // The same analysis must report something before the flag is set; otherwise the empty result
  // below would prove nothing about the flag.
  ASSERT_FALSE(run_param_types(a).empty());
  a.file.is_meta_file = true;
  EXPECT_TRUE(run_param_types(a).empty());
}

}  // namespace
}  // namespace orvane::engine::diagnostics

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(UnknownParamType, LaterAssignmentsInTheBodyAreReportedWhereTheyHappen) {
  testing::HarnessOptions options;
  options.codes = {"unknown-param-type"};
  const std::string source = "---@param a number\nlocal function f(a)\n  a = nil --[[@as any]]\n  a = 2\nend\n";
  EXPECT_EQ(testing::run_fixture(source, options),
            std::vector<std::string>{"3:3-3:4: [unknown-param-type] parameter 'a' has type `any`"});
}

}  // namespace
}  // namespace orvane::engine::diagnostics

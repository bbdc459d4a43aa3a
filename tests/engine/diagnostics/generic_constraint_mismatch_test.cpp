// The generic-constraint and parameter-requirement rules over real fixtures: bindings of
// constrained generics, `keyof` constraints, generic class variables and `@requires`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/generic_constraint_mismatch.hpp"
#include "engine/diagnostics/param_constraint_mismatch.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct ConstraintCase {
  std::string name;
  std::string source;
  std::vector<std::string> expected;
};

// The rule is a parameter because two different rules share this runner. It calls `check_file`
// directly on a fresh fixture for each case, so reports cannot carry over from one case to the
// next.
void expect_constraint_cases(const DiagnosticRule& rule, const std::vector<ConstraintCase>& cases) {
  for (const ConstraintCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::AnalysedFixture fixture = testing::analyse_fixture(c.source);
    std::vector<Diagnostic> out;
    rule.check_file(fixture.file, *fixture.tree, out);
    EXPECT_EQ(testing::diagnostic_lines(fixture, out), c.expected);
  }
}

const std::string NUMERIC = "---@generic T: number\n---@param v T\n---@return T\nlocal function id(v) return v end\n";

TEST(GenericConstraintMismatch, CallBindings) {
  // The last two cases mark the boundary for nil. A value typed `number?` is tested as `number`
  // once its nil is removed, and fits. A bare `nil` is tested as it is, and is reported.
  expect_constraint_cases(rule_generic_constraint_mismatch(), {
      {"fits", NUMERIC + "local a = id(1)\n", {}},
      {"string for number", NUMERIC + "local a = id('x')\n",
       {"5:14-5:17: [generic-constraint-mismatch] type `string` does not satisfy constraint `number` on generic `T`"}},
      {"nil never fits", NUMERIC + "local a = id(nil)\n",
       {"5:14-5:17: [generic-constraint-mismatch] type `nil` does not satisfy constraint `number` on generic `T`"}},
      {"nil removed before the test", NUMERIC + "---@type number?\nlocal n\nlocal a = id(n)\n", {}},
  });
}

TEST(GenericConstraintMismatch, KeyOfSelfNamesAFieldOfTheReceiver) {
  // `self` resolves to the receiver, so the allowed keys are the fields of Store. 'gold' is one of
  // them and 'iron' is not. An argument typed only as `string` has no known value, so no wrong key
  // can be shown and nothing is reported.
  const std::string store =
      "---@class Store\n---@field gold number\n---@field wood number\nlocal Store = {}\n"
      "---@generic K: keyof self\n---@param key K\nfunction Store:get(key) end\n";
  expect_constraint_cases(rule_generic_constraint_mismatch(), {
      {"a field", store + "Store:get('gold')\n", {}},
      {"no field", store + "Store:get('iron')\n",
       {"8:11-8:17: [generic-constraint-mismatch] type `\"iron\"` does not satisfy constraint `keyof self` on "
        "generic `K`"}},
      {"not a literal", store + "---@type string\nlocal s\nStore:get(s)\n", {}},
  });
}

TEST(GenericConstraintMismatch, GenericClassVariables) {
  // The constraints belong to the class, and they are checked where a type annotation supplies the
  // arguments. The report sits on the name of the declared local, at 4:7, and concerns only U,
  // because `number` fits T.
  const std::string box = "---@class Box<T: number, U: string>\nlocal Box = {}\n";
  expect_constraint_cases(rule_generic_constraint_mismatch(), {
      {"fits", box + "---@type Box<number, string>\nlocal b\n", {}},
      {"second argument", box + "---@type Box<number, boolean>\nlocal b\n",
       {"4:7-4:8: [generic-constraint-mismatch] type `boolean` does not satisfy constraint `string` on generic `U`"}},
  });
}

TEST(ParamConstraintMismatch, RequirementsOfTheCallee) {
  // The nine-line prefix declares the same requirement on a table field and on a local function.
  // The call form decides both range and wording: `lib.sum('x')` is reported on `sum` at columns 5
  // to 7 and named `sum()`, while `total('x')` is reported over the whole call with the word
  // "method".
  const std::string lib =
      "local lib = {}\n---@generic T\n---@requires T: number\n---@param v T\nfunction lib.sum(v) end\n"
      "---@generic T\n---@requires T: number\n---@param v T\nlocal function total(v) end\n";
  expect_constraint_cases(rule_param_constraint_mismatch(), {
      {"fits", lib + "lib.sum(1)\ntotal(2)\n", {}},
      {"on the field name", lib + "lib.sum('x')\n",
       {"10:5-10:8: [param-constraint-mismatch] sum() requires `T` to be `number`, but it is `string`"}},
      {"on the whole call", lib + "total('x')\n",
       {"10:1-10:11: [param-constraint-mismatch] method requires `T` to be `number`, but it is `string`"}},
  });
}

}  // namespace
}  // namespace orvane::engine::diagnostics

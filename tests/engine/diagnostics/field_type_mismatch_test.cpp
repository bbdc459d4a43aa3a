// The field-type-mismatch rule: field assignments, constructors of locals declared as a
// class and element constructors of arrays of a class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/field_type_mismatch.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::run_fixture;

// One row: a label for the failure trace, the Lua source, and the exact report lines in the order
// they should come out. An empty list means the rule must stay silent.
struct FieldTypeCase {
  std::string name;
  std::string source;
  std::vector<std::string> expected;
};

const std::string CLASS_C = "---@class C\n---@field name string\nlocal C = {}\n";

TEST(FieldTypeMismatch, AssignmentsToDeclaredFields) {
  // Reports cover the assigned value and not the field: in `C.name = 1` the value is the single
  // character at column 10, giving 4:10-4:11 with an exclusive end. The declared `string|nil` is
  // printed in its short form `string?`.
  const std::vector<FieldTypeCase> cases = {
      {"a wrong type", CLASS_C + "C.name = 1\n",
       {"4:10-4:11: [field-type-mismatch] expected `string` for field 'name', got `number`"}},
      {"a fitting value", CLASS_C + "C.name = \"x\"\n", {}},
      {"a possibly-nil value for a field that is not optional",
       CLASS_C + "---@type string|nil\nlocal maybe\nC.name = maybe\n",
       {"6:10-6:15: [field-type-mismatch] expected `string` for field 'name', got `string?`"}},
  };
  for (const FieldTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reports are limited to this one code, so that what other rules say about the same fixture
    // does not enter the comparison.
    EXPECT_EQ(run_fixture(c.source, {.codes = {"field-type-mismatch"}}), c.expected);
  }
}

TEST(FieldTypeMismatch, ConstructorsOfDeclaredLocalsAndArrays) {
  // Base declares `id` and Child declares only `name`, so a wrong `id` tells whether inherited
  // fields are compared. The same constructor `{id = "x"}` is silent for a local of type Child and
  // reported as an element of a Child array.
  const std::string child = "---@class Base\n---@field id number\n---@class Child: Base\n---@field name string\n";
  // In constructors the report covers the whole entry, key included: `name = 5` takes columns 12
  // to 19, hence 5:12-5:20. In the array case only the first element is reported, since "ok" fits
  // the field.
  const std::vector<FieldTypeCase> cases = {
      {"a local declared as the class", CLASS_C + "---@type C\nlocal c = {name = 5}\n",
       {"5:12-5:20: [field-type-mismatch] expected `string` for field 'name', got `number`"}},
      {"a parent's field is not compared for a local", child + "---@type Child\nlocal c = {id = \"x\"}\n", {}},
      {"elements of an array of the class", CLASS_C + "---@type C[]\nlocal list = {{name = 5}, {name = \"ok\"}}\n",
       {"5:16-5:24: [field-type-mismatch] expected `string` for field 'name', got `number`"}},
      {"array elements are compared with the parents' fields",
       child + "---@type Child[]\nlocal list = {{id = \"x\"}}\n",
       {"6:16-6:24: [field-type-mismatch] expected `number` for field 'id', got `string`"}},
  };
  for (const FieldTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_fixture(c.source, {.codes = {"field-type-mismatch"}}), c.expected);
  }
}

// A value fitting one member of an intersection-typed field is enough once the field's
// definitions were settled at the end of resolution (here through a call's result).
TEST(FieldTypeMismatch, IntersectionFieldsSettledByResolution) {
  const std::string classes =
      "---@class A\n---@field a number\n---@class B\n---@field b number\n---@class Box\n---@field v A & B\n"
      "local Box = {}\n---@type A\nlocal onlyA\n";
  // Both cases contain the same `Box.v = onlyA`. What changes the outcome is the added write
  // through `other`, whose type comes from the result of `make()`.
  const std::vector<FieldTypeCase> cases = {
      {"only written directly", classes + "Box.v = onlyA\n",
       {"10:9-10:14: [field-type-mismatch] expected `A & B` for field 'v', got `A`"}},
      {"also defined through a call's result",
       classes + "---@return Box\nlocal function make() return Box end\nlocal other = make()\nother.v = onlyA\n"
                 "Box.v = onlyA\n",
       {}},
  };
  for (const FieldTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_fixture(c.source, {.codes = {"field-type-mismatch"}}), c.expected);
  }
}

TEST(FieldTypeMismatch, PointsAtTheFieldDeclaration) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture(CLASS_C + "C.name = 1\n");
  std::vector<InjectionCandidate> candidates;
  std::vector<Diagnostic> out;
  // The rule is called directly here because the related note has to be read from the Diagnostic
  // itself. The candidates list is a required output argument and is not examined.
  rule_field_type_mismatch().check_types(fixture.file, *fixture.tree, candidates, out);
  // The size checks are ASSERTs so that the test stops before indexing an empty vector.
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].related.size(), 1u);
  EXPECT_EQ(out[0].related[0].message, "Field declared here");
}

}  // namespace
}  // namespace orvane::engine::diagnostics

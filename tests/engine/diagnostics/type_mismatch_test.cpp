// The type-mismatch rule: arguments against their parameters' types, the possibly-nil
// form, table literals that only miss fields, generic class arguments and the item that
// points at the parameter's declaration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/type_mismatch.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::run_fixture;

// Analyses snippets that annotate a function and call it, then checks what is reported about the
// argument. Rows pass through expect_mismatch_cases, which watches two codes together because an
// argument that fails only through nil is reported under need-check-nil. Most sources are glued
// from the shared prefixes below, whose line counts fix the line numbers in the expectations. The
// last test calls the rule itself to get at the Diagnostic objects and their related items.
struct MismatchCase {
  std::string name;
  std::string source;
  std::vector<std::string> expected;
};

void expect_mismatch_cases(const std::vector<MismatchCase>& cases) {
  for (const MismatchCase& c : cases) {
    // Names the row in a failure, since many sources share the same prefix.
    SCOPED_TRACE(c.name);
    // With both codes requested, a finding that moves from one code to the other shows up as a
    // difference and not as silence.
    EXPECT_EQ(run_fixture(c.source, {.codes = {"type-mismatch", "need-check-nil"}}), c.expected);
  }
}

const std::string STRING_PARAM = "---@param s string\nlocal function f(s) end\n";
// The question mark after the name makes the parameter optional, so nil is accepted although the
// type says string.
const std::string OPTIONAL_PARAM = "---@param s? string\nlocal function f(s) end\n";
const std::string NUMBER_PARAM = "---@param n number\nlocal function f(n) end\n";
const std::string MAYBE_STRING = "---@type string|nil\nlocal v\n";

// There are three outcomes: the argument fits, it fits once nil is taken away, or it does not fit
// even then. `string|nil` against string is the second case and gives need-check-nil. Against
// number the remaining string is still wrong, so it becomes type-mismatch, and the message shows
// the full type `string?`.
TEST(TypeMismatch, ArgumentsAgainstParameterTypesAndNil) {
  expect_mismatch_cases({
      {"a number for a string", STRING_PARAM + "f(1)\n",
       {"3:3-3:4: [type-mismatch] expected `string` for parameter 's', got `number`"}},
      {"a fitting argument", STRING_PARAM + "f(\"x\")\n", {}},
      {"nil for an optional parameter", OPTIONAL_PARAM + "f(nil)\n", {}},
      {"a possibly-nil value", STRING_PARAM + MAYBE_STRING + "f(v)\n",
       {"5:3-5:4: [need-check-nil] possibly-nil value passed to parameter 's': expected `string`, got `string?`"}},
      {"a possibly-nil value for an optional parameter", OPTIONAL_PARAM + MAYBE_STRING + "f(v)\n", {}},
      {"nil removed still does not fit", NUMBER_PARAM + MAYBE_STRING + "f(v)\n",
       {"5:3-5:4: [type-mismatch] expected `number` for parameter 'n', got `string?`"}},
      {"a nil check before the call", STRING_PARAM + MAYBE_STRING + "if v then f(v) end\n", {}},
  });
}

// Each kind of flow fact narrows the argument it is about, a path's fact the path; a fact
// about another value narrows nothing here.
TEST(TypeMismatch, FlowFactsNarrowTheirOwnArgumentsOnly) {
  // Here and in maybe_field the declared type has a member that a string parameter refuses, so a
  // silent row proves that the guard narrowed the argument.
  const std::string number_or_string = "---@type number|string\nlocal x\n";
  const std::string maybe_field = "---@type { v: string|nil }\nlocal t\n";
  expect_mismatch_cases({
      {"a non-nil test", STRING_PARAM + MAYBE_STRING + "if v ~= nil then f(v) end\n", {}},
      {"an early return", STRING_PARAM + MAYBE_STRING + "if not v then return end\nf(v)\n", {}},
      {"a type test", STRING_PARAM + number_or_string + "if type(x) == \"string\" then f(x) end\n", {}},
      {"an excluded type", STRING_PARAM + number_or_string + "if type(x) ~= \"number\" then f(x) end\n", {}},
      {"a field path", STRING_PARAM + maybe_field + "if t.v then f(t.v) end\n", {}},
      {"a fact about another value", STRING_PARAM + MAYBE_STRING + "local w = v\nif w then f(v) end\n",
       {"6:13-6:14: [need-check-nil] possibly-nil value passed to parameter 's': expected `string`, got `string?`"}},
      {"a fact about another path", STRING_PARAM + maybe_field + "if t.w then f(t.v) end\n",
       {"5:15-5:18: [need-check-nil] possibly-nil value passed to parameter 's': expected `string`, got `string?`"}},
  });
}

// A string literal is judged by its value: "c" is a string, yet it is outside "a"|"b" and is shown
// as `"c"` in the message. An argument typed by the type variable T is not reported against
// string.
TEST(TypeMismatch, KnownStringValuesAgainstLiteralParametersAndTypeVariables) {
  const std::string modes = "---@param mode \"a\"|\"b\"\nlocal function g(mode) end\n";
  expect_mismatch_cases({
      {"a known value among the literals", modes + "g(\"a\")\n", {}},
      {"a known value outside them", modes + "g(\"c\")\n",
       {"3:3-3:6: [type-mismatch] expected `\"a\" | \"b\"` for parameter 'mode', got `\"c\"`"}},
      {"a value typed by a type variable", STRING_PARAM + "---@generic T\n---@param v T\nlocal function k(v) f(v) end\n",
       {}},
  });
}

const std::string POINT =
    "---@class Point\n---@field x number\n---@field y number\n---@field z number\n"
    "---@param p Point\nlocal function h(p) end\n";

// Leaving out z alone gives neither of the two codes. Once x also has the wrong type the argument
// is reported, and the message then lists the missing z too.
TEST(TypeMismatch, TableLiteralsLeaveMissingFieldsToTheirOwnRule) {
  expect_mismatch_cases({
      {"only a missing field", POINT + "h({x = 1, y = 2})\n", {}},
      {"a missing field and a wrong type", POINT + "h({x = \"a\", y = 2})\n",
       {"7:3-7:19: [type-mismatch] expected `Point` for parameter 'p', got `{x: string, y: number}`; missing field: "
        "z; wrong type for field: 'x' (expected `number`, got `string`)"}},
  });
}

// Both sides are the same class, so the finding rests on the type argument alone, string against
// number.
TEST(TypeMismatch, GenericArgumentsOfAnAcceptedClassInstance) {
  const std::string source =
      "---@class Box<T>\n---@field v T\nlocal Box = {}\n"
      "---@param b Box<number>\nlocal function take(b) end\n"
      "---@type Box<string>\nlocal bs\ntake(bs)\n";
  expect_mismatch_cases({{"string for number", source,
                 {"8:6-8:8: [type-mismatch] expected `Box<number>` for parameter 'b', got `Box<string>`"}}});
}

TEST(TypeMismatch, PointsAtTheDeclarationOfAFileFunction) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture(STRING_PARAM + "f(1)\n");
  std::vector<InjectionCandidate> candidates;
  std::vector<Diagnostic> out;
  rule_type_mismatch().check_types(fixture.file, *fixture.tree, candidates, out);
  // These two size checks are fatal because the lines after them index the vectors.
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].related.size(), 1u);
  EXPECT_EQ(out[0].related[0].message, "Parameter declared here");
  EXPECT_FALSE(out[0].related[0].file.has_value());
  // The item points at the start of the function statement, not at the `---@param` line above it.
  EXPECT_EQ(out[0].related[0].start, fixture.at("local function f"));
}

}  // namespace
}  // namespace orvane::engine::diagnostics

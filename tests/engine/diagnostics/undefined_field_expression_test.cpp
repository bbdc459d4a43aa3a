// The expression-argument rule: names of a Lua-expression string argument checked against
// its environment tables, and the expression's type against the declared result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/undefined_field_expression.hpp"

namespace orvane::engine::diagnostics {
namespace {

using core::ValueType;
using testing::analyse_fixture;
using testing::AnalysedFixture;

// Analyses the source, hands the tree straight to the rule's check_file and renders what the rule
// appended to out as the lines the tests compare. No other rule runs here, so a fixture yields
// this rule's problems alone.
std::vector<std::string> expression_problems(const std::string& source) {
  const AnalysedFixture fixture = analyse_fixture(source);
  std::vector<Diagnostic> out;
  rule_undefined_field_expression().check_file(fixture.file, *fixture.tree, out);
  return testing::diagnostic_lines(fixture, out);
}

const std::string kRun =
    "---@class Env\n---@field x number\n---@field s string\n"
    "---@param code expression<Env, number>\nlocal function run(code) end\n";

TEST(UndefinedFieldExpression, NamesAndResultTypes) {
  struct Case {
    std::string call;
    std::vector<std::string> expected;
  };
  // A bad name is reported at its own place inside the string, so the opening delimiter counts: in
  // run("x + y") the quote is column 5 and y column 10, while the longer [==[ pushes y to column
  // 13. A type mismatch covers the whole argument with its quotes, hence 6:5-6:8 for "s".
  const std::vector<Case> cases = {
      {"run(\"x + 1\")\n", {}},
      {"run(\"x + y\")\n", {"6:10-6:11: [undefined-field] undefined field 'y' in expression (not a field of 'Env')"}},
      {"run([==[x + y]==])\n", {"6:13-6:14: [undefined-field] undefined field 'y' in expression (not a field of 'Env')"}},
      {"run(\"s\")\n", {"6:5-6:8: [type-mismatch] expression returns 'string', expected 'number'"}},
      {"run(\"x\")\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(expression_problems(kRun + c.call), c.expected) << c.call;
}

// A result type that the code itself bound is no expectation to check; its names still are.
TEST(UndefinedFieldExpression, BoundResultIsNotChecked) {
  const std::string source =
      "---@class Env\n---@field s string\n"
      "---@generic T\n---@param code expression<Env, T>\n---@return T\nlocal function pick(code) end\n"
      "local a = pick(\"s\")\nlocal b = pick(\"s .. y\")\n";
  EXPECT_EQ(expression_problems(source),
            (std::vector<std::string>{
                "8:22-8:23: [undefined-field] undefined field 'y' in expression (not a field of 'Env')"}));
}

TEST(UndefinedFieldExpression, TypeCompatibility) {
  const ValueType a = ValueType::string_literal("a");
  const ValueType num_or_nil = ValueType::union_of({ValueType::number(), ValueType::nil()});
  struct Case {
    const char* name;
    ValueType got;
    ValueType expected;
    bool compatible;
  };
  // The relation has a direction: literal "a" fits where a string is expected, but a plain string
  // does not fit "a". For unions, number|nil does not fit number because nil fails, while nil fits
  // number|nil through one matching member. Swapping got and expected in a row changes what it
  // tests.
  const std::vector<Case> cases = {
      {"any got", ValueType::any(), ValueType::number(), true},
      {"any expected", ValueType::boolean(), ValueType::any(), true},
      {"same variant", ValueType::number_literal("1"), ValueType::number(), false},
      {"number", ValueType::number(), ValueType::number(), true},
      {"string vs number", ValueType::string(), ValueType::number(), false},
      {"literal vs plain string", a, ValueType::string(), true},
      {"plain string vs literal", ValueType::string(), a, false},
      {"same literal", a, ValueType::string_literal("a"), true},
      {"other literal", a, ValueType::string_literal("b"), false},
      {"union got needs every member", num_or_nil, ValueType::number(), false},
      {"union expected needs one member", ValueType::nil(), num_or_nil, true},
      {"secret expected", ValueType::number(), ValueType::secret(ValueType::number()), true},
      {"case-insensitive literal", ValueType::string_literal("A"),
       ValueType::case_insensitive(ValueType::string_literal("a")), true},
      {"alias needs the same alias", ValueType::number(), ValueType::opaque_alias("Id", ValueType::number()), false},
      {"same alias", ValueType::opaque_alias("Id", ValueType::number()),
       ValueType::opaque_alias("Id", ValueType::number()), true},
  };
  for (const Case& c : cases) EXPECT_EQ(expression_type_compatible(c.got, c.expected), c.compatible) << c.name;
}

}  // namespace
}  // namespace orvane::engine::diagnostics

// The redundant-condition rule: type tests, literal comparisons, a value compared with
// itself, truthiness, `not`, and the loop and block exemptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/condition_analysis.hpp"

namespace orvane::engine::diagnostics {
namespace {

std::vector<std::string> condition_lines(const std::string& source) {
  // The global `type`, as the stubs declare it.
  analysis::testing::TestStoreBuilder builder;
  builder.global("type", {core::ValueType::function()});
  testing::HarnessOptions options;
  options.codes = {"redundant-condition"};
  options.store = builder.build();
  return testing::run_fixture(source, options);
}

struct ConditionCase {
  const char* what;
  std::string source;
  std::vector<std::string> expected;
};

void expect_condition_cases(const std::vector<ConditionCase>& cases) {
  for (const ConditionCase& c : cases) EXPECT_EQ(condition_lines(c.source), c.expected) << c.what;
}

const std::vector<std::string> kNone;

TEST(RedundantCondition, TypeTests) {
  expect_condition_cases({
      {"string is a string", "---@type string\nlocal x = \"a\"\nif type(x) == \"string\" then end\n",
       {"3:4-3:23: [redundant-condition] condition is always true"}},
      {"~= turns the verdict round", "---@type string\nlocal x = \"a\"\nif type(x) ~= \"string\" then end\n",
       {"3:4-3:23: [redundant-condition] condition is always false"}},
      {"table is not a string", "local x = {}\nif type(x) == \"string\" then end\n",
       {"2:4-2:23: [redundant-condition] condition is always false"}},
      {"union of string and number", "---@type string|number\nlocal x = 1\nif type(x) == \"string\" then end\n",
       kNone},
      {"not a Lua type name", "---@type string\nlocal x = \"a\"\nif type(x) == \"strin\" then end\n", kNone},
      {"local function named type",
       "local function type(v) return \"table\" end\nlocal x = {}\nif type(x) == \"table\" then end\n", kNone},
  });
}

TEST(RedundantCondition, Comparisons) {
  expect_condition_cases({
      {"x == x", "---@type number\nlocal x = 1\nif x == x then end\n", kNone},
      {"x < x", "local function f(x)\n  if x < x then end\nend\n",
       {"2:6-2:11: [redundant-condition] condition is always false"}},
      {"field > same field", "local function f(t)\n  if t.a > t.a then end\nend\n",
       {"2:6-2:15: [redundant-condition] condition is always false"}},
      {"3 < 2", "if 3 < 2 then end\n", {"1:4-1:9: [redundant-condition] condition is always false"}},
      {"hex against decimal", "if 0x10 >= 16 then end\n", {"1:4-1:14: [redundant-condition] condition is always true"}},
      {"different strings", "if \"a\" == \"b\" then end\n",
       {"1:4-1:14: [redundant-condition] condition is always false"}},
      {"same string", "if \"a\" == \"a\" then end\n", {"1:4-1:14: [redundant-condition] condition is always true"}},
      {"literal set narrowed down to one value",
       "---@param mode \"a\"|\"b\"\nlocal function f(mode)\n  if mode == \"b\" then return end\n"
       "  if mode == \"a\" then end\nend\n",
       kNone},
  });
}

TEST(RedundantCondition, TruthinessAndNot) {
  expect_condition_cases({
      {"not of a table", "local t = {}\nif not t then end\n",
       {"2:4-2:9: [redundant-condition] condition is always false (`not` of always-truthy `table`)"}},
      {"not not of a table", "local t = {}\nif not not t then end\n",
       {"2:4-2:13: [redundant-condition] condition is always true"}},
      {"while true", "while true do break end\n", kNone},
      {"repeat until false", "repeat break until false\n", kNone},
      {"if true", "if true then end\n", {"1:4-1:8: [redundant-condition] condition is always truthy (`true`)"}},
      {"else returns: truthy is kept quiet", "local t = {}\nlocal function f()\n  if t then return 1 else return 2 end\nend\n",
       kNone},
      {"else returns: falsy is reported", "local function f()\n  if nil then return 1 else return 2 end\nend\n",
       {"2:6-2:9: [redundant-condition] condition is always falsy (`nil`)"}},
      {"any", "local function f(p)\n  if p then end\nend\n", kNone},
      {"plain boolean", "---@param b boolean\nlocal function f(b)\n  if b then end\nend\n", kNone},
  });
}

// `a and <test>`: only an always-falsy `a` decides the condition; any other `a`, and any
// comparison or `not` alone, leaves it open.
TEST(RedundantCondition, AndOfATest) {
  expect_condition_cases({
      {"false and a test", "local x = 1\nif false and x == 1 then end\n",
       {"2:4-2:20: [redundant-condition] condition is always falsy (`false`)"}},
      {"nil and a not", "local x = 1\nif nil and not x then end\n",
       {"2:4-2:17: [redundant-condition] condition is always falsy (`nil`)"}},
      {"falsy local and a test", "local off = false\nlocal x = 1\nif off and x < 2 then end\n",
       {"3:4-3:17: [redundant-condition] condition is always falsy (`false`)"}},
      {"optional local and a test", "---@type string?\nlocal s\nif s and s == \"a\" then end\n", kNone},
      {"true and a test", "local x = 1\nif true and x < 2 then end\n", kNone},
      {"test and not", "local t = {}\nif t.a ~= nil and not t.b then end\n", kNone},
      {"field read and a test", "local t = { a = false }\nif t.a and t.b == 1 then end\n", kNone},
      {"a test alone", "local x = 1\nif x ~= 2 then end\n", kNone},
  });
}

TEST(RedundantCondition, LoopExemptions) {
  expect_condition_cases({
      {"set in an earlier loop",
       "local found = false\nfor i = 1, 3 do\n  if i == 2 then found = true end\nend\nif found then end\n", kNone},
      {"set in the enclosing loop",
       "local found = false\nfor i = 1, 3 do\n  found = true\n  if found then end\nend\n", kNone},
  });
}

TEST(ExpandEnumTypes, StringEnumsReadAsStringNumberEnumsAsNumber) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture(
      "---@enum Color\nlocal Color = { Red = \"red\" }\n---@enum Size\nlocal Size = { Small = 1 }\n"
      "---@enum (key) Slot\nlocal Slot = { Head = 1, Feet = 2 }\n");
  std::optional<analysis::TableIndex> color;
  std::optional<analysis::TableIndex> size;
  std::optional<analysis::TableIndex> slot;
  for (std::size_t i = 0; i < fixture.file.tables.size(); ++i) {
    if (fixture.file.tables[i].name == "Color") color = analysis::TableIndex(i);
    if (fixture.file.tables[i].name == "Size") size = analysis::TableIndex(i);
    if (fixture.file.tables[i].name == "Slot") slot = analysis::TableIndex(i);
  }
  ASSERT_TRUE(color && size && slot);
  using core::ValueType;
  // A key enum has number values, but its members are the key names.
  EXPECT_EQ(expand_enum_types(fixture.file, ValueType::table(slot)), ValueType::string());
  EXPECT_EQ(expand_enum_types(fixture.file, ValueType::table(color)), ValueType::string());
  EXPECT_EQ(expand_enum_types(fixture.file, ValueType::table(size)), ValueType::number());
  EXPECT_EQ(expand_enum_types(fixture.file, ValueType::union_of({ValueType::table(color), ValueType::nil()})),
            ValueType::union_of({ValueType::string(), ValueType::nil()}));
}

TEST(ValuesNeverEqual, ByKindAndLiteral) {
  using core::ValueType;
  const struct {
    const char* what;
    ValueType p;
    ValueType q;
    bool never;
  } cases[] = {
      {"different booleans", ValueType::boolean_literal(true), ValueType::boolean_literal(false), true},
      {"plain boolean", ValueType::boolean(), ValueType::boolean_literal(false), false},
      {"number and literal", ValueType::number(), ValueType::number_literal("1"), false},
      {"equal numbers written apart", ValueType::number_literal("0x10"), ValueType::number_literal("16"), false},
      {"strings", ValueType::string_literal("a"), ValueType::string_literal("b"), true},
      {"string without value", ValueType::string(), ValueType::string_literal("b"), false},
      {"string and number", ValueType::string(), ValueType::number(), true},
      {"union members all differ", ValueType::union_of({ValueType::string(), ValueType::nil()}), ValueType::number(),
       true},
      {"union member may match", ValueType::union_of({ValueType::string(), ValueType::number()}), ValueType::number(),
       false},
      {"case-insensitive literal", ValueType::case_insensitive(ValueType::string_literal("Red")),
       ValueType::string_literal("RED"), false},
      {"any", ValueType::any(), ValueType::number(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(values_never_equal(c.p, c.q), c.never) << c.what;
}

TEST(RedundantCondition, ManyConditionsOverOneReassignedLocal) {
  std::string source = "local x = 1\n";
  for (int i = 0; i < 1000; ++i) source += "x = " + std::to_string(i) + "\nif x then end\n";
  EXPECT_EQ(condition_lines(source).size(), 1000U);
}

}  // namespace
}  // namespace orvane::engine::diagnostics

// Type fixes: the `@as` cast, `or` fallbacks for possibly-nil operands, filling missing fields.
#include <gtest/gtest.h>

#include "action_fixture.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

// `size` may be nil, so it never counts as missing. A constructor with only `name` therefore lacks
// `flag` and `count`.
const std::string kOpts =
    "---@class Opts\n---@field name string\n---@field flag boolean\n---@field size number|nil\n---@field count number\n";

TEST(TypeFixes, EachRuleDiagnosticGetsItsFix) {
  const std::string takes = "---@param s string\nlocal function takes(s) return s end\n";
  const std::string arr = "---@param a number[]\nlocal function arr(a) return a end\n";
  const std::string add = "---@param v number|nil\n---@param w string|nil\nlocal function add(v, w) return ";
  // `number[]` inside a plain `--[[ ]]` comment would end it one bracket early, hence the `[=[`
  // form. The fallbacks need parentheses because `or` binds looser than `+` and `..`, and the
  // operator picks the value: 0 for arithmetic, an empty string for joining. One missing field is
  // named in the title, two are not. They are filled as `count` then `flag`, although the class
  // declares `flag` first. In the last case the new field is indented by the closing brace's two
  // spaces plus four, so six, not by its neighbour's four.
  const FixCase cases[] = {
      {"parameter cast", takes + "print(takes(5))\n", "type-mismatch", {"Cast to `string`"},
       takes + "print(takes(5 --[[@as string]]))\n"},
      {"a bracket in the type takes a long bracket", arr + "print(arr(\"x\"))\n", "type-mismatch",
       {"Cast to `number[]`"}, arr + "print(arr(\"x\" --[=[@as number[]]=]))\n"},
      {"return cast", "---@return number\nlocal function r() return \"s\" end\nprint(r())\n", "return-mismatch",
       {"Cast to `number`"}, "---@return number\nlocal function r() return \"s\" --[[@as number]] end\nprint(r())\n"},
      {"number fallback", add + "v + 1 end\nprint(add(1, 'a'))\n", "invalid-op",
       {"Provide fallback `or 0` for possibly-nil value"}, add + "(v or 0) + 1 end\nprint(add(1, 'a'))\n"},
      {"both operands", add + "w .. w end\nprint(add(1, 'a'))\n", "invalid-op",
       {"Provide fallbacks for possibly-nil values"}, add + "(w or \"\") .. (w or \"\") end\nprint(add(1, 'a'))\n"},
      {"one-line constructor", kOpts + "---@type Opts\nlocal o = { name = \"a\" }\nprint(o)\n", "missing-fields",
       {"Fill all missing fields"},
       kOpts + "---@type Opts\nlocal o = { name = \"a\" ,\n    count = 0,\n    flag = false,\n}\nprint(o)\n"},
      {"brace alone on its line", kOpts + "do\n  ---@type Opts\n  local o = {\n    name = \"a\", count = 1\n  }\n  print(o)\nend\n",
       "missing-fields", {"Fill missing field `flag`"},
       kOpts + "do\n  ---@type Opts\n  local o = {\n    name = \"a\", count = 1,\n      flag = false,\n  }\n  print(o)\nend\n"},
  };
  for (const auto& c : cases) expect_fix(c);
}

TEST(TypeFixes, CastMessagesOfOtherShapesGetNothing) {
  const auto f = analyse_for_actions("local v = 1\nprint(v)\n");
  // The first `1` in the text is the value assigned to `v`.
  const Range at = f.range_of("1");
  struct Case {
    std::string code, message;
    std::vector<std::string> titles;
    std::string fixed;
  };
  // The target type is read from the message, either from `(expected '...')` at its end or from
  // the backquoted name after `expected`. A missing-field tail, no type at all or an empty type
  // gives no cast.
  const Case cases[] = {
      {"assign-type-mismatch", "cannot assign 'string' to 'v' (expected 'number')", {"Cast to `number`"},
       "local v = 1 --[[@as number]]\nprint(v)\n"},
      {"assign-type-mismatch", "cannot assign '{}' to 'v' (expected 'Opts'); missing field: flag", {}, ""},
      {"field-type-mismatch", "expected `integer` for field 'n', got `string`", {"Cast to `integer`"},
       "local v = 1 --[[@as integer]]\nprint(v)\n"},
      {"type-mismatch", "argument type mismatch", {}, ""},
      {"type-mismatch", "expected `` for parameter 'a', got `x`", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The cast needs only the message and the range, so it has to work without an analysis.
    const Json actions = f.actions(hand_diagnostic(c.code, c.message, at), {}, nullptr, /*with_analysis=*/false);
    EXPECT_EQ(fix_titles(actions), c.titles);
    if (!c.titles.empty()) EXPECT_EQ(apply_action(f.text, actions[0]), c.fixed);
  }
}

TEST(TypeFixes, StaleConstructorRangesAndUnknownClassesGetNothing) {
  const auto f = analyse_for_actions(kOpts + "---@type Opts\nlocal o = { name = \"a\" }\nprint(o)\n");
  const Json d = f.first("missing-fields");
  // Both are full copies, so changing them leaves `d` as the rule reported it.
  Json shifted = d, other_class = d;
  // One character further, the range no longer starts at the constructor's brace, so nothing may
  // be filled in.
  shifted["range"]["start"]["character"] = d["range"]["start"]["character"].get<int>() + 1;
  // No class `Elsewhere` is declared in the text, so its fields can't be looked up even though the
  // range still fits.
  other_class["message"] = "missing required field 'flag' in class 'Elsewhere'";
  for (const Json& stale : {shifted, other_class}) {
    EXPECT_EQ(fix_titles(f.actions(stale)), std::vector<std::string>{}) << stale.dump();
  }
}

TEST(TypeFixes, PlaceholderValuesFollowTheDeclaredType) {
  using core::ValueType;
  // A literal gives the default of its kind, so `true` becomes `false`. A union skips nil and uses
  // what is left: nil or number gives 0, and nil alone stays nil. Secret types and aliases are
  // looked through to the type inside, and a type variable has no value to offer.
  const ValueType types[] = {ValueType::boolean_literal(true),
                             ValueType::string_literal("x"),
                             ValueType::union_unchecked({ValueType::nil(), ValueType::number()}),
                             ValueType::union_unchecked({ValueType::nil()}),
                             ValueType::secret(ValueType::function()),
                             ValueType::opaque_alias("Id", ValueType::table()),
                             ValueType::type_variable("T")};
  // Matched to `types` by index, so a new type needs its text at the same place here.
  const std::string expected[] = {"false", "\"\"", "0", "nil", "function() end", "{}", "nil"};
  for (std::size_t i = 0; i < std::size(types); ++i) EXPECT_EQ(default_value_text(&types[i]), expected[i]) << i;
  // A null pointer stands for no known type and is accepted.
  EXPECT_EQ(default_value_text(nullptr), "nil");
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing

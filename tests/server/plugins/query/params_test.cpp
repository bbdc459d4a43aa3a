// Parameter descriptions and the comparisons each parameter is tested with.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/plugins/query/params.hpp"
#include "server/plugins/query/query_file.hpp"

namespace orvane::server::plugins::query::testing {
namespace {

// Runs Lua snippets through QueryFile and asks describe_param and param_comparisons about their
// parameters by way of the snapshot. Functions and parameters are named by ids from the analysis,
// so an id is looked up before the question is asked. Comparisons pass through a helper that turns
// them into text. One test edits the function record before its first query, and the snapshot
// reads the edited record.
TEST(PluginParams, DescriptionsFollowTheAnnotations) {
  QueryFile f(
      "local t = {}\n"
      "---@param self string?\n"
      "---@param a number\n"
      "---@param b? string\n"
      "---@param d string|nil\n"
      "function t:m(a, b, c, d) end\n");
  // The spellings of an optional type differ in what they leave: `b? string` keeps "string" and
  // sets nilable, while `string|nil` comes back as "string?".
  struct Row {
    std::uint64_t position;
    const char* name;
    std::optional<std::string> type_name;
    bool nilable;
  };
  // `self` has no type name but its nilable follows the annotation; `c` is not annotated.
  const Row rows[] = {
      {0, "self", {}, true}, {1, "a", "number", false}, {2, "b", "string", true},
      {3, "c", {}, false},   {4, "d", "string?", true},
  };
  const std::uint64_t fn = f.function_literal();
  for (const Row& r : rows) {
    const auto param = describe_param(f.snapshot(), fn, r.position);
    ASSERT_TRUE(param) << r.name;
    EXPECT_EQ(param->name, r.name);
    EXPECT_EQ(param->position, r.position);
    EXPECT_EQ(param->symbol, f.symbol(r.name));
    EXPECT_EQ(param->type_name, r.type_name) << r.name;
    EXPECT_EQ(param->nilable, r.nilable) << r.name;
  }
  // The implicit `self` takes position 0, so the four written parameters end at 4 and 5 is the
  // first position past them.
  EXPECT_FALSE(describe_param(f.snapshot(), fn, 5));
  EXPECT_FALSE(describe_param(f.snapshot(), ~std::uint64_t{0}, 0));
}

TEST(PluginParams, ShortAnnotationListsReadAsUnannotated) {
  QueryFile f("local function g(a, b, c) end");
  model::Function& function = f.edit_file().functions[f.function_literal()];
  // One annotation and two flags remain for three parameters: `b` at position 1 has a flag but no
  // type, and `c` at 2 is past both lists.
  function.param_annotations.resize(1);
  function.param_optional = model::FlagList();
  function.param_optional.push_back(false);
  function.param_optional.push_back(true);
  const auto b = describe_param(f.snapshot(), f.function_literal(), 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->type_name, std::nullopt);
  EXPECT_TRUE(b->nilable);
  const auto c = describe_param(f.snapshot(), f.function_literal(), 2);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->nilable);
}

std::vector<std::string> comparisons(const QueryFile& f, std::string_view param) {
  std::vector<std::string> out;
  for (const ParamComparison& c : param_comparisons(f.snapshot(), f.symbol(param))) {
    // "-" marks a comparison with no literal, which keeps it apart from a nil literal, printed as
    // "nil".
    std::string literal = "-";
    if (c.literal) {
      switch (c.literal->kind) {
        case LiteralValue::Kind::String: literal = "s:" + c.literal->text; break;
        // The cast drops a fraction, so 10 prints as n:10 but 2.5 would print as n:2.
        case LiteralValue::Kind::Number: literal = "n:" + std::to_string(static_cast<int>(c.literal->number)); break;
        case LiteralValue::Kind::Boolean: literal = c.literal->boolean ? "true" : "false"; break;
        case LiteralValue::Kind::Nil: literal = "nil"; break;
      }
    }
    out.push_back(f.text_of(c.range) + " => " + literal);
  }
  return out;
}

TEST(PluginParams, Comparisons) {
  QueryFile f(
      "local function h(v, a, b)\n"
      "  if v == 10 then end\n"
      "  if v == 0x10 then end\n"
      "  if v ~= \"x\" then end\n"
      "  if nil == v then end\n"
      "  if v == -1 then end\n"
      "  if v ~= other(v) then end\n"
      "  if v < 3 then end\n"
      "  if v == v then end\n"
      "  if a == b then end\n"
      "end\n");
  // Equality tests are listed with the parameter on either side, `v < 3` is left out, and `v == v`
  // counts once. A hexadecimal number, a negated one and a call are listed without a literal.
  EXPECT_EQ(comparisons(f, "v"),
            (std::vector<std::string>{"v == 10 => n:10", "v == 0x10 => -", "v ~= \"x\" => s:x", "nil == v => nil",
                                      "v == -1 => -", "v ~= other(v) => -", "v == v => -"}));
  EXPECT_EQ(comparisons(f, "a"), (std::vector<std::string>{"a == b => -"}));
  EXPECT_EQ(comparisons(f, "b"), (std::vector<std::string>{"a == b => -"}));
  EXPECT_TRUE(param_comparisons(f.snapshot(), ~std::uint64_t{0}).empty());
}

}  // namespace
}  // namespace orvane::server::plugins::query::testing

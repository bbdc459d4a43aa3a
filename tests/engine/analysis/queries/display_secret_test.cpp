// The no-secret test ahead of the display walk: never sure of an expression whose shown type
// holds a secret, and sure without walking of the common operands that hold none.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::queries {
namespace {

// The test below parses this Lua source and finds each comparison of the return line by its exact
// text, so a change to one of them needs the same change in the expected map. The operands cover
// inherited and own class fields, constructor fields, a field assigned again later, a map, a shape
// and optional parameters.
constexpr const char* SECRET_SOURCE = R"(---@class SecretBase
---@field sv secret<number>
---@field pv number
local SecretBase = {}
---@class SecretKid : SecretBase
---@field own string?
local SecretKid = {}
---@return secret<number>
local function hidden() return 1 end
---@param k SecretKid
---@param p secret<number>?
---@param q number?
local function f(k, p, q)
  local t = { a = p, b = q, c = 1, d = hidden() }
  local o = { v = 1 }
  o.v = hidden()
  ---@type table<string, secret<number>>
  local map = {}
  ---@type { z: secret<string> }
  local shape = { z = "" }
  return k.sv == 1, k.pv == 1, k.own == "x", t.a == 1, t.b == 1, t.c == 1, t.d == 1, o.v == 1,
    map.x == 1, shape.z == "a", q and q == 1, p and p == 1, k.none == 1
end
print(f, SecretBase, SecretKid)
)";

TEST(DisplaySurelyNotSecret, SureOnlyOfOperandsWithoutSecrets) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(SECRET_SOURCE));
  const FileAnalysis file = pipeline::analyze_file(tree, testing::TestStoreBuilder().build(), ir::AnalysisOptions{});
  // The expectations below are for a file without secret regions, so the test stops here if the
  // analysis reports one.
  ASSERT_TRUE(file.narrowing.secret_ranges.empty());

  // Never sure of an expression that shows a secret.
  for (std::uint64_t i = 0; i < file.exprs.size(); ++i) {
    const ExprId e(i);
    // Being unsure is allowed for any expression, so it is skipped. Only a sure answer beside a
    // shown secret breaks the rule.
    if (!display_surely_not_secret(file, e)) continue;
    const std::optional<core::ValueType> shown = expr_display_type(file, e);
    EXPECT_FALSE(shown && shown->contains_secret()) << "expression " << i << ": " << core::to_debug_string(*shown);
  }

  // Each comparison's left side, by the comparison's text.
  const std::string_view source = tree->source();
  std::map<std::string, bool> sure;
  for (const BinaryOpSite& site : file.binary_op_sites) {
    const auto* binary = file.expr(site.expr).as<Expr::Binary>();
    // The `and` sites drop out here, so `q and q == 1` adds just its inner `q == 1`.
    if (!binary || binary->op != OperatorCode::Equal) continue;
    sure[std::string(source.substr(site.start, site.end - site.start))] = display_surely_not_secret(file, binary->lhs);
  }
  // `o.v` starts as 1 and is later assigned `hidden()`, and that one secret assignment is enough
  // to make the answer unsure.
  const std::map<std::string, bool> expected = {
      {"k.sv == 1", false},  {"k.pv == 1", true},   {"k.own == \"x\"", true}, {"t.a == 1", false},
      {"t.b == 1", true},    {"t.c == 1", true},    {"t.d == 1", false},      {"o.v == 1", false},
      {"map.x == 1", false}, {"shape.z == \"a\"", false}, {"q == 1", true},   {"p == 1", false},
      {"k.none == 1", true},
  };
  // Comparing whole maps also catches a comparison that was not collected or one that was not
  // expected.
  EXPECT_EQ(sure, expected);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

// The secret-value rule over small annotated files: each finding's code, range and
// exact message, the flavor gate, merging of repeated uses, and guard paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/secret_values.hpp"

namespace orvane::engine::diagnostics {
namespace {

using analysis::AnalysisData;
using analysis::ExprId;

using Analysed = testing::AnalysedFixture;

// The flavor set is the file's configured set, as the secret gate reads it.
Analysed analyse(const std::string& source, core::FlavorSet flavors = core::FlavorSet()) {
  // Most tests leave the flavors at the default-constructed set and still expect findings; the
  // flavor gate's own test passes explicit sets.
  testing::HarnessOptions options;
  options.analysis.file_flavors = flavors;
  return testing::analyse_fixture(source, options);
}

// Runs the rule directly on the analysed file, without the runner, so the result holds this rule's
// findings and no other rule's.
std::vector<Diagnostic> diagnostics_of(const Analysed& a) {
  std::vector<Diagnostic> out;
  SecretValues().check_file(a.file, *a.tree, out);
  return out;
}

// A function whose parameters are secret values of the given types.
std::string with_secret_params(const std::string& params, const std::string& body) {
  // `params` is a list such as `hp:number,other:number`, written without spaces. It yields one
  // `@param` line per item, `secret<number>` for both here, then `local function f(hp, other)`. A
  // type may not contain a comma, since the item would be split there, and the body must end in a
  // line break because `end` is appended straight after it.
  std::string text;
  std::string names;
  std::size_t start = 0;
  while (start < params.size()) {
    std::size_t comma = params.find(',', start);
    // The last item has no comma after it; taking the end of the text instead moves `start` past
    // the size, which ends the loop.
    if (comma == std::string::npos) comma = params.size();
    const std::string item = params.substr(start, comma - start);
    const std::size_t colon = item.find(':');
    const std::string name = item.substr(0, colon);
    text += "---@param " + name + " secret<" + item.substr(colon + 1) + ">\n";
    names += (names.empty() ? "" : ", ") + name;
    start = comma + 1;
  }
  return text + "local function f(" + names + ")\n" + body + "end\n";
}

// `range_text` has to occur in `body`, and its first occurrence there must be the reported one,
// since the expected range is found by searching.
struct MessageCase {
  std::string name;
  std::string params;
  std::string body;
  std::string code;
  // The reported text, and the message.
  std::string range_text;
  std::string message;
};

TEST(SecretValues, EachUseHasItsCodeRangeAndMessage) {
  // Each body holds exactly one reportable use. In `(hp + 1) * 2` the multiplication has a
  // secret-derived operand too, yet only the inner sum is expected.
  const std::vector<MessageCase> cases = {
      {"comparison", "hp:number", "  if hp > 0 then end\n", "secret-comparison", "hp > 0",
       "value from `hp` may be secret; comparing it errors in addon code; guard with `canaccessvalue`"},
      {"equality with a number", "hp:number", "  local x = hp == 5\n", "secret-comparison", "hp == 5",
       "value from `hp` may be secret; comparing it errors in addon code; guard with `canaccessvalue`"},
      {"inner arithmetic only", "hp:number", "  local y = (hp + 1) * 2\n", "secret-arithmetic", "hp + 1",
       "value from `hp` may be secret; arithmetic on it errors in addon code; guard with `canaccessvalue` or pass "
       "it to a widget"},
      {"negation", "hp:number", "  local z = -hp\n", "secret-arithmetic", "-hp",
       "value from `hp` may be secret; negating it errors in addon code; guard with `canaccessvalue` or pass it to "
       "a widget"},
      {"loop bound", "count:number", "  for i = 1, count do end\n", "secret-comparison", "count",
       "value from `count` may be secret; using it as a `for` loop bound errors in addon code; guard with "
       "`canaccessvalue`"},
      {"length", "name:string", "  local n = #name\n", "secret-access", "#name",
       "value from `name` may be secret; taking its length errors in addon code; guard with `canaccessvalue`"},
      {"table key", "key:string", "  local t = {}\n  local v = t[key]\n", "secret-table-key", "key",
       "value from `key` may be secret; using it as a table key errors in addon code; guard with `canaccessvalue`"},
      {"tested boolean", "flag:boolean", "  if flag then end\n", "secret-condition", "flag",
       "boolean from `flag` may be secret; testing it errors in addon code; guard with `canaccessvalue` or use a "
       "`...FromBoolean` API"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysed a = analyse(with_secret_params(c.params, c.body));
    const std::vector<Diagnostic> found = diagnostics_of(a);
    // Stops the case here if nothing was found, as the checks below read `found[0]`.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].code, c.code);
    EXPECT_EQ(found[0].message, c.message);
    EXPECT_EQ(found[0].severity, SEVERITY_WARNING);
    // The search starts at the body because parameter names also stand in the header. For the loop
    // bound, a search from the beginning would hit `count` in its `@param` line at offset 10
    // instead of the bound.
    const std::size_t body_at = a.source.find(c.body);
    const std::size_t at = a.source.find(c.range_text, body_at);
    EXPECT_EQ(found[0].start, at);
    // The end is exclusive: `hp > 0` is six characters, so it ends at its start plus six.
    EXPECT_EQ(found[0].end, at + c.range_text.size());
  }
}

TEST(SecretValues, TheTestedValueOfAChainIsItsLastOperand) {
  // The tested value of `a and b` is b: reported from b's first token.
  const Analysed chain = analyse(
      "---@param a boolean\n---@param b secret<boolean>\nlocal function f(a, b)\n  if a and   b then end\nend\n");
  const std::vector<Diagnostic> tested = diagnostics_of(chain);
  ASSERT_EQ(tested.size(), 1u);
  EXPECT_EQ(tested[0].code, "secret-condition");
  // The three spaces before `b` in the source make a range that began right after `and` fail here.
  // Searching for `b then` skips the earlier `b` in the annotation and the parameter list.
  EXPECT_EQ(tested[0].start, chain.at("b then"));
  EXPECT_EQ(tested[0].end, chain.at("b then") + 1);
}

// Comparing with `nil` is exempt for both `==` and `~=`, and copying or returning a secret value
// is not a reported use.
TEST(SecretValues, UsesThatAreSafeOrNotSecretGiveNothing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hp:number", "  local a = hp == nil\n  local b = hp ~= nil\n"},
      {"hp:number", "  local c = hp\n  return c\n"},
      // A secret number in a condition is tested for truth, not compared: no finding.
      {"hp:number", "  if hp then end\n"},
  };
  for (const auto& [params, body] : cases) {
    SCOPED_TRACE(body);
    EXPECT_TRUE(diagnostics_of(analyse(with_secret_params(params, body))).empty());
  }
}

// Inside the runner's pass operand types are read in place where the display would only
// read them (constants, references, call returns): the findings stay those of the rule alone.
TEST(SecretValues, TheRunnersPassFindsWhatTheRuleAloneFinds) {
  // `finds` says whether the case must report something at all. Without it, two empty results
  // would agree and the case would prove nothing.
  struct PassCase {
    std::string params;
    std::string body;
    bool finds;
  };
  const std::vector<PassCase> cases = {
      {"hp:number", "  if hp > 0 then end\n", true},
      {"hp:number", "  local a = 0 < hp\n", true},
      {"hp:number", "  local b = hp == nil\n", false},
      {"hp:number", "  local e = -hp\n", true},
      {"hp:number", "  local r = 1 + 2\n  local s = hp * 2\n", true},
      // A call's value and a field read are shown by the display, beside an operand read in place.
      {"hp:number", "  local function g() end\n  local c = g() + hp\n", true},
      {"hp:number", "  local t = { x = 1 }\n  local d = t.x + hp\n", true},
      // An untyped left side shows nothing: no finding.
      {"hp:number", "  local t = {}\n  local d = t.x + hp\n", false},
      // A later plain version is no longer secret.
      {"hp:number", "  hp = 1\n  local q = hp > 0\n", false},
      {"flag:boolean", "  local n = not flag\n", true},
      {"name:string", "  local k = #name\n", true},
      // Constant keys and bounds are read in place beside a secret one.
      {"key:string", "  local t = {}\n  local v, w = t[\"k\"], t[key]\n", true},
      {"count:number", "  for i = 1, 10 do end\n  for j = 1, count do end\n", true},
      {"hp:number", "  for i = 1, 10 do end\n", false},
  };
  // The same list limits the runner's output and the lines made from the rule alone, so findings
  // with other codes cannot make the two differ.
  const std::vector<std::string_view> secret_codes = {"secret-comparison", "secret-arithmetic", "secret-condition",
                                                      "secret-table-key",  "secret-argument",   "secret-access"};
  testing::HarnessOptions options;
  options.codes = secret_codes;
  for (const PassCase& c : cases) {
    const std::string source = with_secret_params(c.params, c.body);
    SCOPED_TRACE(source);
    const Analysed a = analyse(source);
    // The rule's own findings are turned into lines and serve as the expected value, so the
    // comparison covers order as well as content and no messages are repeated here.
    const std::vector<std::string> alone = testing::diagnostic_lines(a, diagnostics_of(a), secret_codes);
    EXPECT_EQ(testing::run_fixture(source, options), alone);
    EXPECT_EQ(!alone.empty(), c.finds);
  }
}

// Both calls use the same source, so the change from no finding to one comes from the flavor set
// alone.
TEST(SecretValues, ClassicOnlyFilesHaveNoFindings) {
  const std::string source = with_secret_params("hp:number", "  if hp > 0 then end\n");
  EXPECT_TRUE(diagnostics_of(analyse(source, core::FlavorSet::classic() | core::FlavorSet::classic_era())).empty());
  EXPECT_EQ(diagnostics_of(analyse(source, core::FlavorSet::retail())).size(), 1u);
}

// Three comparisons of `hp` give one finding at the first, and the count names only the others:
// three uses read as `2 more uses`.
TEST(SecretValues, RepeatedUsesInOneBlockMergeIntoTheFirst) {
  const Analysed three =
      analyse(with_secret_params("hp:number", "  local a = hp > 1\n  local b = hp > 2\n  local c = hp > 3\n"));
  const std::vector<Diagnostic> merged = diagnostics_of(three);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].start, three.at("hp > 1"));
  EXPECT_EQ(merged[0].message,
            "value from `hp` may be secret; comparing it errors in addon code; guard with `canaccessvalue` (and 2 "
            "more uses below)");

  // With two uses a single one is left over, and the wording turns singular.
  const Analysed two = analyse(with_secret_params("hp:number", "  local a = hp > 1\n  local b = hp > 2\n"));
  const std::vector<Diagnostic> one_more = diagnostics_of(two);
  ASSERT_EQ(one_more.size(), 1u);
  EXPECT_NE(one_more[0].message.find(" (and 1 more use below)"), std::string::npos);
}

// Merging needs both the same block and the same code: two comparisons in separate `do` blocks
// stay two findings, and so do a comparison and an addition side by side in one block.
TEST(SecretValues, DifferentBlocksAndDifferentCodesStayApart) {
  const Analysed blocks = analyse(
      with_secret_params("hp:number", "  do local a = hp > 1 end\n  do local b = hp > 2 end\n"));
  EXPECT_EQ(diagnostics_of(blocks).size(), 2u);
  const Analysed codes_apart = analyse(with_secret_params("hp:number", "  local a = hp > 1\n  local b = hp + 2\n"));
  const std::vector<Diagnostic> found = diagnostics_of(codes_apart);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].code, "secret-comparison");
  EXPECT_EQ(found[1].code, "secret-arithmetic");
}

// The two functions differ in their `@secret-args` value; both take `any`, so the parameter type
// cannot explain the difference. Only the call to the one marked `none` is reported.
TEST(SecretValues, ArgumentsToFunctionsThatRefuseSecrets) {
  const std::string source =
      "---@secret-args none\n---@param v any\nlocal function Show(v) end\n"
      "---@secret-args tainted\n---@param v any\nlocal function Keep(v) end\n" +
      with_secret_params("hp:number", "  Show(hp)\n  Keep(hp)\n");
  const Analysed a = analyse(source);
  const std::vector<Diagnostic> found = diagnostics_of(a);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].code, "secret-argument");
  EXPECT_EQ(found[0].message,
            "`Show` never accepts secret values, but this value from `hp` may be secret; guard with "
            "`canaccessvalue`");
  // The finding starts at the argument, not at the call. The text up to `Keep` singles out the
  // `hp` passed to `Show` from the one in the parameter list.
  EXPECT_EQ(found[0].start, a.source.rfind("hp)\n  Keep"));
}

TEST(SecretValues, GuardPathsOfARange) {
  const Analysed a = analyse(with_secret_params(
      "hp:number,other:number", "  local info = { health = { current = other } }\n  if hp > 0 and hp < 5 then end\n"));
  // The range runs from the `if` to the end of the file. `hp` is used twice in it but listed once,
  // and `other` is absent because it is read only before the range.
  const auto paths = secret_guard_paths(a.file, *a.tree, a.at("if hp"), static_cast<analysis::TextSize>(a.source.size()));
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(*paths, std::vector<std::string>{"hp"});
  // This range stops before the body and covers just the annotations and the function header. With
  // no secret use in it the answer is no value, not an empty list.
  EXPECT_FALSE(secret_guard_paths(a.file, *a.tree, 0, a.at("local info")).has_value());
}

}  // namespace
}  // namespace orvane::engine::diagnostics

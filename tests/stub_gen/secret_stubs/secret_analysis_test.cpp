// The secret-value rule records and the analysis of one documented function,
// method or event: predicate keys, secret returns, structure marks, unit exemptions
// and argument policies.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "stub_gen/secret_stubs/secret_analysis.hpp"
#include "stub_gen/secret_stubs/secret_value_rules.hpp"
#include "stub_gen/secret_stubs/secret_doc_builders.hpp"

namespace orvane::stub_gen {
namespace secret_analysis_t {

using namespace secret_test;

// A key has to match a flag's name whole and in the same case. Any other key, the empty one
// included, is ignored without an error and leaves the flags as they were.
TEST(SecretValueRules, SetSecretFlagTakesOnlyTheExactName) {
  ApiField f;
  set_secret_flag(f, "SecretValue");
  EXPECT_TRUE(f.SecretValue);
  EXPECT_FALSE(f.NeverSecret || f.ConditionalSecret || f.NeverSecretContents || f.ConditionalSecretContents);
  // The same field takes the near misses first and then the four other real names, so the last
  // check on SecretValue shows that neither group reached it.
  ApiField g;
  for (const char* key : {"secretvalue", "SecretValueX", "SecretValu", ""}) set_secret_flag(g, key);
  EXPECT_FALSE(g.NeverSecret || g.ConditionalSecret || g.SecretValue || g.NeverSecretContents ||
               g.ConditionalSecretContents);
  for (const char* key : {"NeverSecret", "ConditionalSecret", "NeverSecretContents", "ConditionalSecretContents"}) {
    set_secret_flag(g, key);
  }
  EXPECT_TRUE(g.NeverSecret && g.ConditionalSecret && g.NeverSecretContents && g.ConditionalSecretContents);
  EXPECT_FALSE(g.SecretValue);
}

// A rule may list returns and still be empty: entries marked false say nothing worth writing, so
// {a: false, b: false} is empty while {a: false, b: true} is not.
TEST(SecretValueRules, EmptinessLooksAtEveryMemberButNonSecretReturns) {
  FunctionSecretRule rule;
  EXPECT_TRUE(is_empty_rule(rule));
  rule.returns = {{"a", false}, {"b", false}};
  EXPECT_TRUE(is_empty_rule(rule));
  FunctionSecretRule policy;
  policy.args = core::SecretArgPolicy::NotAllowed;
  EXPECT_FALSE(is_empty_rule(policy));
  FunctionSecretRule secret_return;
  secret_return.returns = {{"a", false}, {"b", true}};
  EXPECT_FALSE(is_empty_rule(secret_return));
  FunctionSecretRule guard;
  // A default-made guard is enough to make the rule non-empty. What counts is that satisfies is
  // set, not what it holds.
  guard.satisfies = SecretGuardRule{};
  EXPECT_FALSE(is_empty_rule(guard));
  FunctionSecretRule aspect;
  aspect.aspects = {"Foo"};
  EXPECT_FALSE(is_empty_rule(aspect));
}

// The declared tables are asked before the form of the key. "Custom" lacks the usual form and
// counts only where it is declared, while "SecretWhenPrecondition" has the form and is still
// refused because it is listed among the other predicates. With no entry in either table,
// SecretWhen, SecretIn or SecretOn must be followed by an ASCII capital, so a bare prefix, a small
// letter, a digit or a non-ASCII byte fails.
TEST(SecretAnalysis, ClassifiesPredicateKeysByTableAndByForm) {
  PredicateTables none;
  PredicateTables declared;
  declared.secret_predicates["Custom"] = "Custom doc";
  // A declared predicate may have no doc. It then gives the same result as a key accepted by its
  // form alone.
  declared.secret_predicates["SecretWhenX"] = std::nullopt;
  declared.other_predicate_names = {"SecretWhenPrecondition"};
  const struct {
    const PredicateTables* tables;
    const char* key;
    // The two levels mean different things: an empty outer optional says the key is no secret
    // predicate, while a set outer one with an empty inner one says it is a predicate without a
    // doc text.
    std::optional<std::optional<std::string>> expected;
  } cases[] = {
      {&none, "SecretWhenInCombat", std::optional<std::string>{}},
      {&none, "SecretInActivePvPMatch", std::optional<std::string>{}},
      {&none, "SecretOnRestrictedMaps", std::optional<std::string>{}},
      {&none, "SecretWhen", std::nullopt},
      {&none, "SecretIn", std::nullopt},
      {&none, "SecretWhenlower", std::nullopt},
      {&none, "SecretWhen1", std::nullopt},
      {&none, "SecretWhen\xc3\x89t", std::nullopt},
      {&none, "SecretReturns", std::nullopt},
      {&none, "Custom", std::nullopt},
      {&declared, "Custom", std::optional<std::string>{"Custom doc"}},
      {&declared, "SecretWhenX", std::optional<std::string>{}},
      {&declared, "SecretWhenPrecondition", std::nullopt},
      {&declared, "SecretWhenOther", std::optional<std::string>{}},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_predicate_key(*c.tables, c.key), c.expected) << c.key;
}

// Any one of four grounds makes a field table-like: the type "table", a mixin, a type that names a
// known structure, or a type that names a known class.
TEST(SecretAnalysis, TableLikeFieldsAndPreconditionRefs) {
  const std::set<std::string, std::less<>> structures = {"FooInfo"};
  const NameSet classes = {"Frame"};
  ApiField with_mixin = field("m", "number");
  with_mixin.Mixin = "ColorMixin";
  EXPECT_TRUE(is_table_like_field(field("t", "table"), structures, classes));
  EXPECT_TRUE(is_table_like_field(with_mixin, structures, classes));
  EXPECT_TRUE(is_table_like_field(field("s", "FooInfo"), structures, classes));
  EXPECT_TRUE(is_table_like_field(field("c", "Frame"), structures, classes));
  // An inner type alone is not enough. The field's own type is "number", so it stays a plain value
  // although FooInfo is a known structure.
  EXPECT_FALSE(is_table_like_field(field("n", "number", {}, "FooInfo"), structures, classes));

  // Unlike secret predicates, preconditions are never recognised by the form of their name:
  // "RequiresX" gives nothing until the table has it, and the lookup is case-sensitive.
  PredicateTables tables;
  EXPECT_FALSE(precondition_ref_for_key(tables, "RequiresX"));
  // The table entry holds the failure first and the doc second, while the reference built from it
  // holds key, doc, failure. Keep the two orders apart when adding cases.
  tables.precondition_table["RequiresX"] = {core::SecretFailure::Error, "doc"};
  EXPECT_EQ(precondition_ref_for_key(tables, "RequiresX"),
            (SecretPreconditionRef{"RequiresX", "doc", core::SecretFailure::Error}));
  EXPECT_FALSE(precondition_ref_for_key(tables, "requiresx"));
}

// One analysis over a context with the structures FooInfo and BarInfo.
struct AnalysisRun {
  PredicateTables tables;
  std::set<std::string, std::less<>> structure_names = {"FooInfo", "BarInfo"};
  NameSet classes;
  // The analysis writes its structure marks into this map through the context. Nothing clears it
  // between calls, so a test that expects no marks has to start with a new run.
  std::map<std::string, SecretStructureMark, std::less<>> marks;

  // Methods pass false for may_return_secret, and events pass their own marker. A marker given
  // without the bool before it would convert to true and leave the default marker in place, so
  // events pass both.
  FunctionSecretRule analyze(const ApiSecretInfo& secret, const std::vector<ApiField>& arguments,
                             const std::vector<ApiField>& returns, bool may_return_secret = true,
                             const char* marker = "SecretReturns") {
    SecretAnalysisContext context{tables, structure_names, classes, marks};
    return analyze_function_secrets(secret, arguments, returns, marker, may_return_secret, context);
  }
};

// A plain return takes the secret mark itself. A table-like return stays false and hands the
// secret on to its structure, found through its own type or, for a "table", through the inner
// type: list is marked false and FooInfo gets the mark.
TEST(SecretAnalysis, SecretReturnsAndStructureMarks) {
  AnalysisRun run;
  FunctionSecretRule rule = run.analyze(keys({"SecretReturns"}), {},
                                        {field("n", "number"), field("list", "table", {}, "FooInfo")});
  EXPECT_EQ(rule.returns, (std::vector<SecretReturnMark>{{"n", true}, {"list", false}}));
  // The presence check comes before the lookups because operator[] would insert an empty mark for
  // a missing name.
  ASSERT_TRUE(run.marks.contains("FooInfo"));
  EXPECT_TRUE(run.marks["FooInfo"].unconditional);
  EXPECT_TRUE(run.marks["FooInfo"].predicates.empty());

  AnalysisRun conditional;
  // A predicate key makes the structure's mark conditional. The key given twice stays twice in
  // rule.when, but the mark of BarInfo holds it once.
  rule = conditional.analyze(keys({"SecretWhenInCombat", "SecretWhenInCombat"}), {}, {field("info", "BarInfo")});
  EXPECT_EQ(rule.when.size(), 2u);  // a repeated key is listed again
  EXPECT_EQ(rule.returns, (std::vector<SecretReturnMark>{{"info", false}}));
  ASSERT_TRUE(conditional.marks.contains("BarInfo"));
  EXPECT_FALSE(conditional.marks["BarInfo"].unconditional);
  EXPECT_EQ(conditional.marks["BarInfo"].predicates, (std::vector<SecretPredicateRef>{{"SecretWhenInCombat", {}}}));
}

TEST(SecretAnalysis, ReturnFlagsNeverSecretAndMethods) {
  AnalysisRun run;
  // No condition: only the returns' own flags count.
  FunctionSecretRule rule = run.analyze(keys({}), {},
                                        {field("a", "number"), field("b", "number", {"ConditionalSecret"}),
                                         field("c", "number", {"SecretValue"}), field("d", "FooInfo", {"SecretValue"})});
  // b is true although the function has no predicate, so a ConditionalSecret flag on the return is
  // enough by itself. d has SecretValue too but is a structure, so its entry stays false and
  // FooInfo takes the mark instead.
  EXPECT_EQ(rule.returns, (std::vector<SecretReturnMark>{{"a", false}, {"b", true}, {"c", true}, {"d", false}}));
  EXPECT_TRUE(run.marks["FooInfo"].unconditional);

  AnalysisRun never;
  // ReturnsNeverSecret outranks both SecretReturns and the return's own SecretValue flag. It does
  // not stop flags about contents, so BarInfo is still marked.
  rule = never.analyze(keys({"ReturnsNeverSecret", "SecretReturns"}), {},
                       {field("n", "number", {"SecretValue"}), field("s", "BarInfo", {"ConditionalSecretContents"})});
  EXPECT_EQ(rule.returns, (std::vector<SecretReturnMark>{{"n", false}, {"s", false}}));
  EXPECT_TRUE(never.marks.contains("BarInfo"));  // contents still secret

  AnalysisRun method;
  // With may_return_secret false, neither the function's keys nor the returns' flags mark a return
  // or a structure. The predicate is still listed in rule.when; SecretReturns is not a predicate,
  // which leaves one entry.
  rule = method.analyze(keys({"SecretReturns", "SecretWhenInCombat"}), {},
                        {field("n", "number", {"SecretValue"}), field("s", "BarInfo", {"ConditionalSecretContents"})},
                        false);
  EXPECT_EQ(rule.returns, (std::vector<SecretReturnMark>{{"n", false}, {"s", false}}));
  EXPECT_TRUE(method.marks.empty());
  EXPECT_EQ(rule.when.size(), 1u);

  AnalysisRun stopped;
  // Flags on a single return win over the function's SecretReturns: NeverSecret clears the value
  // n, and NeverSecretContents keeps BarInfo from being marked.
  rule = stopped.analyze(keys({"SecretReturns"}), {},
                         {field("n", "number", {"NeverSecret"}), field("s", "BarInfo", {"NeverSecretContents"})});
  EXPECT_EQ(rule.returns, (std::vector<SecretReturnMark>{{"n", false}, {"s", false}}));
  EXPECT_TRUE(stopped.marks.empty());
}

// Only the marker passed in makes the values secret. With "SecretPayloads" as the marker, a
// SecretReturns key has no effect and amount stays false.
TEST(SecretAnalysis, EventsUseThePayloadMarker) {
  AnalysisRun run;
  FunctionSecretRule rule = run.analyze(keys({"SecretPayloads"}), {}, {field("amount", "number")}, true,
                                        "SecretPayloads");
  EXPECT_EQ(rule.returns, (std::vector<SecretReturnMark>{{"amount", true}}));
  rule = run.analyze(keys({"SecretReturns"}), {}, {field("amount", "number")}, true, "SecretPayloads");
  EXPECT_EQ(rule.returns, (std::vector<SecretReturnMark>{{"amount", false}}));
}

// The exemption names the unit argument, its position counted from zero, and the tokens for which
// every condition lifts. The identity predicate alone allows player and pet; adding the
// loss-of-control predicate leaves the common part, player. One predicate without an exemption,
// such as SecretWhenInCombat, drops it altogether, and so does an unconditional secret from
// SecretReturns or from a return's SecretValue flag.
TEST(SecretAnalysis, UnitTokenExemptionNarrowsAcrossPredicates) {
  // "unit" is second in the list, hence position 1 in the expected values. The later
  // UnitTokenVariant argument is not the one picked.
  const std::vector<ApiField> arguments = {field("index", "number"), field("unit", "UnitToken"),
                                           field("other", "UnitTokenVariant")};
  const struct {
    std::vector<const char*> keys;
    std::vector<ApiField> returns;
    std::optional<UnitTokenExemption> expected;
  } cases[] = {
      {{"SecretWhenUnitIdentityRestricted", "SecretWhenLossOfControlInfoRestricted"},
       {field("name", "string")},
       UnitTokenExemption{"unit", 1, {"player"}}},
      {{"SecretWhenUnitIdentityRestricted"}, {field("name", "string")}, UnitTokenExemption{"unit", 1, {"player", "pet"}}},
      {{"SecretWhenUnitIdentityRestricted", "SecretWhenInCombat"}, {field("name", "string")}, std::nullopt},
      {{"SecretWhenUnitIdentityRestricted", "SecretReturns"}, {field("name", "string")}, std::nullopt},
      {{"SecretWhenUnitIdentityRestricted"}, {field("name", "string", {"SecretValue"})}, std::nullopt},
      {{"SecretReturns"}, {field("name", "string")}, std::nullopt},
  };
  for (const auto& c : cases) {
    AnalysisRun run;
    ApiSecretInfo info;
    // keys() takes an initializer list, which cannot be made from a vector at run time, so the
    // flags are added one by one.
    for (const char* key : c.keys) info.flags.emplace_back(key);
    EXPECT_EQ(run.analyze(info, arguments, c.returns).unless, c.expected) << c.keys.front();
  }
  AnalysisRun no_unit;
  // Without a unit argument there is nothing to tie exempt tokens to, so unless stays empty.
  EXPECT_FALSE(no_unit.analyze(keys({"SecretWhenUnitIdentityRestricted"}), {field("index", "number")}, {}).unless);
}

// Policy names are matched exactly, so "allowedwhentainted" gives no policy, the same as a missing
// value. A ConstSecretAccessor key overrides the documented NotAllowed with AllowedWhenTainted.
TEST(SecretAnalysis, ArgumentPolicyAspectsAndPreconditions) {
  const struct {
    ApiSecretInfo secret;
    std::optional<core::SecretArgPolicy> expected;
  } cases[] = {
      {keys({}, "NotAllowed"), core::SecretArgPolicy::NotAllowed},
      {keys({}, "AllowedWhenUntainted"), core::SecretArgPolicy::AllowedWhenUntainted},
      {keys({}, "AllowedWhenTainted"), core::SecretArgPolicy::AllowedWhenTainted},
      {keys({}, "allowedwhentainted"), std::nullopt},
      {keys({}), std::nullopt},
      {keys({"ConstSecretAccessor"}, "NotAllowed"), core::SecretArgPolicy::AllowedWhenTainted},
  };
  for (const auto& c : cases) {
    AnalysisRun run;
    EXPECT_EQ(run.analyze(c.secret, {}, {}).args, c.expected) << c.secret.SecretArguments.value_or("-");
  }
  AnalysisRun run;
  ApiSecretInfo adds = keys({"RequiresX", "Other"}, "NotAllowed");
  adds.adds_aspects = true;
  adds.aspects = {"Foo", "Bar"};
  // An entry with neither failure nor doc still makes the key a precondition. "Other" is in no
  // table and gives none, so one reference is expected.
  run.tables.precondition_table["RequiresX"] = {std::nullopt, std::nullopt};
  const FunctionSecretRule rule = run.analyze(adds, {}, {});
  // The documented NotAllowed gives way here as well, for a function that adds aspects.
  EXPECT_EQ(rule.args, core::SecretArgPolicy::AllowedWhenTainted);
  EXPECT_EQ(rule.aspects, (std::vector<std::string>{"Foo", "Bar"}));
  EXPECT_EQ(rule.preconditions, (std::vector<SecretPreconditionRef>{{"RequiresX", std::nullopt, std::nullopt}}));
  EXPECT_FALSE(rule.clears || rule.restriction_guard || rule.satisfies);
}

}  // namespace secret_analysis_t
}  // namespace orvane::stub_gen

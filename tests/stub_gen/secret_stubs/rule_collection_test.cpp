// The guard rows checked against the documentation, and the whole collection of the
// secret-value rules: overrides, methods, events, Lua library policies and the
// propagation through structures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/secret_stubs/rule_collection.hpp"
#include "stub_gen/secret_stubs/secret_guards.hpp"
#include "stub_gen/secret_stubs/secret_doc_builders.hpp"

namespace orvane::stub_gen {
namespace secret_collection_t {

using namespace secret_test;

// Builds small pieces of API documentation by hand and checks the secret-value rules made from
// them. The guard tests match single table rows against documented functions, and the collection
// tests run the whole path from documentation to functions, events and structures. Skipped rows
// and ignored overrides are reported only through the log, so the tests capture standard error as
// well. A CapturedLog starts capturing when it is made, and take() must end that before another
// one starts.
struct CapturedLog {
  CapturedLog() { testing::internal::CaptureStderr(); }
  std::string take() { return testing::internal::GetCapturedStderr(); }
};

// Returns the first row for the function as a pointer into the table it was given, or null when
// there is none.
const SecretGuardRow* guard_row(std::span<const SecretGuardRow> rows, std::string_view function) {
  for (const SecretGuardRow& row : rows) {
    if (row.function == function) return &row;
  }
  return nullptr;
}

TEST(SecretGuards, TablesHoldTheirRows) {
  // The sizes are fixed on purpose: adding or removing a guard row means changing the number here
  // too.
  EXPECT_EQ(predicate_guard_table().size(), 26u);
  EXPECT_EQ(restriction_guard_table().size(), 4u);
  EXPECT_EQ(precondition_guard_table().size(), 1u);
  const SecretGuardRow* threat = guard_row(predicate_guard_table(), "C_Secrets.ShouldUnitThreatValuesBeSecret");
  ASSERT_NE(threat, nullptr);
  ASSERT_EQ(threat->bindings.size(), 2u);
  // A binding pairs the documented parameter with the argument names that it covers, and mobUnit
  // covers two.
  EXPECT_EQ(threat->bindings[1].first, "mobUnit");
  EXPECT_EQ(threat->bindings[1].second, (std::vector<std::string_view>{"mobGUID", "mobUnit"}));
}

TEST(SecretGuards, RowsAreCheckedAgainstTheDocumentation) {
  PredicateTables tables;
  // The precondition row is accepted only because its name is registered here; the empty table
  // further down shows the refusal.
  tables.precondition_table["RequiresComparableUnitTokens"] = {core::SecretFailure::ReturnNothing, std::nullopt};
  // The parameter lists are chosen against the rows. ShouldUnitAuraSlotBeSecret lacks unit,
  // IsAddOnRestrictionActive has another parameter ahead of type, and GetAddOnRestrictionState has
  // none at all.
  const std::vector<ApiFunction> functions = {
      function("C_Secrets", "HasSecretRestrictions", {}),
      function("C_Secrets", "ShouldUnitAuraIndexBeSecret", {}, {field("unit", "UnitToken"), field("index", "number")}),
      function("C_Secrets", "ShouldUnitAuraSlotBeSecret", {}, {field("slot", "number")}),
      function("C_RestrictedActions", "IsAddOnRestrictionActive", {},
               {field("other", "number"), field("type", "Enum.AddOnRestrictionType")}),
      function("C_RestrictedActions", "GetAddOnRestrictionState", {}, {}),
      function("C_RestrictedActions", "InCombatLockdown", {}),
      function("C_Secrets", "CanCompareUnitTokens", {}, {field("unit1", "UnitToken"), field("unit2", "UnitToken")}),
  };
  // Looks a row up by its function name and builds its rule. The name must exist in the table,
  // since the row is dereferenced right after the check.
  const auto build = [&](std::span<const SecretGuardRow> rows, std::string_view name, GuardTableKind kind) {
    const SecretGuardRow* row = guard_row(rows, name);
    EXPECT_NE(row, nullptr) << name;
    // Restriction rows are looked up in the documentation under documented_as. That is how the row
    // named InCombatLockdown finds C_RestrictedActions.InCombatLockdown.
    const std::string_view checked = kind == GuardTableKind::Restriction ? row->documented_as : row->function;
    return build_guard_rule(functions, tables, *row, checked, kind);
  };

  CapturedLog log;
  EXPECT_EQ(build(predicate_guard_table(), "C_Secrets.HasSecretRestrictions", GuardTableKind::Predicate),
            (SecretGuardRule{GuardTarget::fixed(), "*", {}, std::nullopt}));
  const auto index = build(predicate_guard_table(), "C_Secrets.ShouldUnitAuraIndexBeSecret", GuardTableKind::Predicate);
  ASSERT_TRUE(index);
  // Each binding carries the zero-based position of its parameter in the documentation, so unit
  // gets 0 and index gets 1.
  EXPECT_EQ(index->bindings, (std::vector<SecretGuardBinding>{{"unit", 0, {"unit", "unitToken", "auraInstanceUnit"}},
                                                               {"index", 1, {"index"}}}));
  EXPECT_FALSE(build(predicate_guard_table(), "C_Secrets.ShouldUnitAuraSlotBeSecret", GuardTableKind::Predicate));
  EXPECT_FALSE(build(predicate_guard_table(), "C_Secrets.ShouldAurasBeSecret", GuardTableKind::Predicate));
  EXPECT_EQ(build(restriction_guard_table(), "C_RestrictedActions.IsAddOnRestrictionActive", GuardTableKind::Restriction),
            (SecretGuardRule{GuardTarget::at_param(1), "type", {}, std::nullopt}));
  EXPECT_FALSE(
      build(restriction_guard_table(), "C_RestrictedActions.GetAddOnRestrictionState", GuardTableKind::Restriction));
  EXPECT_EQ(build(restriction_guard_table(), "InCombatLockdown", GuardTableKind::Restriction),
            (SecretGuardRule{GuardTarget::fixed(), "Combat", {}, std::nullopt}));
  const auto satisfies =
      build(precondition_guard_table(), "C_Secrets.CanCompareUnitTokens", GuardTableKind::Precondition);
  ASSERT_TRUE(satisfies);
  EXPECT_EQ(satisfies->bindings.size(), 2u);
  // Ends the first capture, which has to happen before the second CapturedLog below is made.
  const std::string text = log.take();
  for (const char* expected : {
           "  Secret values: guard C_Secrets.ShouldUnitAuraSlotBeSecret has no parameter unit; skipped",
           "  Secret values: guard C_Secrets.ShouldAurasBeSecret is not documented; skipped",
           "  Secret values: guard C_RestrictedActions.GetAddOnRestrictionState has no parameter type; skipped",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_EQ(text.find("no parameter slot"), std::string::npos) << "a later binding is not looked at";

  // A predicate declared as a precondition is unknown; "*" with bindings; no preconditions at all.
  PredicateTables wrong;
  wrong.other_predicate_names = {"SecretWhenUnitAuraRestricted"};
  // HasSecretRestrictions is documented, so this row fails only because "*" is combined with a
  // binding.
  SecretGuardRow star{"C_Secrets.HasSecretRestrictions", "*", {{"unit", {"unit"}}}, std::nullopt, {}};
  CapturedLog second;
  // The same row passed above, where the predicate was not listed in the tables at all. It is
  // refused here because the name is listed as another kind of predicate.
  EXPECT_FALSE(build_guard_rule(functions, wrong, *guard_row(predicate_guard_table(), "C_Secrets.ShouldUnitAuraIndexBeSecret"),
                                "C_Secrets.ShouldUnitAuraIndexBeSecret", GuardTableKind::Predicate));
  EXPECT_FALSE(build_guard_rule(functions, wrong, star, star.function, GuardTableKind::Predicate));
  EXPECT_FALSE(build_guard_rule(functions, wrong, precondition_guard_table().front(), "C_Secrets.CanCompareUnitTokens",
                                GuardTableKind::Precondition));
  const std::string more = second.take();
  for (const char* expected : {
           "guard C_Secrets.ShouldUnitAuraIndexBeSecret names unknown predicate SecretWhenUnitAuraRestricted; skipped",
           "guard C_Secrets.HasSecretRestrictions binds parameters to `*`; skipped",
           "guard C_Secrets.CanCompareUnitTokens names unknown precondition RequiresComparableUnitTokens; skipped",
       }) {
    EXPECT_NE(more.find(expected), std::string::npos) << expected << "\n" << more;
  }
}

// The library policies don't depend on the documentation, so tostring and the math. prefix appear
// even here. Guard rows and overrides do depend on it, and each of those checked below is logged
// and dropped.
TEST(SecretCollection, EmptyDocumentationGivesOnlyTheLuaLibraryEntries) {
  CapturedLog log;
  const SecretValueRules rules = collect_secret_value_rules({}, {}, {});
  const std::string text = log.take();
  EXPECT_EQ(rules.documented_function_count, 0u);
  ASSERT_EQ(rules.functions.size(), 1u);
  EXPECT_EQ(rules.functions.at("tostring").args, core::SecretArgPolicy::AllowedWhenTainted);
  ASSERT_EQ(rules.lua_prefix_policies.size(), 1u);
  EXPECT_EQ(rules.lua_prefix_policies[0], (std::pair<std::string, core::SecretArgPolicy>{
                                              "math.", core::SecretArgPolicy::AllowedWhenUntainted}));
  EXPECT_TRUE(rules.events.empty() && rules.structure_fields.empty() && rules.structure_conditions.empty());
  EXPECT_NE(text.find("guard C_Secrets.HasSecretRestrictions is not documented; skipped"), std::string::npos);
  EXPECT_NE(text.find("`@secret-args` override for CreateFromMixins is not documented; ignored"), std::string::npos);
  // The one function counted is tostring. The math. prefix policy is kept apart and does not enter
  // the count.
  EXPECT_NE(text.find("  Secret values: 1 functions/methods, 0 events, 0 structures annotated"), std::string::npos)
      << text;
}

// One set of documentation covers the cases side by side: plain functions, overridden ones, a
// library function, a guard, methods and events.
TEST(SecretCollection, FunctionsMethodsEventsOverridesAndLibraryPolicies) {
  ApiDocs docs;
  docs.functions = {
      function(std::nullopt, "PlainFunction", {}, {}, {field("n", "number")}),
      function(std::nullopt, "canaccessvalue", keys({}, "NotAllowed")),
      function(std::nullopt, "issecretvalue", keys({"SecretWhenInCombat"}, "NotAllowed")),
      function("C_Unit", "GetHealth", keys({"SecretReturns"}), {}, {field("health", "number")}),
      function(std::nullopt, "tostring", keys({"SecretWhenInCombat"}, "NotAllowed")),
      function("C_Secrets", "HasSecretRestrictions", {}),
  };
  ApiScriptObject frame{"SimpleFrameAPI", {function(std::nullopt, "GetWidth", keys({"SecretWhenInCombat"}), {},
                                                   {field("width", "number", {"SecretValue"})})}};
  ApiScriptObject unknown{"UnknownAPI", {function(std::nullopt, "Get", keys({"SecretWhenInCombat"}))}};
  docs.script_objects = {frame, unknown};
  ApiEvent event;
  event.LiteralName = "UNIT_HEALTH";
  event.secret = keys({"SecretPayloads"});
  event.Payload = {field("unitTarget", "UnitToken", {"NeverSecret"}), field("amount", "number")};
  ApiEvent quiet;
  quiet.LiteralName = "QUIET";
  quiet.Payload = {field("x", "number")};
  docs.events = {event, quiet};

  CapturedLog log;
  const SecretValueRules rules = collect_secret_value_rules(docs, {}, {});
  const std::string text = log.take();
  EXPECT_FALSE(rules.functions.contains("PlainFunction"));
  // The documentation gives it only an argument policy. The override takes that away and nothing
  // is left to record.
  EXPECT_FALSE(rules.functions.contains("canaccessvalue"));
  ASSERT_TRUE(rules.functions.contains("issecretvalue"));
  // The same kind of override, but the combat predicate remains, so the entry exists without an
  // argument policy.
  EXPECT_FALSE(rules.functions.at("issecretvalue").args);
  EXPECT_EQ(rules.functions.at("C_Unit.GetHealth").returns, (std::vector<SecretReturnMark>{{"health", true}}));
  // The script object SimpleFrameAPI gives methods of Frame, joined with a colon. UnknownAPI maps
  // to no class, so its method is dropped although it has a predicate.
  ASSERT_TRUE(rules.functions.contains("Frame:GetWidth"));
  EXPECT_EQ(rules.functions.at("Frame:GetWidth").returns, (std::vector<SecretReturnMark>{{"width", false}}));
  EXPECT_FALSE(rules.functions.contains("UnknownAPI:Get"));
  // The library policy replaces the documented NotAllowed, while the combat condition from the
  // documentation is kept.
  EXPECT_EQ(rules.functions.at("tostring").args, core::SecretArgPolicy::AllowedWhenTainted);
  EXPECT_EQ(rules.functions.at("tostring").when.size(), 1u);
  ASSERT_TRUE(rules.functions.contains("C_Secrets.HasSecretRestrictions"));
  // The guard function has no secret keys, so this entry comes from its guard row alone.
  EXPECT_TRUE(rules.functions.at("C_Secrets.HasSecretRestrictions").clears);
  // issecretvalue, GetHealth, tostring and the method: the guard function has no rule of its own.
  EXPECT_EQ(rules.documented_function_count, 4u);
  ASSERT_TRUE(rules.events.contains("UNIT_HEALTH"));
  // SecretPayloads marks the unflagged amount, and NeverSecret exempts unitTarget. Both stay in
  // the list in payload order. QUIET has no key and gets no entry.
  EXPECT_EQ(rules.events.at("UNIT_HEALTH").returns,
            (std::vector<SecretReturnMark>{{"unitTarget", false}, {"amount", true}}));
  EXPECT_FALSE(rules.events.contains("QUIET"));
  EXPECT_NE(text.find("override for Mixin is not documented; ignored"), std::string::npos);
  // An override is reported only when its function is undocumented, so canaccessvalue is not
  // mentioned while Mixin is.
  EXPECT_EQ(text.find("override for canaccessvalue"), std::string::npos);
  // Five is the four documented rules plus the entry for the guard function.
  EXPECT_NE(text.find("  Secret values: 5 functions/methods, 1 events, 0 structures annotated"), std::string::npos)
      << text;
}

// Secrecy starts at a function's returns and spreads through the fields that name other
// structures. The structures form a chain from P through Q to R, with cycles in P and between the
// two loops, so the walk must stop at structures it has already seen.
TEST(SecretCollection, StructureMarksPropagateThroughChains) {
  ApiDocs docs;
  docs.structures = {
      {"P", {field("q", "Q"), field("p_value", "number"), field("self", "P")}},
      {"Q", {field("r", "table", {}, "R"), field("q_value", "string"), field("stop", "S", {"NeverSecretContents"})}},
      {"R", {field("r_value", "number"), field("shown", "boolean", {"NeverSecret"})}},
      {"S", {field("s_value", "number")}},
      {"Always", {field("a", "number")}},
      {"Mixed", {field("m", "number"), field("flagged", "number", {"SecretValue"})}},
      {"OnlyTables", {field("t", "table"), field("f", "Frame")}},
      {"Loop1", {field("next", "Loop2"), field("v", "number")}},
      {"Loop2", {field("next", "Loop1")}},
  };
  docs.predicates = {predicate("SecretWhenInCombat", "Secret", std::nullopt, "In combat.")};
  docs.functions = {
      function(std::nullopt, "GetP", keys({"SecretWhenInCombat"}), {}, {field("p", "P")}),
      function(std::nullopt, "GetAlways", keys({"SecretReturns"}), {}, {field("a", "Always")}),
      function(std::nullopt, "GetMixed", keys({"SecretWhenInCombat"}), {}, {field("m", "Mixed")}),
      function(std::nullopt, "GetTables", keys({"SecretReturns"}), {}, {field("t", "OnlyTables")}),
      function(std::nullopt, "GetLoop", keys({"SecretWhenInCombat"}), {}, {field("l", "Loop1")}),
  };
  // A wiki structure the documentation lacks, and one it defines (ignored).
  std::vector<ApiStructure> wiki = {{"WikiInfo", {field("health", "number", {"SecretValue"})}},
                                    {"S", {field("other", "number", {"SecretValue"})}},
                                    {"Unflagged", {field("x", "number")}}};

  CapturedLog log;
  // The last argument names Frame as a class. The field f of OnlyTables has that type and, like
  // the plain table t, gets no mark.
  const SecretValueRules rules = collect_secret_value_rules(docs, wiki, {"Frame"});
  // The text is not needed, but the capture must be ended or the next test could not start its
  // own.
  log.take();
  const std::vector<SecretPredicateRef> combat = {{"SecretWhenInCombat", "In combat."}};
  // The condition of GetP reaches R two steps away with its description, and the loops end with
  // Loop1 holding the condition once.
  for (const char* name : {"P", "Q", "R", "Loop1"}) {
    EXPECT_EQ(rules.structure_conditions.count(name), 1u) << name;
    // at() throws on a missing key, and the failed expectation above would not stop the test, so
    // the lookup is guarded.
    if (rules.structure_conditions.contains(name)) EXPECT_EQ(rules.structure_conditions.at(name), combat) << name;
  }
  // Fields that lead to other structures are left out: q and self are followed, and only p_value
  // is marked.
  EXPECT_EQ(rules.structure_fields.at("P"), (NameSet{"p_value"}));
  EXPECT_EQ(rules.structure_fields.at("Q"), (NameSet{"q_value"}));
  // The field shown is NeverSecret and stays unmarked although its structure was reached.
  EXPECT_EQ(rules.structure_fields.at("R"), (NameSet{"r_value"}));
  // The documented S wins over the wiki's, so the wiki's flagged field does not mark it either.
  EXPECT_FALSE(rules.structure_fields.contains("S"));
  EXPECT_FALSE(rules.structure_fields.contains("Loop2"));  // only a table-like field
  // SecretReturns carries no condition, so the field is marked and no structure condition is
  // recorded.
  EXPECT_EQ(rules.structure_fields.at("Always"), (NameSet{"a"}));
  EXPECT_FALSE(rules.structure_conditions.contains("Always"));
  // The field flagged is secret by its own key. GetMixed still marks m, but its combat condition
  // is not kept for the structure.
  EXPECT_EQ(rules.structure_fields.at("Mixed"), (NameSet{"flagged", "m"}));
  EXPECT_FALSE(rules.structure_conditions.contains("Mixed"));
  EXPECT_FALSE(rules.structure_fields.contains("OnlyTables"));
  // No function returns WikiInfo; the SecretValue key on its own field is enough to mark it.
  // Unflagged has no such key and gets nothing.
  EXPECT_EQ(rules.structure_fields.at("WikiInfo"), (NameSet{"health"}));
  EXPECT_FALSE(rules.structure_fields.contains("Unflagged"));
}

}  // namespace secret_collection_t
}  // namespace orvane::stub_gen

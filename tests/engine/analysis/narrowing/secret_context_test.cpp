// Recording the secret context: ranges and their owners, value keys, the effects of a
// callee's secret metadata, comparisons with named values and API-presence guards.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/secret_context.hpp"
#include "secret_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using namespace narrowing;

TEST(RecordSecretRange, DropsEmptyAndRepeatedRangesAndStampsEntries) {
  NarrowBuilt b = build_narrowed("local x = 1\ndo\n  local y = 2\nend\n");
  auto& ranges = b.ctx.narrowing.secret_ranges;
  // Three calls that must leave no trace: a context with nothing in it over a valid range, an
  // empty range 5..5 and a reversed range 6..5.
  record_secret_range(b.ctx, SecretContext{}, ScopeIndex(0), 0, 10);
  record_secret_range(b.ctx, clearing({"P"}), ScopeIndex(0), 5, 5);
  record_secret_range(b.ctx, clearing({"P"}), ScopeIndex(0), 6, 5);
  EXPECT_TRUE(ranges.empty());

  // The entries are built with positions 0, 0. Recording over 2..9 has to write that range into
  // the cleared, satisfied and field entries of the stored copy.
  SecretContext c = clearing({"P"});
  c.satisfied.push_back(SecretSatisfyEntry{"Cmp", {}, 0, 0});
  c.fields.push_back(SecretFieldEntry{"hp", SecretKeyNil{}, 0, 0});
  record_secret_range(b.ctx, c, ScopeIndex(0), 2, 9);
  // Stops the test before ranges[0] is read from an empty list.
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].start, 2u);
  EXPECT_EQ(ranges[0].end, 9u);
  EXPECT_EQ(ranges[0].context.cleared[0].start, 2u);
  EXPECT_EQ(ranges[0].context.satisfied[0].end, 9u);
  EXPECT_EQ(ranges[0].context.fields[0].start, 2u);

  // c still carries its zero positions here, while the stored entries carry 2 and 9. The repeat
  // must be recognised all the same, or the list would grow to two.
  record_secret_range(b.ctx, c, ScopeIndex(0), 2, 9);
  EXPECT_EQ(ranges.size(), 1u);
  // A different predicate over the same range, or the same context with end 10 instead of 9, is
  // not a repeat. One stored range plus these two gives 3.
  record_secret_range(b.ctx, clearing({"Q"}), ScopeIndex(0), 2, 9);
  record_secret_range(b.ctx, c, ScopeIndex(0), 2, 10);
  EXPECT_EQ(ranges.size(), 3u);
}

// Passes the same inner scope twice with different starts, to show that the scope argument alone
// doesn't decide the owner.
TEST(RecordSecretRange, OwnerIsTheScopeWhoseRangeHoldsTheStart) {
  NarrowBuilt b = build_narrowed("local x = 1\ndo\n  local y = 2\nend\n");
  const ScopeIndex inner = b.scope_at("local y");
  // If the marker resolved to the file scope, the two owner checks at the end could no longer tell
  // the scopes apart.
  ASSERT_NE(inner, ScopeIndex(0));
  const TextSize at = b.offset_of("local y");
  record_secret_range(b.ctx, clearing({"P"}), inner, at, at + 5);
  // Offset 0 lies before the `do` block, outside the inner scope's text, so the range has to move
  // out to the file scope although the inner scope was passed.
  record_secret_range(b.ctx, clearing({"P"}), inner, 0, 5);
  const auto& ranges = b.ctx.narrowing.secret_ranges;
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].scope, inner);
  EXPECT_EQ(ranges[1].scope, ScopeIndex(0));
}

// The second context is folded into the first: flags are or-ed, giving 1 | 8 = 9, and entries go
// behind those already there, so P stays at index 0 and Q follows at index 1.
TEST(MergeSecretContext, AppendsEntriesAndOrsFlags) {
  SecretContext acc = clearing({"P"});
  acc.inactive_restrictions = 1;
  SecretContext other = clearing({"Q"});
  other.inactive_restrictions = 8;
  other.all_cleared = true;
  other.satisfied.push_back(SecretSatisfyEntry{"Cmp", {}, 3, 4});
  merge_secret_context(acc, other);
  EXPECT_TRUE(acc.all_cleared);
  EXPECT_EQ(acc.inactive_restrictions, 9);
  ASSERT_EQ(acc.cleared.size(), 2u);
  EXPECT_EQ(acc.cleared[1].predicates, std::vector<std::string>{"Q"});
  EXPECT_EQ(acc.satisfied, other.satisfied);
}

// The value assigned to a local, as the IR recorded it.
ExprId value_of(const NarrowBuilt& b, std::string_view name) {
  // Takes the newest version, so for a name assigned several times this is the value after the
  // last assignment. Both dereferences require that the name is declared at file level and that
  // its newest version has a source.
  const SymbolIndex s = *b.symbol(name, ScopeIndex(0));
  return *b.ctx.symbol(s).versions.back().source;
}

TEST(SecretValueKey, IdentitiesOfValues) {
  // k1 to k8 each hold one form of value. m is assigned in both branches of an `if`, so after it
  // no single definition stands for its value.
  NarrowBuilt b = build_narrowed(
      "local t = {a = {b = 1}}\n"
      "local y = 1\n"
      "local x = y\n"
      "local m = 1\n"
      "if y then m = 2 else m = 3 end\n"
      "local k1 = t.a.b\n"
      "local k2 = x\n"
      "local k3 = m\n"
      "local k4 = \"lit\"\n"
      "local k5 = 42\n"
      "local k6 = nil\n"
      "local k7 = t[y]\n"
      "local k8 = y + 1\n");
  const SymbolIndex t = *b.symbol("t", ScopeIndex(0));
  const SymbolIndex x = *b.symbol("x", ScopeIndex(0));
  // The expected key for k2 is built from x's own definition range, so a key that followed `local
  // x = y` through to y would not match.
  const SymbolVersion& x_def = b.ctx.symbol(x).versions.back();

  const std::optional<SecretValueKey> path = secret_value_key(b.ctx, value_of(b, "k1"));
  ASSERT_TRUE(path);
  // get_if returns a pointer that is null when the key holds another alternative, so the ASSERT
  // below must come before p is used.
  const auto* p = std::get_if<SecretKeyPath>(&*path);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->segments, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p->symbol, t);

  // An alias keeps its own definition, not the aliased one's.
  EXPECT_EQ(secret_value_key(b.ctx, value_of(b, "k2")),
            std::optional<SecretValueKey>(SecretKeySymbol{x, x_def.def.start, x_def.def.end}));
  // No key is the required answer for the merged value, just as it is below for an index by a
  // variable and for arithmetic.
  EXPECT_EQ(secret_value_key(b.ctx, value_of(b, "k3")), std::nullopt);
  EXPECT_EQ(secret_value_key(b.ctx, value_of(b, "k4")), std::optional<SecretValueKey>(SecretKeyString{"lit"}));
  // The number is held as its source text, "42", and not as a numeric value.
  EXPECT_EQ(secret_value_key(b.ctx, value_of(b, "k5")), std::optional<SecretValueKey>(SecretKeyNumber{"42"}));
  // The literal nil has a key of its own. It must not be confused with nullopt, which means that
  // the value can't be identified.
  EXPECT_EQ(secret_value_key(b.ctx, value_of(b, "k6")), std::optional<SecretValueKey>(SecretKeyNil{}));
  EXPECT_EQ(secret_value_key(b.ctx, value_of(b, "k7")), std::nullopt);
  EXPECT_EQ(secret_value_key(b.ctx, value_of(b, "k8")), std::nullopt);
}

// The version number is checked against the symbol's list: 0 names the one definition of y, while
// 99 gives an empty result instead of reading past the end.
TEST(SymbolDefinitionKey, OutOfRangeVersionHasNone) {
  NarrowBuilt b = build_narrowed("local y = 1\n");
  const SymbolIndex y = *b.symbol("y", ScopeIndex(0));
  EXPECT_TRUE(symbol_definition_key(b.ctx, y, 0));
  EXPECT_FALSE(symbol_definition_key(b.ctx, y, 99));
}

// The local function gives with_meta a definition to attach metadata to, and R lets one call reach
// the enum table through an alias. The calls differ in their arguments, so a row can pick one by a
// piece of its text.
constexpr std::string_view kRestrictions =
    "local function IsAddOnRestrictionActive(type) end\n"
    "local R = Enum.AddOnRestrictionType\n"
    "IsAddOnRestrictionActive(3) --c3\n"
    "IsAddOnRestrictionActive(0) --c0\n"
    "IsAddOnRestrictionActive(6) --c6\n"
    "IsAddOnRestrictionActive(-1) --cneg\n"
    "IsAddOnRestrictionActive(0x1) --chex\n"
    "IsAddOnRestrictionActive(\"3\") --cstr\n"
    "IsAddOnRestrictionActive(99999999999999999999999) --cbig\n"
    "IsAddOnRestrictionActive(Enum.AddOnRestrictionType.Chat) --cchat\n"
    "IsAddOnRestrictionActive(R.Combat) --calias\n"
    "IsAddOnRestrictionActive(Enum.Other.Chat) --cother\n"
    "IsAddOnRestrictionActive() --cnone\n";

StoreRef store_with_globals(std::initializer_list<const char*> names) {
  TestStoreBuilder s;
  for (const char* n : names) s.global(n);
  return s.build();
}

TEST(CallSecretEffects, RestrictionGuardArguments) {
  struct Case {
    const char* call;
    std::uint8_t bits;
  };
  // The expected value is a bit mask. Argument 3 gives 1 << 3 = 8 and argument 0 gives 1 << 0 = 1,
  // while 6 already sets nothing. Chat maps to 32, and Combat, reached through the alias R, to 1.
  // Negative, hexadecimal, quoted, oversized and absent arguments leave the mask at 0.
  const std::vector<Case> cases = {
      {"IsAddOnRestrictionActive(3) --c3", 8},     {"IsAddOnRestrictionActive(0) --c0", 1},
      {"IsAddOnRestrictionActive(6) --c6", 0},     {"IsAddOnRestrictionActive(-1) --cneg", 0},
      {"IsAddOnRestrictionActive(0x1) --chex", 0}, {"IsAddOnRestrictionActive(\"3\") --cstr", 0},
      {"IsAddOnRestrictionActive(9999", 0},        {"IsAddOnRestrictionActive(Enum.AddOnRestrictionType.Chat)", 32},
      {"IsAddOnRestrictionActive(R.Combat)", 1},   {"IsAddOnRestrictionActive(Enum.Other.Chat)", 0},
      {"IsAddOnRestrictionActive() --cnone", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Built anew for each row, since with_meta writes into the function stored in b.
    NarrowBuilt b = build_narrowed(kRestrictions, store_with_globals({"Enum"}));
    core::SecretMeta meta;
    // "type" is the name of the function's parameter, so the restriction is read from the argument
    // at the call. No state value is given, which makes a plain false result count as proof.
    meta.restriction_guard = core::SecretRestrictionGuard{"type", std::nullopt};
    const FunctionIndex f = with_meta(b, "IsAddOnRestrictionActive", meta);
    const std::optional<syntax::SyntaxNode> call = call_node_at(b, c.call);
    // The marker may have found no call; the dereferences below need one.
    ASSERT_TRUE(call);
    SecretContext acc;
    apply_call_secret_effects(b.ctx, f, *call, SecretWhenFalse{}, acc);
    EXPECT_EQ(acc.inactive_restrictions, c.bits);
    // Only a false result (or an equality) proves a restriction inactive.
    SecretContext when_true;
    apply_call_secret_effects(b.ctx, f, *call, SecretWhenTrue{}, when_true);
    EXPECT_TRUE(when_true.empty());
  }
}

TEST(CallSecretEffects, NamedRestrictionAndEquality) {
  NarrowBuilt b = build_narrowed(kRestrictions, store_with_globals({"Enum"}));
  core::SecretMeta meta;
  // "Encounter" matches no parameter of the function, so it names the restriction itself and
  // yields 2, whatever the call passes. The call used here passes 6, which would give 0 if the
  // argument were read.
  meta.restriction_guard = core::SecretRestrictionGuard{"Encounter", "Enum.RestrictionState.Inactive"};
  const FunctionIndex f = with_meta(b, "IsAddOnRestrictionActive", meta);
  const syntax::SyntaxNode call = *call_node_at(b, "IsAddOnRestrictionActive(6)");
  struct Case {
    SecretCallMode mode;
    std::uint8_t bits;
  };
  // Once the metadata names a state, a false result proves nothing. The bit is set by equality
  // with that same state and not by equality with another one.
  for (const Case& c : std::vector<Case>{{SecretWhenFalse{}, 0},
                                          {SecretEquals{"Enum.RestrictionState.Inactive"}, 2},
                                          {SecretEquals{"Enum.RestrictionState.Active"}, 0}}) {
    SecretContext acc;
    apply_call_secret_effects(b.ctx, f, call, c.mode, acc);
    EXPECT_EQ(acc.inactive_restrictions, c.bits);
  }
}

// The three calls cover an argument with an identity (a local name), an absent argument, and a
// concatenation that can't be identified.
constexpr std::string_view kClears =
    "local function ShouldBeSecret(unit) end\n"
    "local unit = \"player\"\n"
    "ShouldBeSecret(unit) --s1\n"
    "ShouldBeSecret() --s2\n"
    "ShouldBeSecret(unit .. \"x\") --s3\n";

TEST(CallSecretEffects, ClearsAndSatisfies) {
  // The first part names a parameter of the guard function, the second the names that its argument
  // is bound to in the resulting entry. The "nope" row below changes the first part to break that
  // link.
  const core::SecretArgBinding unit_binding{"unit", {"unit"}};
  // Builds metadata that clears predicate P. `equals` is the value the call must be compared with;
  // when it is nullopt, a false result is what clears.
  auto clears = [&](std::optional<std::string> equals, bool all, std::vector<core::SecretArgBinding> bindings) {
    core::SecretMeta meta;
    meta.clears = core::SecretClears{{"P"}, all, std::move(bindings), std::move(equals)};
    return meta;
  };
  core::SecretMeta satisfies;
  satisfies.satisfies = core::SecretSatisfies{"Cmp", {unit_binding}};
  // NilEntry is an ordinary entry whose bound value is nil. It is kept apart from Nothing because
  // an absent argument still clears, whereas an argument without identity doesn't.
  enum class Want { Nothing, Entry, NilEntry, All, Satisfied };
  struct Case {
    const char* name;
    core::SecretMeta meta;
    SecretCallMode mode;
    const char* call;
    Want want;
  };
  // Each row changes the metadata, the call or the way its result is known. Clearing follows from
  // a false result, or from equality with the exact value named in the metadata; satisfying a
  // precondition follows from a true result.
  const std::vector<Case> cases = {
      {"false result clears", clears(std::nullopt, false, {unit_binding}), SecretWhenFalse{}, "ShouldBeSecret(unit) --s1",
       Want::Entry},
      {"true result does not", clears(std::nullopt, false, {unit_binding}), SecretWhenTrue{}, "ShouldBeSecret(unit) --s1",
       Want::Nothing},
      {"equality without `==` in the tag", clears(std::nullopt, false, {unit_binding}), SecretEquals{"Enum.X.Y"},
       "ShouldBeSecret(unit) --s1", Want::Nothing},
      {"equality with the named value", clears("Enum.X.Y", false, {unit_binding}), SecretEquals{"Enum.X.Y"},
       "ShouldBeSecret(unit) --s1", Want::Entry},
      {"equality with another value", clears("Enum.X.Y", false, {unit_binding}), SecretEquals{"Enum.X.Z"},
       "ShouldBeSecret(unit) --s1", Want::Nothing},
      {"a tag with `==` needs the equality", clears("Enum.X.Y", false, {unit_binding}), SecretWhenFalse{},
       "ShouldBeSecret(unit) --s1", Want::Nothing},
      {"clears everything", clears(std::nullopt, true, {}), SecretWhenFalse{}, "ShouldBeSecret(unit) --s1", Want::All},
      {"unknown guard parameter", clears(std::nullopt, false, {{"nope", {"unit"}}}), SecretWhenFalse{},
       "ShouldBeSecret(unit) --s1", Want::Nothing},
      {"missing argument is nil", clears(std::nullopt, false, {unit_binding}), SecretWhenFalse{}, "ShouldBeSecret()",
       Want::NilEntry},
      {"argument without identity", clears(std::nullopt, false, {unit_binding}), SecretWhenFalse{},
       "ShouldBeSecret(unit ..", Want::Nothing},
      {"true result satisfies", satisfies, SecretWhenTrue{}, "ShouldBeSecret(unit) --s1", Want::Satisfied},
      {"false result satisfies nothing", satisfies, SecretWhenFalse{}, "ShouldBeSecret(unit) --s1", Want::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowBuilt b = build_narrowed(kClears);
    const FunctionIndex f = with_meta(b, "ShouldBeSecret", c.meta);
    const std::optional<syntax::SyntaxNode> call = call_node_at(b, c.call);
    ASSERT_TRUE(call);
    SecretContext acc;
    apply_call_secret_effects(b.ctx, f, *call, c.mode, acc);
    const SymbolIndex unit = *b.symbol("unit", ScopeIndex(0));
    const SymbolVersion& unit_def = b.ctx.symbol(unit).versions.back();
    // The argument is expected to be identified by the symbol and its definition range, not by the
    // string "player" that it holds.
    const SecretValueKey unit_key = SecretKeySymbol{unit, unit_def.def.start, unit_def.def.end};
    switch (c.want) {
      case Want::Nothing:
        EXPECT_TRUE(acc.empty());
        break;
      case Want::Entry:
      case Want::NilEntry:
        ASSERT_EQ(acc.cleared.size(), 1u);
        EXPECT_EQ(acc.cleared[0].predicates, std::vector<std::string>{"P"});
        // Entry and NilEntry share these checks and differ in the bound key alone: the local's key
        // when the argument is written, the nil key when it is left out.
        EXPECT_EQ(acc.cleared[0].bindings,
                  (std::vector<BoundArgument>{
                      {c.want == Want::Entry ? unit_key : SecretValueKey(SecretKeyNil{}), {"unit"}}}));
        EXPECT_FALSE(acc.all_cleared);
        break;
      // The metadata still lists P in this row, but clearing everything is expressed by the flag,
      // and no separate entry may be added.
      case Want::All:
        EXPECT_TRUE(acc.all_cleared);
        EXPECT_TRUE(acc.cleared.empty());
        break;
      case Want::Satisfied:
        ASSERT_EQ(acc.satisfied.size(), 1u);
        EXPECT_EQ(acc.satisfied[0].precondition, "Cmp");
        EXPECT_EQ(acc.satisfied[0].bindings, (std::vector<BoundArgument>{{unit_key, {"unit"}}}));
        EXPECT_TRUE(acc.cleared.empty());
        break;
    }
  }
}

// One operand must be a call and the other a name path that is fixed in the source. `t["s"]`
// qualifies because its key is a literal; `t[k]` depends on a variable, `(k)` is wrapped in
// parentheses, and `k == Enum.X.Y` contains no call.
TEST(RecordCallComparison, AppliesToACallAndANamedValue) {
  NarrowBuilt b = build_narrowed(
      "local k = 1\n"
      "local t = {}\n"
      "local a = F() == Enum.X.Y --p1\n"
      "local c = F() == t[k] --p2\n"
      "local d = k == Enum.X.Y --p3\n"
      "local e = F() == t[\"s\"] --p4\n"
      "local g = F() == (k) --p5\n");
  struct Case {
    const char* marker;
    bool applies;
  };
  for (const Case& c : std::vector<Case>{{"F() == Enum", true},
                                          {"F() == t[k]", false},
                                          {"k == Enum", false},
                                          {"F() == t[\"s\"]", true},
                                          {"F() == (k)", false}}) {
    SCOPED_TRACE(c.marker);
    // `F`, `F()` and the whole comparison start at the same offset, so the widest expression is
    // needed to get the comparison with its two operands.
    const std::optional<syntax::AstExpr> comparison = widest_expr_at(b, c.marker);
    ASSERT_TRUE(comparison);
    const std::vector<syntax::AstExpr> operands = comparison->node().child_expressions();
    ASSERT_EQ(operands.size(), 2u);
    SecretContext acc;
    // The return value alone is checked. F has no definition in this source, so the rows test
    // which shapes are accepted and not what gets added to acc.
    EXPECT_EQ(record_call_comparison(b.ctx, operands[0], operands[1], ScopeIndex(0), acc), c.applies);
  }
}

// The left side must be a bare global known to the store, and the right side a call that starts
// from that same global.
TEST(IsApiPresenceGuard, StubTableAndItsOwnCall) {
  // C_Foo and C_Bar are both in the store, so g4 fails because the names differ and not because
  // one is unknown. C_Local is a local table, which rules out g2.
  NarrowBuilt b = build_narrowed(
      "local C_Local = {}\n"
      "local g1 = C_Foo and C_Foo.IsRestricted()\n"
      "local g2 = C_Local and C_Local.IsRestricted()\n"
      "local g3 = C_Foo and not (not C_Foo.Sub.IsRestricted())\n"
      "local g4 = C_Foo and C_Bar.IsRestricted()\n"
      "local g5 = C_Foo and -C_Foo.IsRestricted()\n"
      "local g6 = C_Foo.Sub and C_Foo.IsRestricted()\n"
      "local g7 = C_Foo and C_Foo\n"
      "local g8 = C_Foo and C_Foo:IsRestricted()\n",
      store_with_globals({"C_Foo", "C_Bar"}));
  struct Case {
    const char* marker;
    bool want;
  };
  // `not` and parentheses around the call are accepted, as is a method call; arithmetic minus is
  // not. The "\n" in one marker keeps it from matching the earlier `C_Foo and
  // C_Foo.IsRestricted()`.
  for (const Case& c : std::vector<Case>{{"C_Foo and C_Foo.IsRestricted()", true},
                                          {"C_Local and", false},
                                          {"C_Foo and not", true},
                                          {"C_Foo and C_Bar", false},
                                          {"C_Foo and -", false},
                                          {"C_Foo.Sub and", false},
                                          {"C_Foo and C_Foo\n", false},
                                          {"C_Foo and C_Foo:", true}}) {
    SCOPED_TRACE(c.marker);
    const std::optional<syntax::AstExpr> both = widest_expr_at(b, c.marker);
    ASSERT_TRUE(both);
    const std::vector<syntax::AstExpr> operands = both->node().child_expressions();
    // Both operands are read by index below, so the expression found must really be the two-sided
    // `and`.
    ASSERT_EQ(operands.size(), 2u);
    EXPECT_EQ(is_api_presence_guard(b.ctx, operands[0], operands[1], ScopeIndex(0)), c.want);
  }
}

TEST(CallArgumentIds, TheCallsOwnArguments) {
  NarrowBuilt b = build_narrowed(
      "local obj, a, c = {}, 1, 2\n"
      "obj:M(a, c)\n"
      "print()\n"
      "print(a)\n");
  // The ids found through the syntax node must equal those of the call expression that starts at
  // the same place. The receiver obj isn't counted, which leaves a and c.
  const std::vector<ExprId> method_args = call_argument_ids(b.ctx, *call_node_at(b, "obj:M"));
  EXPECT_EQ(method_args, call_args_at(b, "obj:M"));
  EXPECT_EQ(method_args.size(), 2u);
  EXPECT_TRUE(call_argument_ids(b.ctx, *call_node_at(b, "print()")).empty());
  EXPECT_EQ(call_argument_ids(b.ctx, *call_node_at(b, "print(a)")).size(), 1u);
}

TEST(ConditionVariables, StoredContextsAndRemoval) {
  NarrowBuilt b = build_narrowed("local ok = 1\n");
  const SymbolIndex ok = *b.symbol("ok", ScopeIndex(0));
  ConditionVariableFacts facts;
  // when_false is left at its default, an empty context, so that the two polarities give different
  // answers below.
  facts.when_true = clearing({"P"});
  // The entry is put in by hand, so the lookup is tested without relying on the code that records
  // it.
  b.ctx.narrowing_state.condition_variables.insert_or_assign(ok, facts);
  EXPECT_EQ(condition_variable_context(b.ctx, ok, true), std::optional<SecretContext>(clearing({"P"})));
  // An empty context counts as none.
  EXPECT_EQ(condition_variable_context(b.ctx, ok, false), std::nullopt);

  // A value that says nothing removes the entry; so does a declaration without value.
  record_condition_secret_context(b.ctx, ok, ScopeIndex(0), widest_expr_at(b, "1"));
  EXPECT_FALSE(b.ctx.narrowing_state.condition_variables.contains(ok));
  // Puts the entry back, because the call above removed it. Without this the last check would pass
  // even if a declaration without value removed nothing.
  b.ctx.narrowing_state.condition_variables.insert_or_assign(ok, facts);
  record_condition_secret_context(b.ctx, ok, ScopeIndex(0), std::nullopt);
  EXPECT_FALSE(b.ctx.narrowing_state.condition_variables.contains(ok));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

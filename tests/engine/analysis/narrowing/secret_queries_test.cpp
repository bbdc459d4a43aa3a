// The secret context read back by offset: merging the ranges in force, the scope chain,
// bound arguments against call sites, writes that end a clear, and the three questions.
#include <gtest/gtest.h>

#include "core/value_type.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/secret_range_index.hpp"
#include "secret_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using namespace narrowing;

// Records c in the root scope over the whole source. The end is exclusive, so a query at offset
// source.size() already lies outside this range.
void record_over_file(NarrowBuilt& b, SecretContext c) {
  record_secret_range(b.ctx, std::move(c), ScopeIndex(0), 0, static_cast<TextSize>(b.source.size()));
}

// Three ranges are recorded, one over the file and two over the block's statement. A query inside
// the block must see all three merged, and a query before the block must see just the file's.
TEST(SecretContextAt, MergesEveryRangeInForceInListOrder) {
  NarrowBuilt b = build_narrowed("local x = 1\ndo\n  local y = 2\nend\n");
  record_over_file(b, clearing({"P"}));
  const TextSize inner_start = b.offset_of("local y");
  // The length 11 is that of `local y = 2`, so both inner ranges end right after the statement.
  // The query at `y = 2` falls 6 bytes in and is covered.
  record_secret_range(b.ctx, inactive(1), b.scope_at("local y"), inner_start, inner_start + 11);
  record_secret_range(b.ctx, clearing({"Q"}), b.scope_at("local y"), inner_start, inner_start + 11);

  const std::optional<SecretContext> inner = secret_context_at(b.ctx, b.offset_of("y = 2"));
  ASSERT_TRUE(inner);
  // The bit comes from the second range alone. The two clearing ranges carry no restriction bits,
  // which is why the outer query below reads 0.
  EXPECT_EQ(inner->inactive_restrictions, 1);
  ASSERT_EQ(inner->cleared.size(), 2u);
  EXPECT_EQ(inner->cleared[0].predicates, std::vector<std::string>{"P"});
  EXPECT_EQ(inner->cleared[1].predicates, std::vector<std::string>{"Q"});
  // Merged entries keep their own ranges.
  EXPECT_EQ(inner->cleared[0].start, 0u);
  // The entry for Q was built without any offset, so its start can only have come from the range
  // it was recorded with. Entries need that start later, since a write counts against a clear only
  // inside the entry's own span.
  EXPECT_EQ(inner->cleared[1].start, inner_start);

  const std::optional<SecretContext> outer = secret_context_at(b.ctx, b.offset_of("x = 1"));
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->inactive_restrictions, 0);
  EXPECT_EQ(outer->cleared.size(), 1u);
  // The offset one past the last byte is in no range. The result is then an empty optional, not a
  // context with empty lists.
  EXPECT_FALSE(secret_context_at(b.ctx, static_cast<TextSize>(b.source.size())));
}

// The scope chain of a query is walked outwards from the innermost scope, and a scope listed in
// function_scopes is the last one visited. Code in a function body may run at another time than
// the code around it, so a clear recorded outside must not leak in.
TEST(SecretContextAt, ChainStopsAtAFunctionBody) {
  NarrowBuilt b = build_narrowed("local function f()\n  local z = 1\nend\nlocal w = 2\n");
  record_over_file(b, clearing({"P"}));
  // What the end of the IR build does once a file has secret ranges.
  b.ctx.narrowing.function_scopes.insert(b.scope_at("local z"));
  // The file-wide range does contain this offset. It is left out because its scope, the root, lies
  // beyond the function body in the chain.
  EXPECT_FALSE(secret_context_at(b.ctx, b.offset_of("z = 1")));
  EXPECT_TRUE(secret_context_at(b.ctx, b.offset_of("w = 2")));
  // A range recorded inside the body still applies there.
  const TextSize at = b.offset_of("local z");
  record_secret_range(b.ctx, inactive(2), b.scope_at("local z"), at, at + 11);
  const std::optional<SecretContext> inside = secret_context_at(b.ctx, b.offset_of("z = 1"));
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->inactive_restrictions, 2);
  // The body's own range is found, yet P from the file range stays out, so finding something
  // inside the body does not reopen the chain.
  EXPECT_TRUE(inside->cleared.empty());
}

// Compares the index with a plain linear scan at each offset. The answer is a list of positions in
// secret_ranges in ascending order, so order matters as well as membership. For offset 40 it is 0,
// 3, 5, 6, 11, where 11 is the range added after the index was built.
TEST(SecretRangeIndex, AnswersLikeAScanAndCatchesUpWithLaterRanges) {
  NarrowBuilt b = build_narrowed("local x = 1\n");
  // The spans cover the shapes an interval lookup can get wrong: exact duplicates, nesting, a
  // shared start with different ends, one-byte ranges, and neighbours such as 20 to 30 and 30 to
  // 31 where one ends as the next starts. They reach past the 12-byte source, since the lookup
  // works on offsets alone.
  const std::vector<std::pair<TextSize, TextSize>> spans = {
      {0, 100}, {10, 20}, {10, 20}, {15, 60}, {5, 6}, {40, 41}, {40, 90}, {0, 1}, {99, 100}, {20, 30}, {30, 31}};
  std::uint8_t bit = 1;
  for (const auto& [start, end] : spans) {
    b.ctx.narrowing.secret_ranges.push_back(SecretRange{inactive(bit), ScopeIndex(0), start, end});
    // The bit runs 1, 2, 4, 8, 16, 32 and starts over, which keeps it within six bits. The
    // comparison below looks at positions and does not depend on it.
    bit = static_cast<std::uint8_t>(bit == 32 ? 1 : bit * 2);
  }
  // The reference answer. The start is inclusive and the end exclusive, so offset 20 belongs to
  // the range from 20 to 30 but not to those from 10 to 20.
  auto scan = [&](TextSize offset) {
    std::vector<std::uint32_t> out;
    const auto& ranges = b.ctx.narrowing.secret_ranges;
    for (std::size_t i = 0; i < ranges.size(); ++i)
      if (ranges[i].start <= offset && offset < ranges[i].end) out.push_back(static_cast<std::uint32_t>(i));
    return out;
  };
  build_secret_range_index(b.ctx);
  // Appended straight to the list with no rebuild. A lookup that trusted the index alone would
  // miss position 11 for offsets 18 to 41.
  b.ctx.narrowing.secret_ranges.push_back(SecretRange{inactive(4), ScopeIndex(0), 18, 42});
  // Running to 101 checks the last byte inside the longest range, 99, its exclusive end, 100, and
  // one offset beyond everything.
  for (TextSize offset = 0; offset <= 101; ++offset) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(secret_ranges_containing(b.ctx, offset), scan(offset));
  }
}

// The scope ranges of one scope.
std::vector<ScopeRange> ranges_of(const NarrowBuilt& b, ScopeIndex scope) {
  // A scope may own several ranges, so they are all collected in list order. Callers that need
  // exactly one check the size or take the first with a bounds check.
  std::vector<ScopeRange> out;
  for (const ScopeRange& r : b.ctx.scope_ranges)
    if (r.scope == scope) out.push_back(r);
  return out;
}

// Asks the same questions twice, first through the scope locator that the index build leaves
// behind and then by scanning scope_ranges, and expects equal contexts at each offset. Nested
// blocks and two scopes with an identical range make the choice of innermost scope matter.
TEST(SecretContextAt, BuiltScopeLocatorAnswersLikeTheScan) {
  NarrowBuilt b = build_narrowed("local a = 1\ndo\n  local b = 2\n  do\n    local c = 3\n  end\n  local d = 4\nend\n");
  const ScopeIndex outer = b.scope_at("local b");
  const ScopeIndex inner = b.scope_at("local c");
  // If both names resolved to one scope, the nesting this test relies on would be gone and the
  // later comparisons would prove little.
  ASSERT_NE(outer, inner);
  const std::vector<ScopeRange> inner_ranges = ranges_of(b, inner);
  const std::vector<ScopeRange> outer_ranges = ranges_of(b, outer);
  ASSERT_EQ(inner_ranges.size(), 1u);
  ASSERT_EQ(outer_ranges.size(), 1u);
  // A sibling of the inner block over exactly its range: of equal ranges the later wins,
  // so the inner block's own range is out of the chain there.
  const ScopeIndex twin = b.ctx.open_scope(outer);
  // Pushed last on purpose, because position in the list breaks the tie between equal ranges. The
  // twin's parent is the outer block, so the chain from here is twin, outer, root and skips the
  // inner block.
  b.ctx.scope_ranges.push_back(ScopeRange{inner_ranges[0].start, inner_ranges[0].end, twin});
  record_over_file(b, clearing({"P"}));
  // Each scope gets its own bit, so the merged value tells which scopes were on the chain: 1 for
  // the inner block, 2 for the twin, 4 for the outer block.
  record_secret_range(b.ctx, inactive(1), inner, inner_ranges[0].start, inner_ranges[0].end);
  record_secret_range(b.ctx, inactive(2), twin, inner_ranges[0].start, inner_ranges[0].end);
  record_secret_range(b.ctx, inactive(4), outer, outer_ranges[0].start, outer_ranges[0].end);
  // The build has to come after the last scope range and secret range are added. A scope range
  // appended later makes the locator unusable, as the next test shows.
  build_secret_range_index(b.ctx);
  ASSERT_NE(built_scope_locator(b.ctx), nullptr);

  const TextSize size = static_cast<TextSize>(b.source.size());
  std::vector<std::optional<SecretContext>> located;
  // One answer per offset from 0 to the source size inclusive, so the position in this vector
  // equals the offset when the answers are compared below.
  for (TextSize offset = 0; offset <= size; ++offset) located.push_back(secret_context_at(b.ctx, offset));
  const std::optional<SecretContext> in_twin = secret_context_at(b.ctx, b.offset_of("c = 3"));
  ASSERT_TRUE(in_twin);
  // The twin gives 2 and the outer block gives 4, so the result is 6. A 1 in it would mean that
  // the inner block had won the tie or had been taken for an ancestor.
  EXPECT_EQ(in_twin->inactive_restrictions, 2 | 4);

  // Without the built locator the queries scan the ranges; the answers are the same.
  b.ctx.narrowing.secret_index.scopes.reset();
  ASSERT_EQ(built_scope_locator(b.ctx), nullptr);
  for (TextSize offset = 0; offset <= size; ++offset) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(secret_context_at(b.ctx, offset), located[offset]);
  }
}

// A locator describes the list of scope ranges as it was when built. Once the list has grown it
// must be refused, or the queries would go on answering with the old innermost scope.
TEST(SecretContextAt, ScopeLocatorLeftBehindByLaterRangesIsNotUsed) {
  NarrowBuilt b = build_narrowed("local a = 1\ndo\n  local b = 2\nend\n");
  const ScopeIndex block = b.scope_at("local b");
  const ScopeRange range = ranges_of(b, block).at(0);
  record_secret_range(b.ctx, inactive(1), block, range.start, range.end);
  build_secret_range_index(b.ctx);
  ASSERT_NE(built_scope_locator(b.ctx), nullptr);
  // A scope range appended after the index: the locator no longer covers the list, and the
  // narrower range's scope (outside the chain of the block's range) decides.
  const ScopeIndex stray = b.ctx.open_scope(ScopeIndex(0));
  b.ctx.scope_ranges.push_back(ScopeRange{b.offset_of("b = 2"), b.offset_of("b = 2") + 5, stray});
  EXPECT_EQ(built_scope_locator(b.ctx), nullptr);
  EXPECT_EQ(innermost_scope_at(b.ctx, b.offset_of("b = 2")), stray);
  EXPECT_FALSE(secret_context_at(b.ctx, b.offset_of("b = 2")));
  // This offset lies before the 5 bytes of the stray range, so the block is still innermost and
  // its range applies.
  EXPECT_TRUE(secret_context_at(b.ctx, b.offset_of("local b")));
}

// Calls of `Health` with the local `unit`, a literal, and `unit` after a reassignment.
constexpr std::string_view kCalls =
    "local function Health(unit) end\n"
    "local function Plain(unit) end\n"
    "local unit = \"player\"\n"
    "Health(unit) --A\n"
    "Health(\"player\") --B\n"
    "unit = \"target\"\n"
    "Health(unit) --C\n"
    "Plain(unit) --D\n";

// Each predicate of the callee has to be cleared, either by restriction bits that are all inactive
// or by an entry that names it. With bits 7 the cooldown predicate still lacks bit 8 and stays in
// force, while 15 clears it. A name that is not a known restriction is not cleared by bits, not
// even by 63.
TEST(CallSecretCleared, PredicatesClearedByRestrictionsOrEntries) {
  struct Case {
    const char* name;
    std::vector<std::string> when;
    SecretContext context;
    bool want;
  };
  SecretContext everything;
  everything.all_cleared = true;
  const std::vector<Case> cases = {
      {"all cleared", {"Custom"}, everything, true},
      {"restriction bits inactive", {"SecretWhenInCombat"}, inactive(1), true},
      {"other restriction inactive", {"SecretWhenInCombat"}, inactive(2), false},
      {"some of several bits inactive", {"SecretWhenCooldownsRestricted"}, inactive(7), false},
      {"all of several bits inactive", {"SecretWhenCooldownsRestricted"}, inactive(15), true},
      {"unknown predicate needs an entry", {"Custom"}, inactive(63), false},
      {"entry without bindings", {"Custom"}, clearing({"Other", "Custom"}), true},
      {"entry for another predicate", {"Custom"}, clearing({"Other"}), false},
      {"one of two predicates cleared", {"Custom", "SecretWhenInCombat"}, clearing({"Custom"}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own file, because both the callee's metadata and the recorded ranges
    // are written into the built context and would carry over.
    NarrowBuilt b = build_narrowed(kCalls);
    const FunctionIndex health = with_meta(b, "Health", secret_when(c.when));
    record_over_file(b, c.context);
    const std::vector<ExprId> args = call_args_at(b, "Health(unit) --A");
    EXPECT_EQ(call_secret_cleared(b.ctx, health, args, b.offset_of("Health(unit) --A"), false), c.want);
  }
}

// A callee without predicates has nothing an entry could match, and the empty list does not count
// as cleared. The all_cleared flag does not look at predicates, so it still works.
TEST(CallSecretCleared, WithoutPredicatesOnlyAllClearedClears) {
  NarrowBuilt b = build_narrowed(kCalls);
  const FunctionIndex plain = with_meta(b, "Plain", core::SecretMeta{});
  record_over_file(b, clearing({"Custom"}));
  const std::vector<ExprId> args = call_args_at(b, "Plain(unit)");
  const TextSize at = b.offset_of("Plain(unit)");
  EXPECT_FALSE(call_secret_cleared(b.ctx, plain, args, at, false));
  SecretContext everything;
  everything.all_cleared = true;
  // Recorded over the same span as the first range. The two are merged at the query, so the flag
  // is seen next to the entry for Custom.
  record_over_file(b, everything);
  EXPECT_TRUE(call_secret_cleared(b.ctx, plain, args, at, false));
}

// An entry with bound arguments clears a call only if the call passes the bound value for one of
// the listed parameter names. A name the callee does not have is passed over, so `nope` followed
// by `unit` matches while `nope` alone does not.
TEST(CallSecretCleared, BoundArgumentsMatchTheSameValue) {
  struct Case {
    const char* call;
    std::vector<std::string> callee_params;
    bool want;
  };
  const std::vector<Case> cases = {
      {"Health(unit) --A", {"unit"}, true},
      {"Health(unit) --A", {"nope", "unit"}, true},
      {"Health(unit) --A", {"nope"}, false},
      {"Health(\"player\") --B", {"unit"}, false},
      {"Health(unit) --C", {"unit"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.callee_params.size()));
    NarrowBuilt b = build_narrowed(kCalls);
    const FunctionIndex health = with_meta(b, "Health", secret_when({"Custom"}));
    // The key is taken from call A in each case, also when the call under test is B or C. B passes
    // a literal, which has a different key from the local although the local was set to the same
    // text. C passes the same local, but after an assignment to it, so the value is no longer the
    // bound one.
    const std::optional<SecretValueKey> key = secret_value_key(b.ctx, call_args_at(b, "Health(unit) --A").at(0));
    ASSERT_TRUE(key);
    ASSERT_TRUE(std::holds_alternative<SecretKeySymbol>(*key));
    record_over_file(b, clearing({"Custom"}, {BoundArgument{*key, c.callee_params}}));
    EXPECT_EQ(call_secret_cleared(b.ctx, health, call_args_at(b, c.call), b.offset_of(c.call), false), c.want);
  }
}

// The first field of the call site picks how bindings are judged. Mode 1 accepts them without
// looking at arguments, mode 2 accepts just an empty list, and mode 0 compares them with the
// arguments of the call.
TEST(SecretContextArgMatches, Modes) {
  NarrowBuilt b = build_narrowed(kCalls);
  const FunctionIndex health = *local_function(b, "Health");
  const std::vector<BoundArgument> bound = {BoundArgument{SecretKeyString{"x"}, {"unit"}}};
  const std::vector<ExprId> args = call_args_at(b, "Health(unit) --A");
  auto site = [&](std::uint8_t mode) { return CallSite{mode, false, 0, health, args}; };
  EXPECT_TRUE(secret_context_arg_matches(b.ctx, bound, 0, 10, site(1)));
  EXPECT_FALSE(secret_context_arg_matches(b.ctx, bound, 0, 10, site(2)));
  EXPECT_TRUE(secret_context_arg_matches(b.ctx, {}, 0, 10, site(2)));
  // The binding wants the string x for `unit`, while this call passes a local, so comparing the
  // arguments fails.
  EXPECT_FALSE(secret_context_arg_matches(b.ctx, bound, 0, 10, site(0)));
  // A missing argument is nil.
  const std::vector<BoundArgument> nil = {BoundArgument{SecretKeyNil{}, {"unit"}}};
  EXPECT_TRUE(secret_context_arg_matches(b.ctx, nil, 0, 10, CallSite{0, false, 0, health, {}}));
  EXPECT_FALSE(secret_context_arg_matches(b.ctx, nil, 0, 10, site(0)));
}

// Restriction bits and all_cleared are decided before any call matters, so those cases hold even
// in mode 2. Bindings make the difference for entries: the same entry for Custom clears in mode 1
// and fails in mode 2, and in mode 0 the bound string does not match the local passed.
TEST(PredicateCleared, ContextAndSite) {
  NarrowBuilt b = build_narrowed(kCalls);
  const FunctionIndex health = *local_function(b, "Health");
  const std::vector<ExprId> args = call_args_at(b, "Health(unit) --A");
  const std::vector<BoundArgument> bound = {BoundArgument{SecretKeyString{"x"}, {"unit"}}};
  SecretContext everything;
  everything.all_cleared = true;
  struct Case {
    const char* name;
    const char* predicate;
    SecretContext context;
    std::uint8_t mode;
    bool want;
  };
  const std::vector<Case> cases = {
      {"all cleared, whatever the predicate", "Custom", everything, 2, true},
      {"its restrictions inactive", "SecretWhenInCombat", inactive(1), 2, true},
      {"another restriction inactive", "SecretWhenInCombat", inactive(2), 2, false},
      {"an unknown predicate is no restriction", "Custom", inactive(63), 2, false},
      {"an entry without bindings, no call", "Custom", clearing({"Custom"}), 2, true},
      {"an entry for another predicate", "Custom", clearing({"Other"}), 1, false},
      {"bindings against any call", "Custom", clearing({"Custom"}, bound), 1, true},
      {"bindings with no call known", "Custom", clearing({"Custom"}, bound), 2, false},
      {"bindings against a call passing another value", "Custom", clearing({"Custom"}, bound), 0, false},
  };
  for (const Case& c : cases) {
    const CallSite site{c.mode, false, b.offset_of("Health(unit) --A"), health, args};
    EXPECT_EQ(predicate_cleared(b.ctx, c.context, c.predicate, site), c.want) << c.name;
  }
}

// Preconditions whose failure is Error or unset are passed over. Of the rest each must be
// satisfied, and there must be at least one, so a callee that has just an Error precondition gives
// false even when that one is satisfied.
TEST(CallPreconditionsSatisfied, OnlyReturningPreconditionsCount) {
  using F = core::SecretFailure;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::optional<F>>> preconditions;
    std::vector<std::string> satisfied;
    bool want;
  };
  const std::vector<Case> cases = {
      {"satisfied", {{"Cmp", F::ReturnNothing}}, {"Cmp"}, true},
      {"with error return", {{"Cmp", F::ReturnWithError}}, {"Cmp"}, true},
      {"not satisfied", {{"Cmp", F::ReturnNothing}}, {"Other"}, false},
      {"error preconditions never count", {{"Cmp", F::Error}}, {"Cmp"}, false},
      {"no failure mode", {{"Cmp", std::nullopt}}, {"Cmp"}, false},
      {"error ones are skipped", {{"Cmp", F::ReturnNothing}, {"Aura", F::Error}}, {"Cmp"}, true},
      {"each one needed", {{"Cmp", F::ReturnNothing}, {"Two", F::ReturnNothing}}, {"Cmp"}, false},
      {"none declared", {}, {"Cmp"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowBuilt b = build_narrowed(kCalls);
    core::SecretMeta meta;
    for (const auto& [name, failure] : c.preconditions)
      meta.preconditions.push_back(core::SecretPrecondition{name, failure, std::nullopt});
    const FunctionIndex health = with_meta(b, "Health", meta);
    SecretContext context;
    // The entries have no bindings, so they hold for whatever the call passes and the outcome
    // depends on the names alone.
    for (const std::string& s : c.satisfied) context.satisfied.push_back(SecretSatisfyEntry{s, {}, 0, 0});
    record_over_file(b, context);
    const std::vector<ExprId> args = call_args_at(b, "Health(unit) --A");
    EXPECT_EQ(call_preconditions_satisfied(b.ctx, health, args, b.offset_of("Health(unit) --A"), false), c.want);
  }
  NarrowBuilt b = build_narrowed(kCalls);
  // No metadata, no recorded range and no arguments: the answer is a plain false.
  EXPECT_FALSE(call_preconditions_satisfied(b.ctx, *local_function(b, "Plain"), {}, 0, false));
}

// `t.a` written before, inside a loop after, and nothing written to `t.c`.
constexpr std::string_view kWrites =
    "local t = {a = 1, b = 2}\n"
    "t.a = 3 --w1\n"
    "for i = 1, 2 do\n"
    "  local q = 1 --inloop\n"
    "  t.b = 4 --w2\n"
    "end\n"
    "local last = 1\n";

// A clear of a path such as `t.a` stops holding once a field named in the path is assigned on the
// same root. The assignment must lie within the entry's span and either come before the query or
// share a loop with it.
TEST(PathWrittenSince, FieldWritesOnTheRootEndAClear) {
  NarrowBuilt b = build_narrowed(kWrites);
  const SymbolIndex t = *b.symbol("t", ScopeIndex(0));
  // Makes sure that both writes were recorded. Without them the cases that expect false would pass
  // for the wrong reason.
  ASSERT_GE(b.ctx.ir.field_assignments.size(), 2u);
  const TextSize end = static_cast<TextSize>(b.source.size());
  const TextSize w1 = b.offset_of("t.a = 3");
  const TextSize w2 = b.offset_of("t.b = 4");
  struct Case {
    const char* name;
    std::vector<std::string> segments;
    TextSize start, end, offset;
    bool want;
  };
  // The path `t.x.a` is ended by a write to `t.a`, since any segment that matches is enough. At
  // `local q` the write to `t.b` comes later in the text but has already run from the second pass
  // of the loop on, so it counts. With the entry ending at w2, which is exclusive, it does not.
  const std::vector<Case> cases = {
      {"written before the query", {"a"}, 0, end, b.offset_of("local last"), true},
      {"any segment counts", {"x", "a"}, 0, end, b.offset_of("local last"), true},
      {"not yet written", {"a"}, 0, end, b.offset_of("t = {"), false},
      {"write outside the entry", {"a"}, w1 + 1, end, b.offset_of("local last"), false},
      {"other field", {"c"}, 0, end, b.offset_of("local last"), false},
      {"later write in the query's loop", {"b"}, 0, end, b.offset_of("local q"), true},
      {"later write in the loop outside the entry", {"b"}, 0, w2, b.offset_of("local q"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SecretValueKey key = SecretKeyPath{c.segments, t, 0, 0};
    EXPECT_EQ(path_written_since(b.ctx, key, c.start, c.end, c.offset), c.want);
  }
  // A key for the symbol itself has no path, so writes to fields of `t` do not end its clear.
  EXPECT_FALSE(path_written_since(b.ctx, SecretKeySymbol{t, 0, 0}, 0, end, b.offset_of("local last")));
}

// A store class with a secret field, a plain field and a parent with its own predicate.
struct SecretTables {
  TableIndex parent, unit_frame, plain;
  StoreRef store;
};
// The parent is added first because the frame refers to it by index. Custom is declared on both
// tables so that the merged list shows whether duplicates are dropped.
SecretTables secret_tables() {
  TestStoreBuilder s;
  SecretTables out;
  TableInfo parent;
  parent.decl_strings_b = {"Base", "Custom"};
  out.parent = s.table(parent);
  TableInfo frame;
  frame.decl_strings_b = {"Custom", "SecretWhenInCombat"};
  frame.parents = {out.parent};
  FieldInfo hp;
  hp.ty = ValueType::secret(ValueType::number());
  frame.fields.insert_or_assign("hp", hp);
  FieldInfo name;
  name.ty = ValueType::string();
  frame.fields.insert_or_assign("name", name);
  out.unit_frame = s.table(frame);
  out.plain = s.table();
  out.store = s.build();
  return out;
}

// The table's own predicates come before those of its parents, and a repeated name keeps its first
// place, which gives Custom, SecretWhenInCombat, Base. An empty list and no list differ: a plain
// table or `any` has no predicates, while a type that may be something other than a table has no
// answer.
TEST(TypeSecretPredicates, TablesAndTheirParentsFirstSeenOrder) {
  const SecretTables tables = secret_tables();
  NarrowBuilt b = build_narrowed("local x = 1\n", tables.store);
  using List = std::optional<std::vector<std::string>>;
  EXPECT_EQ(type_secret_predicates(b.ctx, ValueType::table(tables.unit_frame)),
            List({"Custom", "SecretWhenInCombat", "Base"}));
  EXPECT_EQ(type_secret_predicates(b.ctx, ValueType::table(tables.plain)), List(std::vector<std::string>{}));
  EXPECT_EQ(type_secret_predicates(b.ctx, ValueType::any()), List(std::vector<std::string>{}));
  EXPECT_EQ(type_secret_predicates(b.ctx, ValueType::union_of({ValueType::table(tables.plain), ValueType::string()})),
            std::nullopt);
  EXPECT_EQ(type_secret_predicates(b.ctx, ValueType::table()), std::nullopt);
}

// Nil adds no table but does not spoil the result. One member that is not an identified table
// fails the whole union. An opaque alias is looked through, a secret wrapper is not.
TEST(CollectTableRefs, WhichTypesStandForTables) {
  const SecretTables tables = secret_tables();
  struct Case {
    const char* name;
    ValueType type;
    bool ok;
    std::vector<TableIndex> ids;
  };
  const std::vector<Case> cases = {
      {"any", ValueType::any(), true, {}},
      {"nil", ValueType::nil(), true, {}},
      {"table", ValueType::table(tables.plain), true, {tables.plain}},
      {"table without id", ValueType::table(), false, {}},
      {"union of tables and nil",
       ValueType::union_of({ValueType::table(tables.plain), ValueType::table(tables.parent), ValueType::nil()}), true,
       {tables.plain, tables.parent}},
      {"union with a string", ValueType::union_of({ValueType::table(tables.plain), ValueType::string()}), false, {}},
      {"opaque alias", ValueType::opaque_alias("A", ValueType::table(tables.parent)), true, {tables.parent}},
      {"secret table", ValueType::secret(ValueType::table(tables.plain)), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TableIndex> out;
    EXPECT_EQ(collect_table_refs(c.type, out), c.ok);
    // The output is compared on success alone, because a failed call may already have added the
    // tables it met before the member that failed.
    if (c.ok) {
      EXPECT_EQ(out, c.ids);
    }
  }
}

// A read on a receiver is cleared when the type's predicates all are, or when an entry marks a
// secret field of that same receiver as accessible. The frame type needs Custom,
// SecretWhenInCombat and Base, so bit 1 alone leaves two in force.
TEST(ReceiverSecretCleared, PredicatesOrAnAccessibleField) {
  const SecretTables tables = secret_tables();
  constexpr std::string_view source =
      "local frame, other = {}, {}\n"
      "local hp = frame.hp --read\n"
      "local v = other.hp --other\n";
  struct Case {
    const char* name;
    SecretContext context;
    bool union_with_string;
    bool want;
  };
  auto field_entry = [](std::string field, bool other_receiver) {
    SecretContext c;
    c.fields.push_back(SecretFieldEntry{std::move(field), SecretKeyNil{}, 0, 0});
    c.fields.back().start = other_receiver ? 1 : 0;  // marks which receiver's key to use below
    return c;
  };
  SecretContext everything;
  everything.all_cleared = true;
  const std::vector<Case> cases = {
      {"nothing recorded", SecretContext{}, false, false},
      {"all cleared", everything, false, true},
      {"restrictions clearing only some predicates", inactive(1), false, false},
      {"entries clear without matching bindings",
       [] {
         // The entries clear Custom and Base, and bit 1 clears SecretWhenInCombat. The bound
         // string matches nothing in the source, which shows that bindings are not compared for a
         // receiver.
         SecretContext c = clearing({"Custom", "Base"}, {BoundArgument{SecretKeyString{"zz"}, {"p"}}});
         c.inactive_restrictions = 1;
         return c;
       }(),
       false, true},
      {"all cleared even for a union with string", everything, true, true},
      {"accessible secret field", field_entry("hp", false), false, true},
      {"accessible field that is not secret", field_entry("name", false), false, false},
      {"field unknown to the type", field_entry("mana", false), false, false},
      {"another receiver's field", field_entry("hp", true), false, false},
      {"predicates fail on a union with string", inactive(63), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowBuilt b = build_narrowed(source, tables.store);
    // The receivers of `frame.hp` and `other.hp`.
    auto receiver_of = [&](std::string_view root) {
      // Finds the receiver by walking the expressions for a read of `hp` whose receiver, once
      // wrappers are skipped, is the wanted local. The receiver is returned as it stands in the
      // access, wrappers included.
      const SymbolIndex symbol = *b.symbol(root, ScopeIndex(0));
      for (std::size_t i = 0; i < b.ctx.exprs.size(); ++i) {
        const auto* a = b.ctx.exprs[i].as<Expr::FieldAccess>();
        if (!a || a->name != "hp") continue;
        const auto* ref = b.ctx.expr(skip_transparent_wrappers(b.ctx, a->receiver)).as<Expr::SymbolRef>();
        if (ref && ref->symbol == symbol) return a->receiver;
      }
      throw std::runtime_error("no read of hp");
    };
    const std::vector<ExprId> receivers = {receiver_of("frame"), receiver_of("other")};
    SecretContext context = c.context;
    for (SecretFieldEntry& f : context.fields) {
      // Keys depend on the built file, so they cannot be written in the case table. The marker in
      // start picks the receiver here and is then reset, since it must not be taken for an offset
      // once the context is recorded.
      f.receiver = *secret_value_key(b.ctx, receivers[f.start == 1 ? 1 : 0]);
      f.start = 0;
    }
    record_over_file(b, context);
    const ValueType type = c.union_with_string
                               ? ValueType::union_of({ValueType::table(tables.unit_frame), ValueType::string()})
                               : ValueType::table(tables.unit_frame);
    // The question is always about `frame`. In the case with the other receiver the entry holds
    // the key of `other`, so the same field name is not enough.
    EXPECT_EQ(receiver_secret_cleared(b.ctx, type, receivers[0], b.offset_of("frame.hp")), c.want);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

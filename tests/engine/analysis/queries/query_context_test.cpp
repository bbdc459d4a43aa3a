// The per-thread query record: the standard and call-site records, restoring, conditions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "platform/guard.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using core::FlavorSet;
using testing::ContextBuilder;

SecretContext cleared_all() {
  SecretContext context;
  context.all_cleared = true;
  return context;
}

// In these tests bit 1 clears SecretWhenInCombat and bit 2 clears SecretWhenEncounterEvent, so 3
// clears both.
SecretContext inactive(std::uint8_t bits) {
  SecretContext context;
  context.inactive_restrictions = bits;
  return context;
}

// A context whose one clearing entry names the condition and tests no argument.
SecretContext clearing_entry(std::string condition) {
  SecretContext context;
  // The entry spans 0 to 50, and the tests that use it query at offset 10, inside that span.
  context.cleared.push_back(SecretClearEntry{{std::move(condition)}, {}, 0, 50});
  return context;
}

// Every test starts and ends on the default record.
class QueryContextTest : public ::testing::Test {
 protected:
  // The record belongs to the thread, and the tests share one thread, so a record left behind by
  // one test would change the results of the next.
  void SetUp() override { QueryContext::install(QueryContext{}); }
  void TearDown() override { QueryContext::install(QueryContext{}); }
};

TEST_F(QueryContextTest, StandardRecordForAnOffset) {
  struct Case {
    const char* name;
    std::vector<FlavorRange> flavor_ranges;
    FlavorSet configured;
    std::optional<SecretContext> secret;  // held over [10, 20)
    TextSize offset;
    bool has_secret_context;
    bool ruled_out;
  };
  // The two expected flags are independent. A block limited to classic rules secrets out without
  // any secret context, while restrictions alone provide a context and rule nothing out in
  // general.
  const Case cases[] = {
      {"nothing known", {}, FlavorSet(), std::nullopt, 12, false, false},
      {"inside a classic-only block", {{10, 20, FlavorSet::classic()}}, FlavorSet(), std::nullopt, 12, false, true},
      {"outside the classic-only block", {{10, 20, FlavorSet::classic()}}, FlavorSet(), std::nullopt, 25, false,
       false},
      {"a block that keeps retail", {{10, 20, FlavorSet(3)}}, FlavorSet(), std::nullopt, 12, false, false},
      // The configured flavors alone never rule secrets out here: type display applies them.
      {"configured classic, no facts", {}, FlavorSet::classic(), std::nullopt, 12, false, false},
      {"all cleared", {}, FlavorSet(), cleared_all(), 12, true, true},
      {"all cleared, offset outside", {}, FlavorSet(), cleared_all(), 25, false, false},
      {"restrictions only", {}, FlavorSet(), inactive(1), 12, true, false},
  };
  for (const Case& c : cases) {
    // A new builder for each case, so that ranges from an earlier case cannot reach a later one.
    ContextBuilder b;
    b.ctx().flavor_guarded_ranges = c.flavor_ranges;
    b.ctx().configured_flavors = c.configured;
    if (c.secret) b.ctx().narrowing.secret_ranges.push_back(SecretRange{*c.secret, b.root(), 10, 20});
    {
      // `for_offset` installs the record for the offset and returns the one it replaced. The guard
      // keeps that and reinstalls it at the end of the block, which the two checks after the block
      // rely on.
      QueryContextGuard guard(QueryContext::for_offset(b.ctx(), c.offset));
      EXPECT_EQ(QueryContext::current().secret_context != nullptr, c.has_secret_context) << c.name;
      EXPECT_EQ(secrets_ruled_out(), c.ruled_out) << c.name;
      EXPECT_FALSE(QueryContext::current().call_site) << c.name;
    }
    EXPECT_FALSE(secrets_ruled_out()) << c.name;
    EXPECT_EQ(QueryContext::current().secret_context, nullptr) << c.name;
  }
}

TEST_F(QueryContextTest, FlavorFactOfTheScopeRulesSecretsOut) {
  ContextBuilder b;
  const ScopeIndex inner = b.scope(b.root(), 10, 40);
  // The fact starts at 20 inside a scope that runs from 10 to 40. Offset 25 comes after it and is
  // affected, while 15 lies in the same scope but before the fact.
  b.ctx().scope_flavor_guards[inner] = {FlavorGuard{20, FlavorSet::classic() | FlavorSet::classic_era()}};
  {
    QueryContextGuard guard(QueryContext::for_offset(b.ctx(), 25));
    EXPECT_TRUE(secrets_ruled_out());
  }
  {
    QueryContextGuard guard(QueryContext::for_offset(b.ctx(), 15));
    EXPECT_FALSE(secrets_ruled_out());
  }
}

TEST_F(QueryContextTest, FailureUnderRunGuardedLeavesThePreviousRecord) {
  ContextBuilder b;
  b.ctx().narrowing.secret_ranges.push_back(SecretRange{cleared_all(), b.root(), 0, 100});
  QueryContext outer;
  outer.secrets_ruled_out = true;
  QueryContext::install(outer);
  // The exception unwinds through the guard, whose destructor restores `outer` before
  // `run_guarded` turns the failure into a result. The return type is spelled out because the
  // lambda has no return statement to deduce it from.
  const auto result = platform::run_guarded("query", [&]() -> int {
    QueryContextGuard guard(QueryContext::for_offset(b.ctx(), 5));
    EXPECT_NE(QueryContext::current().secret_context, nullptr);
    throw std::runtime_error("midway");
  });
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(secrets_ruled_out());
  // This is the check that tells the two records apart: the one for offset 5 has everything
  // cleared, so it rules secrets out just as `outer` does, but only `outer` has no secret context.
  EXPECT_EQ(QueryContext::current().secret_context, nullptr);
}

TEST_F(QueryContextTest, CallRecordsNestAndRestore) {
  ContextBuilder b;
  core::SecretMeta meta;
  meta.when.push_back(core::SecretPredicate{"SecretWhenInCombat", std::nullopt});
  Function callee;
  callee.secret = core::SecretMetaBox(std::move(meta));
  const FunctionIndex f = b.function(std::move(callee));
  // A callee without secret conditions, used below to show that the flag is carried over from the
  // enclosing record.
  const FunctionIndex plain = b.function();
  const ExprId arg = b.constant(core::ValueType::number());
  b.ctx().narrowing.secret_ranges.push_back(SecretRange{inactive(1), b.root(), 0, 50});

  QueryContextGuard query(QueryContext::for_offset(b.ctx(), 10));
  const QueryContext& at_offset = QueryContext::current();
  ASSERT_NE(at_offset.secret_context, nullptr);
  // The pointer is copied before the call record takes over, so that it can be compared with that
  // record's pointer.
  const std::shared_ptr<const SecretContext> shared = at_offset.secret_context;
  // One inactive restriction is not enough to rule out all secrets at an offset. It counts only
  // once a callee is known whose conditions it covers.
  EXPECT_FALSE(secrets_ruled_out());
  {
    const ExprId args[] = {arg};
    // The callee's one condition is SecretWhenInCombat, which bit 1 clears, so the flag rises for
    // the duration of this call.
    QueryContextGuard call(QueryContext::for_call(b.ctx(), args, true, 12, f));
    const QueryContext& record = QueryContext::current();
    ASSERT_TRUE(record.call_site);
    EXPECT_EQ(record.call_site->args, std::vector<ExprId>{arg});
    EXPECT_EQ(record.call_site->function, f);
    EXPECT_EQ(record.call_site->offset, 12u);
    EXPECT_TRUE(record.call_site->skips_self);
    // The clone shares the immutable secret context.
    EXPECT_EQ(record.secret_context, shared);
    EXPECT_TRUE(secrets_ruled_out());
    {
      // A callee without secret conditions leaves the flag as it was.
      QueryContextGuard nested(QueryContext::for_call(b.ctx(), {}, false, 14, plain));
      EXPECT_TRUE(secrets_ruled_out());
      EXPECT_EQ(QueryContext::current().call_site->function, plain);
    }
    // The nested guard has gone, so the outer call's record is current again.
    EXPECT_EQ(QueryContext::current().call_site->function, f);
  }
  EXPECT_FALSE(QueryContext::current().call_site);
  EXPECT_FALSE(secrets_ruled_out());
  {
    // The same plain callee directly under the offset record: the flag was false there and stays
    // false, so an empty list of conditions does not count as all of them cleared.
    QueryContextGuard call(QueryContext::for_call(b.ctx(), {}, false, 12, plain));
    EXPECT_FALSE(secrets_ruled_out());
  }
}

TEST_F(QueryContextTest, CallRuledOutOnlyWhenEveryConditionIsCleared) {
  struct Case {
    const char* name;
    std::vector<std::string> conditions;
    std::optional<SecretContext> secret;
    bool ruled_out;
  };
  // With conditions, each one must be cleared: bit 1 is not enough for a callee that has two.
  // Without conditions only a fully cleared context rules secrets out, so "no conditions" with bit
  // 1 stays false.
  const Case cases[] = {
      {"its one condition cleared", {"SecretWhenInCombat"}, inactive(1), true},
      {"condition not cleared", {"SecretWhenInCombat"}, inactive(2), false},
      {"one of two cleared", {"SecretWhenInCombat", "SecretWhenEncounterEvent"}, inactive(1), false},
      {"both cleared", {"SecretWhenInCombat", "SecretWhenEncounterEvent"}, inactive(3), true},
      {"all cleared, no conditions", {}, cleared_all(), true},
      {"no conditions", {}, inactive(1), false},
      {"no secret context", {"SecretWhenInCombat"}, std::nullopt, false},
      {"cleared by an entry without argument tests",
       {"CustomThing"},
       clearing_entry("CustomThing"),
       true},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    core::SecretMeta meta;
    for (const std::string& name : c.conditions) meta.when.push_back(core::SecretPredicate{name, std::nullopt});
    Function callee;
    callee.secret = core::SecretMetaBox(std::move(meta));
    const FunctionIndex f = b.function(std::move(callee));
    if (c.secret) b.ctx().narrowing.secret_ranges.push_back(SecretRange{*c.secret, b.root(), 0, 50});
    // The order matters: `for_call` starts from the current record, so the secret context of the
    // offset has to be installed first. The guards are destroyed in reverse, which takes the
    // records off again in the right order.
    QueryContextGuard query(QueryContext::for_offset(b.ctx(), 10));
    QueryContextGuard call(QueryContext::for_call(b.ctx(), {}, false, 10, f));
    EXPECT_EQ(secrets_ruled_out(), c.ruled_out) << c.name;
  }
}

TEST_F(QueryContextTest, MayBeSecret) {
  ContextBuilder b;
  // The default record: every condition may be secret.
  for (const char* name : {"SecretWhenInCombat", "SecretWhenEncounterEvent", "Unknown"}) EXPECT_TRUE(QueryContext::may_be_secret(b.ctx(), name));
  b.ctx().narrowing.secret_ranges.push_back(SecretRange{inactive(1), b.root(), 0, 50});
  QueryContextGuard query(QueryContext::for_offset(b.ctx(), 10));
  // Bit 1 clears this name alone. The other restriction is still active and an unfamiliar name is
  // not cleared by it, so both may still be secret.
  EXPECT_FALSE(QueryContext::may_be_secret(b.ctx(), "SecretWhenInCombat"));
  EXPECT_TRUE(QueryContext::may_be_secret(b.ctx(), "SecretWhenEncounterEvent"));
  EXPECT_TRUE(QueryContext::may_be_secret(b.ctx(), "Unknown"));
}

TEST_F(QueryContextTest, UnderDefaultShowsTheDefaultRecordAndRestores) {
  QueryContext outer;
  // Both fields are given values that differ from the default, so that the nested block can show
  // them gone and the checks after it can show them back.
  outer.secrets_ruled_out = true;
  outer.call_site = CallSite{{}, FunctionIndex(3), 7, false};
  QueryContext::install(outer);
  {
    // The guard has to be kept in a variable: a discarded one would be destroyed at the end of the
    // statement and bring `outer` back before the checks.
    auto nested = QueryContextGuard::under_default();
    EXPECT_FALSE(secrets_ruled_out());
    EXPECT_FALSE(QueryContext::current().call_site);
  }
  EXPECT_TRUE(secrets_ruled_out());
  EXPECT_EQ(QueryContext::current().call_site, outer.call_site);
}

TEST_F(QueryContextTest, EachThreadHasItsOwnRecord) {
  QueryContext here;
  here.secrets_ruled_out = true;
  QueryContext::install(here);
  // Starts as true, so the check fails unless the thread really wrote its own false. The join
  // comes before the read, which makes the shared variable free of a race.
  bool other_thread_flag = true;
  std::thread([&] { other_thread_flag = secrets_ruled_out(); }).join();
  EXPECT_FALSE(other_thread_flag);
  EXPECT_TRUE(secrets_ruled_out());
}

// Presenting a callee without its call: no argument list, and clearing entries that test
// arguments no longer apply, while the same entry clears the condition for a real call.
TEST_F(QueryContextTest, CalleeOnlySiteSeesNoCall) {
  ContextBuilder b;
  const SymbolIndex self = b.local("self", b.root());
  const SymbolIndex unit = b.local("unit", b.root());
  core::SecretMeta meta;
  meta.when.push_back(core::SecretPredicate{"CustomThing", std::nullopt});
  Function callee;
  // `self` is the first parameter, so a method call that skips it matches its arguments from
  // `unit` on.
  callee.args = {self, unit};
  callee.secret = core::SecretMetaBox(std::move(meta));
  const FunctionIndex f = b.function(std::move(callee));
  // The entry binds the method's `unit` parameter to nil: an empty argument list matches it.
  SecretContext context;
  context.cleared.push_back(SecretClearEntry{{"CustomThing"}, {BoundArgument{SecretKeyNil{}, {"unit"}}}, 0, 50});
  b.ctx().narrowing.secret_ranges.push_back(SecretRange{context, b.root(), 0, 50});
  const ExprId constant = b.constant(core::ValueType::number());
  // A method call without arguments. Its callee is a mere number constant, as the function is
  // passed to `for_call` separately.
  Expr::Call call_expr;
  call_expr.callee = constant;
  call_expr.range = TextRange{20, 30};
  call_expr.method_call = true;
  const ExprId call = b.expr(call_expr);

  QueryContextGuard query(QueryContext::for_offset(b.ctx(), 10));
  {
    QueryContextGuard site(QueryContext::for_call(b.ctx(), f, std::nullopt));
    const QueryContext& record = QueryContext::current();
    ASSERT_TRUE(record.call_site);
    // No argument list is different from an empty one: here no call is known, so nothing can be
    // said about `unit`, and an entry that requires it to be nil does not apply.
    EXPECT_FALSE(record.call_site->args);
    EXPECT_EQ(record.call_site->function, f);
    EXPECT_FALSE(secrets_ruled_out());
    EXPECT_TRUE(QueryContext::may_be_secret(b.ctx(), "CustomThing"));
  }
  {
    // An expression that is not a call keeps the callee alone too.
    QueryContextGuard site(QueryContext::for_call(b.ctx(), f, constant));
    EXPECT_FALSE(QueryContext::current().call_site->args);
    EXPECT_FALSE(secrets_ruled_out());
  }
  {
    QueryContextGuard site(QueryContext::for_call(b.ctx(), f, call));
    const CallSite& record = *QueryContext::current().call_site;
    // A real call with zero arguments: after `self` is skipped, `unit` gets no value and so counts
    // as nil. That matches the entry, clears CustomThing and raises the flag.
    EXPECT_EQ(record.args, std::vector<ExprId>{});
    // The offset is the start of the call's range, 20, and not the offset 10 of the query around
    // it.
    EXPECT_EQ(record.offset, 20u);
    EXPECT_TRUE(record.skips_self);
    EXPECT_TRUE(secrets_ruled_out());
    {
      // Nested: the callee-only record leaves the flag its caller set.
      QueryContextGuard nested(QueryContext::for_call(b.ctx(), f, std::nullopt));
      // On its own the callee-only record did not raise the flag, so the true seen here was
      // inherited from the call record. The argument list is not inherited.
      EXPECT_TRUE(secrets_ruled_out());
      EXPECT_FALSE(QueryContext::current().call_site->args);
    }
    // The call record is back, with its empty but present argument list.
    EXPECT_TRUE(QueryContext::current().call_site->args);
  }
  EXPECT_FALSE(QueryContext::current().call_site);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

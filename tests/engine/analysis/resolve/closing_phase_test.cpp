// The phase after the iterations: its frame (flags, hook order, limits), the postponed
// calls and the enum value kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Records which driver hooks ran and what the flags said at that moment.
class RecordingDriverHooks : public resolve::ResolveHooks {
 public:
  // The overridden hooks are const, so what they record has to be mutable.
  mutable std::vector<std::string> log;
  mutable std::vector<ExprId> resolved_calls;

  // Logs the flag as it stands during the call, since its value after the phase would not show
  // whether it was set in time. The returned number gives each call a type.
  std::optional<ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call&) const override {
    resolved_calls.push_back(id);
    log.push_back(std::string("call finishing=") + (ctx.call_state.finishing_pending_calls ? "1" : "0"));
    return ValueType::number();
  }
  void settle_deferred_class_fields(AnalysisContext& ctx) const override { log.push_back("settle " + flags(ctx)); }
  void finish_deferred_globals(AnalysisContext& ctx) const override { log.push_back("globals " + flags(ctx)); }

 private:
  // One character per flag in a fixed order, with a dash for a flag not set. "G--" would mean that
  // only the globals' flag is set.
  static std::string flags(const AnalysisContext& ctx) {
    return std::string(ctx.call_state.deferred_globals_finished ? "G" : "-") +
           (ctx.resolve.resolution_finished ? "F" : "-") +
           (ctx.resolve_state.final_propagation_active ? "P" : "-");
  }
};

void run_closing(AnalysisContext& ctx) {
  // The memo is sized here, after the test has built its expressions, because its size has to
  // follow theirs. Tests therefore finish building before they call this helper.
  resolve::size_memo(ctx);
  // The lists start empty, so whatever the phase does comes from the context alone.
  resolve::WorkLists lists;
  resolve::run_closing_phase(ctx, lists);
}

TEST(ClosingPhase, FlagsAndDriverHooksInOrder) {
  ContextBuilder b;
  auto hooks = std::make_shared<RecordingDriverHooks>();
  b.ctx().resolve_state.hooks = hooks;
  run_closing(b.ctx());
  // Class fields settle first; the globals' flag is set right after their pass; finished last.
  EXPECT_EQ(hooks->log, (std::vector<std::string>{"settle ---", "globals ---"}));
  EXPECT_TRUE(b.ctx().call_state.deferred_globals_finished);
  EXPECT_TRUE(b.ctx().resolve.resolution_finished);
  EXPECT_FALSE(b.ctx().resolve_state.final_propagation_active);
  // No call was postponed, so this flag is never raised; with postponed calls it is set and stays
  // set, as a later test checks.
  EXPECT_FALSE(b.ctx().call_state.finishing_pending_calls);
}

TEST(ClosingPhase, RunsWholeAtTheWorkLimit) {
  ContextBuilder b;
  // A merge with a single number branch, which would give `x` an easy type if the phase still
  // resolved expressions.
  const SymbolIndex x = b.local("x", b.root(), b.expr(Expr::BranchMerge{{b.constant(ValueType::number())}}));
  b.ctx().incomplete_reason = "earlier message";
  // The counter starts at the limit, so no work is left for resolving expressions. The phase still
  // has to run both driver hooks and set its final flags; only `x` stays without a type.
  b.ctx().resolve_state.resolve_expr_calls = resolve::RESOLVE_WORK_LIMIT;
  auto hooks = std::make_shared<RecordingDriverHooks>();
  b.ctx().resolve_state.hooks = hooks;
  run_closing(b.ctx());
  EXPECT_EQ(hooks->log.size(), 2u);
  EXPECT_TRUE(b.ctx().resolve.resolution_finished);
  EXPECT_FALSE(b.ctx().resolve_state.final_propagation_active);
  EXPECT_FALSE(b.ctx().last_version(x).resolved.has_value());
  // Reaching the limit here must not replace a reason recorded before.
  EXPECT_EQ(b.ctx().incomplete_reason, "earlier message");
}

TEST(ClosingPhase, PostponedCallsTakenOnceInIdOrder) {
  ContextBuilder b;
  const ExprId callee = b.constant(ValueType::function());
  const ExprId first = b.expr(Expr::Call{.callee = callee});
  const ExprId second = b.expr(Expr::Call{.callee = callee});
  const ExprId third = b.expr(Expr::Call{.callee = callee});
  // Ids grow in the order of creation, so this list is deliberately unsorted. The expected order
  // is first, second, third, with each call resolved once.
  b.ctx().call_state.pending_generic_calls = {third, first, second};
  auto hooks = std::make_shared<RecordingDriverHooks>();
  b.ctx().resolve_state.hooks = hooks;
  run_closing(b.ctx());
  EXPECT_TRUE(b.ctx().call_state.pending_generic_calls.empty());
  EXPECT_TRUE(b.ctx().call_state.finishing_pending_calls);
  EXPECT_EQ(hooks->resolved_calls, (std::vector<ExprId>{first, second, third}));
  // The first log entry is a call, so postponed calls come before the class fields and globals are
  // handled, and the flag is already up when the first one is resolved.
  EXPECT_EQ(hooks->log.front(), "call finishing=1");
}

// An enum table of the file with one field per value type; kind 1 on entry.
TableIndex enum_table(ContextBuilder& b, const std::vector<std::optional<ValueType>>& values, bool key_enum = false) {
  TableInfo info;
  // Starting as a number enum makes a string result proof that the phase changed the kind.
  info.kind = model::TABLE_NUMBER_ENUM;
  info.key_enum = key_enum;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A missing type becomes an expression of unknown type, which stands for a value that could
    // not be resolved.
    const ExprId value = values[i] ? b.constant(*values[i]) : b.expr(Expr::Unknown{});
    info.fields.insert_or_assign("F" + std::to_string(i), field_of(value));
  }
  return b.table(info);
}

TEST(ClosingPhase, EnumKindsWithoutTypedValues) {
  ContextBuilder b;
  // None of these three values says anything about the kind, so the table keeps the one it came
  // with.
  const TableIndex untyped = enum_table(b, {std::nullopt, ValueType::nil(), ValueType::any()});
  TableInfo empty_string_enum;
  empty_string_enum.kind = model::TABLE_STRING_ENUM;
  const TableIndex no_fields = b.table(empty_string_enum);
  // The number value would make this a number enum if values counted. The kind is set to string on
  // the next line, so a key enum whose values were wrongly read would show up as changed.
  const TableIndex key_enum = enum_table(b, {ValueType::number()}, true);
  b.ctx().table_mut(key_enum).kind = model::TABLE_STRING_ENUM;
  TableInfo plain;
  // A string value alone must not turn an ordinary table into an enum.
  plain.fields.insert_or_assign("a", field_of(b.constant(ValueType::string())));
  const TableIndex not_enum = b.table(plain);
  run_closing(b.ctx());
  EXPECT_EQ(b.ctx().table(untyped).kind, model::TABLE_NUMBER_ENUM);
  EXPECT_EQ(b.ctx().table(no_fields).kind, model::TABLE_STRING_ENUM);
  EXPECT_EQ(b.ctx().table(key_enum).kind, model::TABLE_STRING_ENUM);
  EXPECT_EQ(b.ctx().table(not_enum).kind, model::TABLE_NOT_ENUM);
}

TEST(ClosingPhase, EnumKindsFromFieldValues) {
  struct Case {
    const char* what;
    std::vector<std::optional<ValueType>> values;
    std::uint8_t kind;
  };
  // Nil, Any and untyped values are left out first. If all the remaining values are strings, the
  // result is a string enum; a single other value, such as the boolean in the last row, makes it a
  // number enum.
  const Case cases[] = {
      {"all strings", {ValueType::string_literal("a"), ValueType::string_literal("b")}, model::TABLE_STRING_ENUM},
      {"a number among strings", {ValueType::string_literal("a"), ValueType::number()}, model::TABLE_NUMBER_ENUM},
      {"nil, Any and untyped values ignored",
       {ValueType::nil(), ValueType::string_literal("a"), ValueType::any(), std::nullopt},
       model::TABLE_STRING_ENUM},
      {"a boolean among strings", {ValueType::string(), ValueType::boolean()}, model::TABLE_NUMBER_ENUM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContextBuilder b;
    const TableIndex t = enum_table(b, c.values);
    run_closing(b.ctx());
    EXPECT_EQ(b.ctx().table(t).kind, c.kind);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

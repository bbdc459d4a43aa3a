// into_result after a resolution: the stamped memo becomes one optional type per
// expression of the set-up, the limit message and the result block survive.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Checks what finish() carries from a worked-on context into the FileAnalysis. The first test
// drives the expression memo through setting, clearing and forgetting, then reads the plain
// optional types that come out. The second fills the resolve block by hand and expects it back
// unchanged, so neither test runs a real resolution.
TEST(ResultHandOver, TheMemoIsCompactedToTheExpressionsOfTheSetUp) {
  ContextBuilder b;
  const ExprId kept = b.constant(ValueType::number());
  const ExprId forgotten = b.constant(ValueType::string());
  const ExprId cleared = b.constant(ValueType::boolean());
  const ExprId never = b.constant(ValueType::nil());
  resolve::size_memo(b.ctx());
  // Created after size_memo, so it lies outside the range the memo was sized for. The result is
  // expected to hold four entries, one for each constant made before the sizing.
  const ExprId pushed_later = b.constant(ValueType::number());
  resolve::set_memo(b.ctx(), cleared, ValueType::boolean());
  // Invalidates the entry just set for cleared. The order matters: kept and forgotten are set
  // after this call, so only they hold live entries at that point.
  resolve::clear_all(b.ctx());
  resolve::set_memo(b.ctx(), kept, ValueType::number());
  resolve::set_memo(b.ctx(), forgotten, ValueType::string());
  // Drops one entry and leaves the others, unlike clear_all.
  resolve::forget(b.ctx(), forgotten);
  // A late expression can still be given a type, yet it must not lengthen the handed-over memo.
  resolve::set_memo(b.ctx(), pushed_later, ValueType::number());
  b.ctx().incomplete_reason = "expression resolution exceeded depth limit (20000)";

  const FileAnalysis result = b.finish();
  ASSERT_EQ(result.expr_type_memo.size(), 4u);
  EXPECT_LT(result.expr_type_memo.size(), result.exprs.size());
  EXPECT_EQ(result.expr_type_memo[kept.value()], ValueType::number());
  EXPECT_FALSE(result.expr_type_memo[forgotten.value()]);
  EXPECT_FALSE(result.expr_type_memo[cleared.value()]);
  EXPECT_FALSE(result.expr_type_memo[never.value()]);
  EXPECT_EQ(result.incomplete_reason, "expression resolution exceeded depth limit (20000)");
  EXPECT_FALSE(result.derived_tables.is_set());
}

TEST(ResultHandOver, TheResultBlockOfTheResolutionSurvives) {
  ContextBuilder b;
  const SymbolIndex p = b.local("p", b.root());
  b.ctx().resolve.scope_event_payloads[ScopeIndex(0)] = {ValueType::string()};
  b.ctx().resolve.inferred_param_marks[p] = {3, 4};
  b.ctx().resolve.field_def_sites.push_back(FieldDefSite{.field_name = "x", .already_defined = true});
  b.ctx().resolve.resolution_finished = true;
  const FileAnalysis result = b.finish();
  EXPECT_EQ(result.resolve.scope_event_payloads.at(ScopeIndex(0)), std::vector<ValueType>{ValueType::string()});
  EXPECT_EQ(result.resolve.inferred_param_marks.at(p), (std::vector<std::uint32_t>{3, 4}));
  ASSERT_EQ(result.resolve.field_def_sites.size(), 1u);
  EXPECT_EQ(result.resolve.field_def_sites[0].field_name, "x");
  EXPECT_TRUE(result.resolve.resolution_finished);
  // No limit message was set here, so finishing must not invent one.
  EXPECT_FALSE(result.incomplete_reason);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

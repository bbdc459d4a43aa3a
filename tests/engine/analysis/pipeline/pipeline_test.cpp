// The per-file entry: the production tables reach the context, any input comes out as
// a FileAnalysis, and a limit message of the resolution reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/pipeline/production_tables.hpp"
#include "engine/analysis/resolve/fixpoint_driver.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolving_context.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {
namespace {

std::shared_ptr<const syntax::SyntaxTree> tree_of(std::string_view source) {
  return std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
}

// Nothing is added to the builder, so whatever the tests find comes from their own source text.
StoreRef store() { return TestStoreBuilder().build(); }

// The context must hold the very tables that `production_tables()` hands out: services, resolution
// hooks and narrowing hooks are each compared with that one source.
TEST(Pipeline, TheContextRunsUnderTheProductionTables) {
  const AnalysisContext ctx = pipeline::resolved_context(tree_of("local a = 1\nprint(a)\n"), store(), {});
  const pipeline::ProductionTables& tables = pipeline::production_tables();
  EXPECT_EQ(ctx.services, tables.services);
  EXPECT_EQ(ctx.resolve_state.hooks, tables.resolve);
  EXPECT_EQ(ctx.ir_state.narrowing_hooks, tables.narrowing);
  // The frame of the resolution is gone once the entry returns.
  EXPECT_EQ(resolve::context_under_resolution(ctx), nullptr);
}

// What matters is that every input returns at all. The one expectation checks the services, since
// broken input has no particular result to compare with.
TEST(Pipeline, AnyInputBecomesAnAnalysis) {
  // The string of raw bytes is given an explicit length because it starts with a zero byte; built
  // from the literal alone it would be empty. The parentheses nest 30000 deep, which a parser or
  // walk recursing without a limit could not survive.
  const std::vector<std::string> inputs = {
      "",
      "local function f(a, b) return a + b end\nlocal t = { f(1, 2), x = f }\n",
      "if then end end (((",
      std::string("\x00\xff\xfe local \x01 = = \x80", 16),
      std::string(30000, '(') + "1" + std::string(30000, ')'),
      "x = " + std::string(30000, '-') + "1\n",
  };
  for (const std::string& source : inputs) {
    // The trace is cut to 40 characters so that a failure on the nested input does not print all
    // 60001 of them.
    SCOPED_TRACE(source.substr(0, 40));
    const FileAnalysis analysis = pipeline::analyze_file(tree_of(source), store(), {});
    EXPECT_EQ(analysis.services, pipeline::production_tables().services);
  }
}

// The row in the services table and the direct call must give the same type for every expression.
// Each side gets its own context from the same source, because both calls take the context as
// mutable and neither may answer from what the other left in it.
TEST(Pipeline, TheResolutionRowsAnswerAsTypeResolutionDoes) {
  const std::string source = "local a = 1\nlocal b = a .. 'x'\nlocal t = { a, b }\nlocal n = #t\n";
  AnalysisContext through_row = pipeline::resolved_context(tree_of(source), store(), {});
  AnalysisContext direct = pipeline::resolved_context(tree_of(source), store(), {});
  // The loop uses one id for both contexts, so they must hold equally many expressions.
  ASSERT_EQ(through_row.exprs.size(), direct.exprs.size());
  for (std::size_t i = 0; i < direct.exprs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(through_row.services->resolve_expr(through_row, ExprId(i)), resolve::resolve_expr(direct, ExprId(i)));
  }
  // Outside a resolution nothing is compared loosely; a call without bindings has no map.
  const core::ValueType s = core::ValueType::string();
  // The two types are identical, so the false cannot come from a mismatch: it comes from there
  // being no resolution under way.
  EXPECT_FALSE(through_row.services->types_structurally_compatible(through_row, s, s, 0));
  EXPECT_EQ(through_row.services->call_binding_map(through_row, ExprId(0)), std::nullopt);
}

// Both keys are computed, `k` and `k .. 'b'`, so the entries are kept apart from named fields, and
// their value types must be found by resolving the expressions.
TEST(Pipeline, TheFieldRowsAnswerThroughTypeResolution) {
  AnalysisContext ctx =
      pipeline::resolved_context(tree_of("local k = 'a'\nlocal t = { [k] = 1, [k .. 'b'] = 'x' }\n"), store(), {});
  // With exactly one table holding such entries, `begin()` below is certain to be the one from the
  // source.
  ASSERT_EQ(ctx.table_entries.size(), 1u);
  const TableIndex table = ctx.table_entries.begin()->first;
  const std::optional<std::vector<core::ValueType>> values =
      ctx.services->resolve_field_type_in_chain(ctx, table, false);
  ASSERT_TRUE(values);
  // The types follow the order of the entries: 1 gives number, then 'x' gives string.
  EXPECT_EQ(*values, (std::vector<core::ValueType>{core::ValueType::number(), core::ValueType::string()}));
  std::vector<core::ValueType> types{core::ValueType::table(), core::ValueType::number()};
  // The vector is filtered in place: of table and number only number is left.
  ctx.services->retain_types_failing_check(ctx, types);
  EXPECT_EQ(types, std::vector<core::ValueType>{core::ValueType::number()});
}

// Runs the real fixpoint driver with stages that do no work, then follows its message through the
// conversion into the result.
TEST(Pipeline, TheNonConvergenceMessageReachesTheAnalysis) {
  AnalysisContext ctx = pipeline::resolved_context(tree_of("local a = {}\n"), store(), {});
  // The context has already been through one resolution. Clearing the reason ensures that a
  // message found later stems from the run below.
  ctx.incomplete_reason.reset();
  resolve::FixpointStages never_settling;
  never_settling.set_up = [](AnalysisContext&) { return resolve::WorkLists{}; };
  never_settling.inner_phase = [](AnalysisContext&, resolve::WorkLists&) {};
  // Every round asks for another one, so the run can end only at the driver's own limit.
  never_settling.finish = [](AnalysisContext&, resolve::WorkLists&) { return resolve::IterationOutcome::NextIteration; };
  never_settling.closing = [](AnalysisContext&, resolve::WorkLists&) {};
  resolve::run_fixpoint(ctx, never_settling);
  // The message contains the table and expression counts, so it has to be built before the context
  // is moved from.
  const std::string expected = resolve::non_convergence_message(ctx.tables.size(), ctx.exprs.size());
  const FileAnalysis analysis = into_result(std::move(ctx));
  EXPECT_EQ(analysis.incomplete_reason, expected);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

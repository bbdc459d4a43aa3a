// The secret context at scale: 2,000 secret-guarded blocks holding 10,000 calls (the IR
// build with the production narrowing hooks, recording one range per block, then one
// clearing question per call), and 1,000 dotted wrapper definitions with 1,000 calls of
// them (the guard lookup of every call). Sizes double so near-linear growth shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/production_hooks.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/narrowing/secret_narrowing.hpp"
#include "engine/analysis/secret_range_index.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using namespace orvane::engine::analysis::narrowing;
namespace syntax = orvane::syntax;

// Shared by the text generator and the calls counter, so the reported count follows the text.
constexpr int kCallsPerBlock = 5;

// Called inside both timing loops, so parsing counts towards their times along with the IR build.
// The context is used without the local tree pointer afterwards, and callers reach the tree
// through ctx.tree.
AnalysisContext build(const std::string& source) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  ir::IrBuildHooks hooks;
  hooks.narrowing = production_narrowing_hooks();
  return ir::build_ir(tree, testing::TestStoreBuilder().build(), ir::AnalysisOptions{}, hooks);
}

// Health and unit are declared once at the top, so all blocks call the same function with the same
// local.
std::string guarded_blocks(std::int64_t blocks) {
  std::string s = "local function Health(unit) end\nlocal function ShouldBeSecret(unit) end\nlocal unit = 'player'\n";
  for (std::int64_t i = 0; i < blocks; ++i) {
    s += "if not ShouldBeSecret(unit) then\n";
    for (int c = 0; c < kCallsPerBlock; ++c) s += "  Health(unit)\n";
    s += "end\n";
  }
  return s;
}

// Looks the name up from scope 0 and returns the function of the first version whose source is a
// function literal. The result is empty when the name is unknown or no version has such a source,
// so a caller that dereferences it directly must know the name is declared.
std::optional<FunctionIndex> local_function(const AnalysisContext& ctx, std::string_view name) {
  const std::optional<SymbolIndex> s = lookup_name(ctx, SymbolNameRef::name(name), ScopeIndex(0));
  if (!s) return std::nullopt;
  for (const SymbolVersion& v : ctx.symbol(*s).versions)
    if (v.source)
      if (const auto* f = ctx.expr(*v.source).as<Expr::FunctionLiteral>()) return f->function;
  return std::nullopt;
}

// Build, one range per `then` block bound to `unit` (what the condition walk records for
// `not ShouldBeSecret(unit)`), the index, and one question per call of Health.
void BM_GuardedBlocks(benchmark::State& state) {
  const std::int64_t blocks = state.range(0);
  const std::string source = guarded_blocks(blocks);
  std::size_t cleared = 0;
  for (auto _ : state) {
    // Built anew in each iteration because the steps below change it: they mark Health, record
    // ranges and build the index.
    AnalysisContext ctx = build(source);
    const FunctionIndex health = *local_function(ctx, "Health");
    orvane::core::SecretMeta meta;
    // The generated text has no annotation for Health, so the condition is attached by hand. The
    // clear entry below uses the same string, and the two must be kept equal.
    meta.when.push_back({"SecretWhenUnitHealthMaxRestricted", std::nullopt});
    ctx.function_mut(health).secret = orvane::core::SecretMetaBox(meta);
    std::vector<const Expr::Call*> calls;
    // Keeping only statement calls leaves out the ShouldBeSecret calls in the conditions, so each
    // block gives five entries. The pointers refer into ctx.exprs and are read until the iteration
    // ends, so nothing in between may move those expressions.
    for (std::size_t i = 0; i < ctx.exprs.size(); ++i)
      if (const auto* c = ctx.exprs[i].as<Expr::Call>(); c && c->as_statement) calls.push_back(c);
    // Walks a copy, so the loop stays valid whatever record_secret_range does to the context.
    for (const ScopeRange& r : std::vector<ScopeRange>(ctx.scope_ranges)) {
      if (r.scope == ScopeIndex(0)) continue;
      // Every collected call passes the same unit, so the first one's argument supplies the key
      // for all ranges. The empty check guards the access to calls[0].
      const std::optional<SecretValueKey> key = calls.empty() ? std::nullopt : secret_value_key(ctx, calls[0]->args[0]);
      SecretContext c;
      c.cleared.push_back(SecretClearEntry{{"SecretWhenUnitHealthMaxRestricted"},
                                           {BoundArgument{key.value_or(SecretKeyNil{}), {"unit"}}}, 0, 0});
      record_secret_range(ctx, std::move(c), r.scope, r.start, r.end);
    }
    // Comes after the last range is recorded and before the first question, so the index covers
    // all blocks.
    build_secret_range_index(ctx);
    // Reset so that the counter reports one iteration and not the sum of all.
    cleared = 0;
    for (const Expr::Call* c : calls)
      cleared += call_secret_cleared(ctx, health, std::span<const ExprId>(c->args.begin(), c->args.end()),
                                     c->range.start, false);
    benchmark::DoNotOptimize(cleared);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["calls"] = static_cast<double>(blocks * kCallsPerBlock);
  state.counters["cleared"] = static_cast<double>(cleared);
}
BENCHMARK(BM_GuardedBlocks)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

std::string wrappers(std::int64_t count) {
  std::string s = "local M = {}\n";
  // For count = 1 the text is "if M.w0(x) then end" followed by the definition of M.w0, whose body
  // returns "not canaccessvalue(v)".
  for (std::int64_t i = 0; i < count; ++i) s += "if M.w" + std::to_string(i) + "(x) then end\n";
  for (std::int64_t i = 0; i < count; ++i)
    s += "function M.w" + std::to_string(i) + "(v) return not canaccessvalue(v) end\n";
  return s;
}

// The wrappers are defined after the calls, so every guard lookup goes through the
// dotted definitions.
void BM_DottedWrappers(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  const std::string source = wrappers(count);
  for (auto _ : state) {
    AnalysisContext ctx = build(source);
    std::size_t found = 0;
    for (syntax::SyntaxNode node : ctx.tree->root().descendant_nodes()) {
      // The walk also meets the canaccessvalue call in each wrapper body, so 1,000 wrappers lead
      // to 2,000 guard lookups.
      if (node.kind() != syntax::SyntaxKind::FunctionCall) continue;
      found += call_secret_guard(ctx, node, ScopeIndex(0)).has_value();
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["wrappers"] = static_cast<double>(count);
}
BENCHMARK(BM_DottedWrappers)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

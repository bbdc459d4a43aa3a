// Expression lowering and the statement walk: lowering throughput on a generated
// file dense in calls, field chains, tables and `and`/`or` (next to `luac5.1 -p`),
// and growth at n and 2n for long chains, deep and many blocks, and big tables.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/target_expressions.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"
#include "syntax/parser.hpp"

#include <lua.hpp>

#include "support/allocation_counter.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::syntax::AstExpr;
using orvane::syntax::Statement;
using orvane::syntax::SyntaxKind;
using orvane::syntax::SyntaxNode;
using orvane::syntax::SyntaxTree;

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

std::shared_ptr<const SyntaxTree> parse(const std::string& text) {
  return std::make_shared<const SyntaxTree>(orvane::syntax::parser::parse(text));
}

// Roughly `target` bytes of calls, field chains, tables and and/or values, in `do`
// blocks; the values go to globals, as Lua 5.1 counts every local of a chunk.
std::string dense_input(std::size_t target) {
  std::string s = "local a, b, c, d, e, f, g, h, o, t, x, y\n";
  while (s.size() < target) {
    s += "do\n";
    s += "v = a.b.c(d, e.f, { x = 1, y = g(h), [\"k\"] = 'v', 3, 4 }) and o:m(1, 's').n or t[x].y\n";
    s += "w = f(a and a.b and a.b.c, not x, -y, #t, x + y * 2 .. 'z') or { h, { e = e } }\n";
    s += "o:call(a.b:c(d), function(p) return p end, (x), ...)\n";
    s += "u = x == nil or y ~= nil and t.u.v.w:z()\n";
    s += "end\n";
  }
  return s;
}

// Lowers the call statements and assigned values of the root and its `do` blocks,
// all in the root scope.
std::size_t lower_root(AnalysisContext& ctx) {
  std::vector<Statement> statements;
  for (const Statement& s : ctx.tree->root().statements()) {
    if (s.kind() != Statement::Kind::Do) {
      statements.push_back(s);
      continue;
    }
    if (auto block = s.node().block())
      for (const Statement& inner : block->statements()) statements.push_back(inner);
  }
  for (const Statement& s : statements) {
    if (s.kind() == Statement::Kind::Call) {
      ir::lower_call_expression(ctx, s.node(), ScopeIndex(0), 0, true);
      continue;
    }
    if (auto values = s.node().child_node_of_kind(SyntaxKind::ExpressionList))
      for (const AstExpr& value : values->child_expressions()) ir::lower_subexpression(ctx, value, ScopeIndex(0));
    if (s.kind() != Statement::Kind::LocalAssign) continue;
    if (auto names = s.node().name_list())
      for (std::string& name : names->name_texts())
        declare_symbol(ctx, SymbolName::name(std::move(name)), ScopeIndex(0), DefNode{});
  }
  return ctx.exprs.size();
}

// Bytes the expression list holds, heap parts included.
std::size_t ir_bytes(const AnalysisContext& ctx) {
  std::size_t bytes = ctx.exprs.size() * sizeof(Expr);
  for (const Expr& e : ctx.exprs) {
    // One argument with its range is held in the call's own record.
    if (const auto* call = e.as<Expr::Call>(); call && call->args.size() > 1)
      bytes += call->args.size() * (sizeof(ExprId) + sizeof(TextRange));
    if (const auto* field = e.as<Expr::FieldAccess>()) bytes += field->name.capacity() > 15 ? field->name.capacity() : 0;
  }
  return bytes;
}

const std::string& dense_text(std::int64_t megabytes) {
  static std::map<std::int64_t, std::string> texts;
  std::string& text = texts[megabytes];
  if (text.empty()) text = dense_input(static_cast<std::size_t>(megabytes) << 20);
  return text;
}

// A fresh context with the root lowered: the timed part of one iteration, out of line
// so that a profile can collect it by name.
[[gnu::noinline]] AnalysisContext lowered_context(const std::shared_ptr<const SyntaxTree>& tree) {
  AnalysisContext ctx = new_context(empty_store(), tree);
  lower_root(ctx);
  return ctx;
}

// Lowering alone: the tree is parsed once, outside the timing. The allocations are
// counted in one run before the timed ones, which run with the counting off, so the
// timing holds no counting.
void BM_LowerDenseFile(benchmark::State& state) {
  const std::string& text = dense_text(state.range(0));
  const auto tree = parse(text);
  std::size_t exprs = 0;
  std::size_t bytes = 0;
  std::size_t allocations = 0;
  {
    const std::size_t allocations_before = orvane::bench::allocations();
    AnalysisContext ctx = new_context(empty_store(), tree);
    exprs = lower_root(ctx);
    allocations = orvane::bench::allocations() - allocations_before;
    bytes = ir_bytes(ctx);
  }
  orvane::bench::set_counting(false);
  for (auto _ : state) {
    AnalysisContext ctx = lowered_context(tree);
    state.PauseTiming();
    { AnalysisContext dropped = std::move(ctx); }
    state.ResumeTiming();
  }
  orvane::bench::set_counting(true);
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
  state.counters["exprs_per_KB"] = static_cast<double>(exprs) * 1024.0 / static_cast<double>(text.size());
  state.counters["IR_bytes_per_source_byte"] = static_cast<double>(bytes) / static_cast<double>(text.size());
  state.counters["allocs_per_KB"] = static_cast<double>(allocations) * 1024.0 / static_cast<double>(text.size());
}
BENCHMARK(BM_LowerDenseFile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Lua 5.1's own loader on the same text: what `luac5.1 -p` does, without the process.
void BM_LuaLoadDenseFile(benchmark::State& state) {
  const std::string& text = dense_text(state.range(0));
  lua_State* lua = luaL_newstate();
  bool ok = true;
  for (auto _ : state) {
    ok = luaL_loadbuffer(lua, text.data(), text.size(), "=dense") == 0;
    lua_pop(lua, 1);
  }
  lua_close(lua);
  if (!ok) state.SkipWithError("Lua 5.1 refuses the generated text");
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_LuaLoadDenseFile)->Arg(4)->Unit(benchmark::kMillisecond);

// The left operand of every `and` proves `x` non-nil.
class OneFactPerLevel final : public ir::NarrowingHooks {
 public:
  std::vector<ir::ConditionFact> compute_condition_facts(AnalysisContext& ctx, const AstExpr&,
                                                         ScopeIndex scope) const override {
    return {{*lookup_name(ctx, SymbolNameRef::name("x"), scope), ir::CondFactKind::NonNil, std::nullopt}};
  }
};

// Lowers the value of the file's `return`.
void lower_returned(benchmark::State& state, const std::string& text,
                    std::shared_ptr<const ir::NarrowingHooks> hooks = nullptr) {
  const auto tree = parse(text);
  SyntaxNode value;
  for (SyntaxNode node : tree->root().descendant_nodes()) {
    if (node.kind() != SyntaxKind::ReturnStatement) continue;
    value = node.child_node_of_kind(SyntaxKind::ExpressionList)->first_child_expression()->node();
    break;
  }
  std::size_t exprs = 0;
  for (auto _ : state) {
    AnalysisContext ctx = new_context(empty_store(), tree);
    ctx.ir_state.narrowing_hooks = hooks;
    declare_symbol(ctx, SymbolName::name("x"), ScopeIndex(0), DefNode{});
    declare_symbol(ctx, SymbolName::name("o"), ScopeIndex(0), DefNode{});
    ir::lower_subexpression(ctx, *AstExpr::cast(value), ScopeIndex(0));
    exprs = ctx.exprs.size();
  }
  // What was lowered: a parser limit would show here as a count that stops growing.
  state.counters["exprs"] = static_cast<double>(exprs);
}

void BM_AndChain(benchmark::State& state) {
  std::string text = "return x";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += " and x";
  lower_returned(state, text, std::make_shared<OneFactPerLevel>());
}
BENCHMARK(BM_AndChain)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_MethodChain(benchmark::State& state) {
  std::string text = "return o";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += ":m()";
  lower_returned(state, text);
}
BENCHMARK(BM_MethodChain)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DottedTarget(benchmark::State& state) {
  std::string text = "local x\nx";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += ".m";
  text += " = 1\n";
  const auto tree = parse(text);
  const SyntaxNode target = tree->root().statements()[1].node().variable_list()->var_children()[0];
  std::size_t exprs = 0;
  for (auto _ : state) {
    AnalysisContext ctx = new_context(empty_store(), tree);
    declare_symbol(ctx, SymbolName::name("x"), ScopeIndex(0), DefNode{});
    ir::lower_target_path(ctx, target, ScopeIndex(0));
    exprs = ctx.exprs.size();
  }
  state.counters["exprs"] = static_cast<double>(exprs);
}
BENCHMARK(BM_DottedTarget)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BigTable(benchmark::State& state) {
  std::string text = "return {";
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const std::string n = std::to_string(i);
    text += i % 3 == 0 ? "k" + n + " = " + n + ", " : i % 3 == 1 ? "[\"s" + n + "\"] = 's', " : n + ", ";
  }
  text += "}";
  lower_returned(state, text);
}
BENCHMARK(BM_BigTable)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Assignments to plain names, so that blocks have something to close and join.
void assign_names(ir::StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  for (const SyntaxNode& target : node.variable_list()->var_children()) {
    if (target.kind() == SyntaxKind::NameRef)
      declare_symbol_version(site.ctx, SymbolName::name(*target.name_text()), site.scope, ir::def_node_of(node), false);
  }
}

void build_with_assignments(benchmark::State& state, const std::string& text) {
  const auto tree = parse(text);
  ir::WalkSteps steps = ir::default_walk_steps();
  steps.handler(Statement::Kind::Assign) = assign_names;
  ir::IrBuildHooks hooks;
  hooks.walk = &steps;
  std::size_t versions = 0;
  for (auto _ : state) {
    AnalysisContext ctx = ir::build_ir(tree, empty_store(), {}, hooks);
    versions = 0;
    for (const Symbol& symbol : ctx.symbols) versions += symbol.versions.size();
  }
  state.counters["versions"] = static_cast<double>(versions);
}

// Every block assigns a global of its own: closing a block looks only at what it changed.
void BM_ManyDoBlocks(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "do g" + std::to_string(i) + " = 1 end\n";
  build_with_assignments(state, text);
}
BENCHMARK(BM_ManyDoBlocks)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ManyWhileLoops(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "while c do g" + std::to_string(i) + " = 1 end\n";
  build_with_assignments(state, text);
}
BENCHMARK(BM_ManyWhileLoops)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Nested blocks below 10,000 assigned globals, the innermost assigning one of them:
// each block end lifts that one version, whatever the symbol count. The parser keeps
// about 490 nested blocks and leaves deeper ones unanalysed, hence the depths.
void BM_NestedDoBlocks(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "g" + std::to_string(i) + " = 1\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "do ";
  text += "g0 = 2 ";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "end ";
  build_with_assignments(state, text);
}
BENCHMARK(BM_NestedDoBlocks)->Arg(240)->Arg(480)->Unit(benchmark::kMillisecond);

// Every level assigns a global of its own, so each block end lifts all the deeper
// ones: the versions made grow with the square of the depth, as the closing asks.
void BM_NestedDoBlocksEachAssigning(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "do g" + std::to_string(i) + " = 1 ";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "end ";
  build_with_assignments(state, text);
}
BENCHMARK(BM_NestedDoBlocksEachAssigning)->Arg(240)->Arg(480)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Micro-benchmarks of the analysis queries that run hundreds of times per file:
// field lookup, the type relation, union shaping, candidate tables, key texts
// and the function-name scan. Allocations are counted per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/allocation_counter.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/candidate_tables.hpp"
#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/type_key_text.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/analysis/union_shaping.hpp"


namespace {

using namespace orvane::engine::analysis;
using orvane::core::ValueType;

// A store with the given extra tables and symbols after the empty store's `_G`.
StoreRef make_store(std::vector<TableInfo> tables, std::vector<Symbol> symbols = {}) {
  PreResolvedGlobals store = PreResolvedGlobals::empty();
  // The store's lists are copied out, extended and rebuilt. Existing records keep their positions
  // and the extra ones follow, so with `_G` at 0 the first table passed in gets global index 1.
  std::vector<TableInfo> all = store.tables.to_list();
  const std::uint64_t first_table = all.size();
  for (TableInfo& t : tables) all.push_back(std::move(t));
  store.tables = LayeredVec<TableInfo>::from_list(std::move(all));
  // Symbols follow the same rule: the given ones come after those the empty store already has, in
  // the order passed.
  std::vector<Symbol> all_symbols = store.symbols.to_list();
  for (Symbol& s : symbols) all_symbols.push_back(std::move(s));
  store.symbols = LayeredVec<Symbol>::from_list(std::move(all_symbols));
  (void)first_table;
  return std::make_shared<const PreResolvedGlobals>(std::move(store));
}

// The id is the size before the push, which is the position the new record takes. Swapping the two
// steps would give the id of the record after it.
TableIndex add_table(AnalysisContext& ctx, TableInfo info) {
  const TableIndex id(ctx.tables.size());
  ctx.tables.push_back(std::move(info));
  return id;
}

// Without a type argument `ty` stays empty and the field is described only by its value
// expression, as for a field of a table literal.
FieldInfo field(ExprId value, std::optional<ValueType> type = std::nullopt) {
  FieldInfo f;
  f.value_expr = value;
  f.ty = std::move(type);
  return f;
}

// Reports allocations per call of the measured body.
template <class Body>
void measure(benchmark::State& state, Body&& body) {
  // Read after the setup, so only allocations made while the loop runs enter the difference.
  const std::size_t before = orvane::bench::allocations();
  for (auto _ : state) body();
  const std::size_t allocations = orvane::bench::allocations() - before;
  // Averaged over all iterations, so an allocation made only by the first call fades towards zero
  // in a long run.
  state.counters["allocs/call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// The context is declared before `value` because members are initialised in that order and the
// expression is pushed into it. The fields that with_fields makes all share this one number
// constant.
struct FieldFixture {
  AnalysisContext ctx = new_context(make_store({}), nullptr);
  ExprId value = ctx.push_expr(Expr::Constant{ValueType::number()});
  TableInfo with_fields(int count, const std::string& prefix) const {
    TableInfo t;
    // Names run from prefix0 to prefix(count - 1); a count of 20 with prefix "f" gives f0 to f19,
    // which includes the "f10" looked up below.
    for (int i = 0; i < count; ++i) t.fields.insert_or_assign(prefix + std::to_string(i), field(value));
    return t;
  }
};

void BM_FindFieldOwnHit(benchmark::State& state) {
  FieldFixture f;
  const TableIndex t = add_table(f.ctx, f.with_fields(20, "f"));
  measure(state, [&] { benchmark::DoNotOptimize(find_field(f.ctx, t, "f10")); });
}
BENCHMARK(BM_FindFieldOwnHit);

void BM_FindFieldParentHit(benchmark::State& state) {
  FieldFixture f;
  // The prefixes "p" and "c" keep the two sets of names apart, so "p10" is not among the child's
  // own fields and can be found only through the parent.
  const TableIndex parent = add_table(f.ctx, f.with_fields(20, "p"));
  TableInfo child = f.with_fields(20, "c");
  child.parents = {parent};
  const TableIndex t = add_table(f.ctx, std::move(child));
  measure(state, [&] { benchmark::DoNotOptimize(find_field(f.ctx, t, "p10")); });
}
BENCHMARK(BM_FindFieldParentHit);

void BM_FindFieldBaseChain10(benchmark::State& state) {
  FieldFixture f;
  std::vector<TableIndex> chain;
  // The table number is part of the field name, so each name occurs in one table only: t10_2 is
  // the third field of the last table.
  for (int i = 0; i < 11; ++i) chain.push_back(add_table(f.ctx, f.with_fields(4, "t" + std::to_string(i) + "_")));
  // The links are set once all tables exist, because each needs the id of its successor. Eleven
  // tables take ten links, so the loop stops at 10 and the last table has no base.
  for (int i = 0; i < 10; ++i) f.ctx.table_mut(chain[i]).base = chain[i + 1];
  measure(state, [&] { benchmark::DoNotOptimize(find_field(f.ctx, chain[0], "t10_2")); });
}
BENCHMARK(BM_FindFieldBaseChain10);

void BM_FindFieldMissThroughStoreParent500(benchmark::State& state) {
  TableInfo parent;
  // These tables go into the store, so their value expression needs a global id; a local id like
  // the one in FieldFixture would belong to a context.
  for (int i = 0; i < 500; ++i) parent.fields.insert_or_assign("s" + std::to_string(i), field(ExprId::global(0)));
  AnalysisContext ctx = new_context(make_store({std::move(parent)}), nullptr);
  TableInfo child;
  // Global index 1 is the 500-field table, as make_store puts it right after `_G`. The child has
  // no fields of its own.
  child.parents = {TableIndex::global(1)};
  const TableIndex t = add_table(ctx, std::move(child));
  measure(state, [&] { benchmark::DoNotOptimize(find_field(ctx, t, "missing")); });
}
BENCHMARK(BM_FindFieldMissThroughStoreParent500);

void BM_IsSubtypeAnonymousTableAgainstClass50(benchmark::State& state) {
  FieldFixture f;
  TableInfo cls;
  cls.name = "Config";
  TableInfo literal;
  for (int i = 0; i < 50; ++i) {
    const std::string name = "field" + std::to_string(i);
    // Both tables have the same 50 names, but only the class states a type. For the literal the
    // type has to come from the value expression, a number constant, so each field matches.
    cls.fields.insert_or_assign(name, field(f.value, ValueType::number()));
    literal.fields.insert_or_assign(name, field(f.value));
  }
  const ValueType a = ValueType::table(add_table(f.ctx, std::move(literal)));
  const ValueType b = ValueType::table(add_table(f.ctx, std::move(cls)));
  // The memo belongs to the context and is not reset between calls, so whatever a call stores
  // there is still present for the next one.
  measure(state, [&] { benchmark::DoNotOptimize(is_subtype(f.ctx, f.ctx.expr_type_memo, a, b)); });
}
BENCHMARK(BM_IsSubtypeAnonymousTableAgainstClass50);

void BM_IsSubtypeUnions20(benchmark::State& state) {
  FieldFixture f;
  std::vector<ValueType> derived;
  std::vector<ValueType> bases;
  for (int i = 0; i < 20; ++i) {
    TableInfo base;
    base.name = "Base" + std::to_string(i);
    // The base is added first because the derived table needs its id as parent.
    const TableIndex b = add_table(f.ctx, std::move(base));
    TableInfo sub;
    sub.name = "Derived" + std::to_string(i);
    // Derived7 has only Base7 as parent, so each member of the first union is covered by exactly
    // one of the twenty members of the second.
    sub.parents = {b};
    derived.push_back(ValueType::table(add_table(f.ctx, std::move(sub))));
    bases.push_back(ValueType::table(b));
  }
  const ValueType a = ValueType::union_of(std::move(derived));
  const ValueType b = ValueType::union_of(std::move(bases));
  measure(state, [&] { benchmark::DoNotOptimize(is_subtype(f.ctx, f.ctx.expr_type_memo, a, b)); });
}
BENCHMARK(BM_IsSubtypeUnions20);

// 100 members: 50 named tables of 25 names, 50 containers of 10 shapes.
std::vector<ValueType> union_members(AnalysisContext& ctx) {
  const std::vector<ValueType> shapes = {ValueType::number(), ValueType::string(), ValueType::boolean(),
                                         ValueType::thread(), ValueType::userdata()};
  std::vector<ValueType> members;
  for (int i = 0; i < 50; ++i) {
    TableInfo named;
    // The names repeat after 25, so Class0 to Class24 each occur twice, on tables with different
    // ids.
    named.name = "Class" + std::to_string(i % 25);
    members.push_back(ValueType::table(add_table(ctx, std::move(named))));
    TableInfo container;
    // The remainders by 2 and by 5 together repeat after ten steps, which gives ten shapes with
    // five tables each. For i = 7 the key is a string (7 % 2 = 1) and the value a boolean (7 % 5 =
    // 2).
    container.key_type = shapes[static_cast<std::size_t>(i % 2)];
    container.value_type = shapes[static_cast<std::size_t>(i % 5)];
    members.push_back(ValueType::table(add_table(ctx, std::move(container))));
  }
  return members;
}

void BM_DedupUnionTables100(benchmark::State& state) {
  FieldFixture f;
  const ValueType u = ValueType::union_unchecked(union_members(f.ctx));
  // The union is copied into the call each time, as callers hand it over.
  measure(state, [&] { benchmark::DoNotOptimize(dedup_union_tables(f.ctx, u)); });
}
BENCHMARK(BM_DedupUnionTables100);

void BM_DropCoveredTables100(benchmark::State& state) {
  FieldFixture f;
  std::vector<ValueType> members;
  // Table i gets i % 12 + 1 names, starting at name i % 12 and wrapping at 12. Table 14 has n2, n3
  // and n4, while table 11 has all twelve names and so covers every other set.
  for (int i = 0; i < 100; ++i) {
    TableInfo t;
    // Field sets of growing size over a pool of 12 names: many cover others.
    for (int k = 0; k <= i % 12; ++k) t.fields.insert_or_assign("n" + std::to_string((i + k) % 12), field(f.value));
    members.push_back(ValueType::table(add_table(f.ctx, std::move(t))));
  }
  measure(state, [&] { benchmark::DoNotOptimize(drop_covered_tables(f.ctx, members)); });
}
BENCHMARK(BM_DropCoveredTables100);

void BM_ExprCandidateTablesOrChain1000(benchmark::State& state) {
  FieldFixture f;
  // The first constructor starts the chain and the loop adds 999 more, giving 1000 tables joined
  // by 999 `or` nodes.
  ExprId chain = f.ctx.push_expr(Expr::TableConstructor{add_table(f.ctx, {})});
  for (int i = 1; i < 1000; ++i) {
    const ExprId next = f.ctx.push_expr(Expr::TableConstructor{add_table(f.ctx, {})});
    // The chain so far becomes the left operand, so the tree leans left and the first table sits
    // 999 levels below the top.
    chain = f.ctx.push_expr(Expr::Binary{OperatorCode::Or, chain, next});
  }
  measure(state, [&] { benchmark::DoNotOptimize(expr_candidate_tables(f.ctx, chain)); });
}
BENCHMARK(BM_ExprCandidateTablesOrChain1000);

void BM_TypeKeyTextSelfReferencingTable(benchmark::State& state) {
  FieldFixture f;
  TableInfo t;
  t.key_type = ValueType::string();
  const TableIndex id = add_table(f.ctx, std::move(t));
  // The table can refer to itself only once its id is known, so the value type is filled in after
  // adding it. Writing out its type then leads back to the same table.
  f.ctx.table_mut(id).value_type = ValueType::table(id);
  const ValueType type = ValueType::table(id);
  measure(state, [&] { benchmark::DoNotOptimize(type_key_text(f.ctx, &type, 0)); });
}
BENCHMARK(BM_TypeKeyTextSelfReferencingTable);

void BM_FunctionSymbolNameStore50000(benchmark::State& state) {
  std::vector<Symbol> symbols;
  symbols.reserve(50000);
  for (int i = 0; i < 50000; ++i) {
    Symbol s;
    s.name = SymbolName::name("Global" + std::to_string(i));
    SymbolVersion v;
    // Symbol i holds function i, so no two symbols share a function and a search cannot end early.
    v.resolved = ValueType::function(FunctionIndex::global(static_cast<std::uint64_t>(i)));
    s.versions.push_back(std::move(v));
    symbols.push_back(std::move(s));
  }
  AnalysisContext ctx = new_context(make_store({}, std::move(symbols)), nullptr);
  // Held by the last symbol: the whole store is scanned.
  const FunctionIndex wanted = FunctionIndex::global(49999);
  measure(state, [&] { benchmark::DoNotOptimize(function_symbol_name(ctx, wanted)); });
}
BENCHMARK(BM_FunctionSymbolNameStore50000);

}  // namespace

BENCHMARK_MAIN();

// The analysis data model: record access by id against a plain checked vector
// index, layered reads, store clones, name lookup, visible versions and fact
// lookups. A counting allocator reports allocations per call ("allocs").
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"

// ---- counting allocator (malloc underneath; GCC cannot see that new and delete pair up)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Process-wide count of allocations, raised by the replaced operators below and read as a
// difference of two samples. Relaxed ordering is enough because the count guards no other data;
// only the increment itself must be atomic.
std::atomic<std::size_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for a request of zero bytes, which would be mistaken here for a lack of
  // memory, so zero is raised to one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array allocation is counted
// once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment, as aligned_alloc was first specified to
  // need: 40 bytes at alignment 32 become (40 + 31) / 32 * 32 = 64.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
// free takes memory from both malloc and aligned_alloc, so all the delete forms below come down to
// the same call and can ignore size and alignment. They must be replaced together with the new
// forms, or memory from malloc could reach a different allocator.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace orvane::engine::analysis;
using orvane::core::ValueType;

// Runs the loop and reports allocations per iteration.
template <class F>
void measured(benchmark::State& state, F&& body) {
  // Sampled after the caller's setup, so building the fixture does not show up in the result.
  const std::size_t before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state) body();
  const std::size_t after = g_allocations.load(std::memory_order_relaxed);
  // Must come after the loop, when iterations() is the number of passes run. The division is done
  // in double to keep fractions: 512 allocations in 1024 passes report 0.5.
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(state.iterations()));
}

// Size of the store's symbols, of the context's own symbols and of the plain vector alike. The id
// walk is reduced modulo this number, so one list of ids is in range for each of them.
constexpr std::size_t kRecords = 4096;

// A store with kRecords symbols and a context with kRecords own symbols.
struct Fixture {
  StoreRef store;
  AnalysisContext ctx;
  std::vector<Symbol> plain;
  std::vector<std::uint64_t> indexes;

  explicit Fixture(bool overlay = false) {
    PreResolvedGlobals s = PreResolvedGlobals::empty();
    std::vector<Symbol> shared(kRecords);
    for (auto& sym : shared) sym.versions.emplace_back();
    // Replaces the symbol list of the empty store instead of appending to it, so the global ids 0
    // to 4095 are exactly these records.
    s.symbols = LayeredVec<Symbol>::from_list(shared);
    // The store is frozen behind a pointer to const before the context is made over it; changes to
    // its symbols have to be finished by this point.
    store = std::make_shared<const PreResolvedGlobals>(std::move(s));
    ctx = new_context(store, nullptr);
    // The cast keeps the low eight bits, so symbol 300 gets 44. The plain vector is filled by the
    // same rule, which makes the baseline and the own-symbol benchmark add up the same values.
    for (std::size_t i = 0; i < kRecords; ++i) ctx.symbols.emplace_back().flag_a = static_cast<std::uint8_t>(i);
    plain.resize(kRecords);
    for (std::size_t i = 0; i < kRecords; ++i) plain[i].flag_a = static_cast<std::uint8_t>(i);
    // One copied symbol is enough for the "overlay in use" case. The reads still spread over all
    // 4096 store ids, so nearly all of them ask for a symbol that was not copied here.
    if (overlay) ctx.shared_symbol_copy(SymbolIndex::global(3));
    // A pseudo-random walk over the ids, as the analysis reads them.
    std::uint64_t x = 12345;
    for (std::size_t i = 0; i < 1024; ++i) {
      // A linear congruential step that relies on unsigned arithmetic wrapping at 64 bits. The
      // seed is fixed, so each run reads the ids in the same order.
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      // The low bits of such a generator repeat after short periods, so the upper 31 bits are
      // used; the remainder then lies between 0 and 4095.
      indexes.push_back((x >> 33) % kRecords);
    }
  }
};

// The baseline for the access benchmarks: the same ids and the same field, read from a bare vector
// with a bounds check.
void BM_CheckedVectorIndex(benchmark::State& state) {
  Fixture f;
  std::uint64_t sum = 0;
  measured(state, [&] {
    for (std::uint64_t i : f.indexes) sum += orvane::platform::checked_at(f.plain, i, "symbol").flag_a;
    benchmark::DoNotOptimize(sum);
  });
  // One pass makes 1024 reads, so the item rate is per read, while "allocs" stays per whole pass.
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_CheckedVectorIndex);

void BM_OwnSymbolAccess(benchmark::State& state) {
  Fixture f;
  std::uint64_t sum = 0;
  measured(state, [&] {
    // A plain SymbolIndex selects the context's own symbols; BM_SharedSymbolAccess uses
    // SymbolIndex::global to reach those of the store.
    for (std::uint64_t i : f.indexes) sum += f.ctx.symbol(SymbolIndex(i)).flag_a;
    benchmark::DoNotOptimize(sum);
  });
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_OwnSymbolAccess);

void BM_SharedSymbolAccess(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  std::uint64_t sum = 0;
  measured(state, [&] {
    for (std::uint64_t i : f.indexes) sum += f.ctx.symbol(SymbolIndex::global(i)).flag_a;
    benchmark::DoNotOptimize(sum);
  });
  state.SetItemsProcessed(state.iterations() * 1024);
  state.SetLabel(state.range(0) ? "overlay in use" : "empty overlay");
}
BENCHMARK(BM_SharedSymbolAccess)->Arg(0)->Arg(1);

void BM_LayeredGet(benchmark::State& state) {
  auto base = LayeredVec<std::uint64_t>::from_list(std::vector<std::uint64_t>(kRecords, 1));
  LayeredVec<std::uint64_t> layer = base;
  if (state.range(0)) {
    // Touches ids 0, 8, 16 up to 4088, that is 512 of the 4096 elements. This happens before the
    // timed loop, so only reads are measured.
    for (std::uint64_t i = 0; i < kRecords; i += 8) layer.get_mut(i) = 2;  // every eighth element overridden
  }
  // Needed only for its list of ids; the layered vector has the same length, so they are valid for
  // it too.
  Fixture f;
  std::uint64_t sum = 0;
  measured(state, [&] {
    for (std::uint64_t i : f.indexes) sum += layer.get(i);
    benchmark::DoNotOptimize(sum);
  });
  state.SetItemsProcessed(state.iterations() * 1024);
  state.SetLabel(state.range(0) ? "1/8 overridden" : "plain");
}
BENCHMARK(BM_LayeredGet)->Arg(0)->Arg(1);

void BM_StoreClone(benchmark::State& state) {
  PreResolvedGlobals s = PreResolvedGlobals::empty();
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  s.symbols = LayeredVec<Symbol>::from_list(std::vector<Symbol>(n));
  s.exprs = LayeredVec<Expr>::from_list(std::vector<Expr>(n));
  s.tables = LayeredVec<TableInfo>::from_list(std::vector<TableInfo>(n));
  SharedMap<SymbolIndex, orvane::core::ExternalLocation>::Map locations;
  // One location for every sixteenth symbol: 63 entries for n = 1000 and 62,500 for a million.
  for (std::size_t i = 0; i < n; i += 16) locations.emplace(SymbolIndex::global(i), orvane::core::ExternalLocation{});
  s.symbol_locations = SharedMap<SymbolIndex, orvane::core::ExternalLocation>::from_map(std::move(locations));
  for (auto _ : state) {
    // The clone dies at the end of each pass, so the time covers both the copy and its
    // destruction.
    PreResolvedGlobals clone = s;
    benchmark::DoNotOptimize(clone.symbols.len());
  }
}
// The sizes lie a thousandfold apart, which shows whether the cost of a clone depends on the
// number of records.
BENCHMARK(BM_StoreClone)->Arg(1000)->Arg(1000000)->Unit(benchmark::kNanosecond);

// `x` declared in the root, looked up from a scope 20 levels down.
void BM_LookupNameDeep(benchmark::State& state) {
  AnalysisContext ctx = new_context(std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty()), nullptr);
  declare_symbol(ctx, SymbolName::name("needle"), ScopeIndex(0), {});
  ScopeIndex scope(0);
  for (int i = 0; i < 20; ++i) {
    // Each new scope becomes the parent of the next one, so after the loop `scope` is the
    // innermost. Every level also declares a name of its own that does not match "needle".
    scope = ctx.open_scope(scope);
    declare_symbol(ctx, SymbolName::name("local" + std::to_string(i)), scope, {});
  }
  measured(state, [&] { benchmark::DoNotOptimize(lookup_name(ctx, SymbolNameRef::name("needle"), scope)); });
}
BENCHMARK(BM_LookupNameDeep);

// A local with 10,000 versions, each in its own block: asked from the last block (the
// newest version answers) and from a sibling that sees none of them (the whole list is scanned).
void BM_VisibleVersion(benchmark::State& state) {
  AnalysisContext ctx = new_context(std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty()), nullptr);
  const SymbolIndex x = declare_symbol(ctx, SymbolName::name("x"), ScopeIndex(0), {}).first;
  const ScopeIndex fn = ctx.open_scope(ScopeIndex(0));
  ScopeIndex last = fn;
  for (int i = 0; i < 10000; ++i) {
    // All blocks hang directly under `fn` and are siblings, so a version made in one is not in an
    // enclosing scope of another.
    last = ctx.open_scope(fn);
    SymbolVersion v;
    v.scope = last;
    // Taking the number from the context's counter gives the versions rising order values in the
    // order they are appended.
    v.order = ctx.next_version_order++;
    ctx.symbol_mut(x).versions.push_back(v);
  }
  // Argument 1 opens one more sibling that holds no version of `x`; argument 0 asks from the block
  // of the last version pushed.
  const ScopeIndex query = state.range(0) ? ctx.open_scope(fn) : last;
  measured(state, [&] { benchmark::DoNotOptimize(visible_version(ctx, x, query)); });
  state.SetLabel(state.range(0) ? "sibling: every version scanned" : "newest answers");
}
BENCHMARK(BM_VisibleVersion)->Arg(0)->Arg(1);

// Facts in the root, asked for from 10 scopes down.
void BM_FactLookups(benchmark::State& state) {
  ScopeList scopes;
  scopes.emplace_back();
  // Scope i + 1 gets parent i, which gives eleven scopes in one chain: 10, 9 and so on down to the
  // root 0.
  for (std::uint64_t i = 0; i < 10; ++i) scopes.emplace_back().parent = ScopeIndex(i);
  ScopeFacts facts;
  const SymbolIndex x(1);
  // Scopes 0 to 9 each hold a fact about some other symbol, so the levels on the way up have a set
  // to search, but not one for `x`.
  for (std::uint64_t s = 0; s < 10; ++s) facts.non_nil[ScopeIndex(s)].insert(FactTarget::symbol(SymbolIndex(100 + s)));
  facts.non_nil[ScopeIndex(0)].insert(FactTarget::symbol(x));
  facts.narrowed_types[ScopeIndex(0)].emplace(FactTarget::symbol(x), ValueType::string());
  facts.narrowed_types[ScopeIndex(0)].emplace(FactTarget::path(x, {"a", "b"}), ValueType::number());
  // Built outside the measured body so that creating the path does not count as an allocation of
  // the lookup.
  const std::vector<std::string> ab{"a", "b"};
  switch (state.range(0)) {
    case 0:
      measured(state, [&] { benchmark::DoNotOptimize(facts.non_nil_at(scopes, x, ScopeIndex(10), 100)); });
      state.SetLabel("non_nil_at, symbol");
      break;
    case 1:
      measured(state, [&] { benchmark::DoNotOptimize(facts.find_narrowed_type(scopes, x, ScopeIndex(10))); });
      state.SetLabel("find_narrowed_type, symbol");
      break;
    default:
      measured(state, [&] { benchmark::DoNotOptimize(facts.path_narrowed_type(scopes, x, ab, ScopeIndex(10))); });
      state.SetLabel("path_narrowed_type");
      break;
  }
}
BENCHMARK(BM_FactLookups)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();

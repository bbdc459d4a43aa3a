// The set-up before the first iteration: the function-id remap, seeded shared
// values and globals, declared return types and the three work lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/versions.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::set_up_resolution;
using resolve::WorkLists;

template <class T>
bool has(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The call whose callee reads the local or global `name`.
std::optional<ExprId> call_named(const Resolved& r, std::string_view name) {
  // If the name is unknown, no call can match and the result is empty. Otherwise the first match
  // in id order wins, which is enough here because the snippet calls each function once.
  const std::optional<SymbolIndex> symbol = r.symbol_named(name);
  for (std::size_t e = 0; e < r.ctx.exprs.size(); ++e) {
    const auto* call = r.ctx.exprs[e].as<Expr::Call>();
    if (!call) continue;
    // Only a callee that is directly a symbol reference counts; a call through a field or another
    // expression is passed over.
    const auto* callee = r.ctx.expr(call->callee).as<Expr::SymbolRef>();
    if (callee && symbol && callee->symbol == *symbol) return ExprId(e);
  }
  return std::nullopt;
}

// The function count is recorded even when there is no work, so it is checked against the context
// and not against zero.
TEST(FixpointSetUp, AnEmptyFileLeavesEveryListEmpty) {
  Resolved r = build_only("");
  const WorkLists lists = set_up_resolution(r.ctx);
  EXPECT_TRUE(lists.pending_versions.empty());
  EXPECT_TRUE(lists.pending_calls.empty());
  EXPECT_TRUE(lists.pending_field_values.empty());
  EXPECT_EQ(lists.initial_function_count, r.ctx.functions.size());
}

TEST(FixpointSetUp, WorkListsHoldWhatNoVersionTakes) {
  // The three calls each land in a different place: f() becomes the source of a version of a, g()
  // stands as a statement, and h(2) is the value written to a field.
  Resolved r = build_only(
      "local function f() return 1 end\n"
      "local function g() end\n"
      "local function h(p) return p end\n"
      "local a = f()\n"
      "g()\n"
      "local t = {}\n"
      "t.x = h(2)\n");
  const WorkLists lists = set_up_resolution(r.ctx);

  // Versions: each one with a source and no type, in symbol then version order.
  std::vector<VersionKey> expected;
  // The expected list is worked out from the context itself, so it covers every version the
  // builder makes, including ones the snippet does not name. Comparing whole vectors checks the
  // order too.
  for (std::size_t s = 0; s < r.ctx.symbols.size(); ++s)
    for (std::size_t v = 0; v < r.ctx.symbols[s].versions.size(); ++v)
      if (r.ctx.symbols[s].versions[v].source && !r.ctx.symbols[s].versions[v].resolved)
        expected.emplace_back(SymbolIndex(s), v);
  EXPECT_EQ(lists.pending_versions, expected);
  const SymbolIndex a = *r.symbol_named("a");
  EXPECT_TRUE(has(lists.pending_versions, VersionKey{a, 0}));
  const SymbolIndex p = *r.symbol_named("p");
  EXPECT_FALSE(has(lists.pending_versions, VersionKey{p, 0}));  // a parameter has no source

  // Calls: a statement call is pending, a call that initialises a local is not.
  const std::optional<ExprId> call_f = call_named(r, "f");
  const std::optional<ExprId> call_g = call_named(r, "g");
  const std::optional<ExprId> call_h = call_named(r, "h");
  // Stops the test here if a call was not found, because the lines below dereference all three
  // optionals.
  ASSERT_TRUE(call_f && call_g && call_h);
  EXPECT_FALSE(has(lists.pending_calls, *call_f));
  EXPECT_TRUE(has(lists.pending_calls, *call_g));
  EXPECT_TRUE(std::is_sorted(lists.pending_calls.begin(), lists.pending_calls.end()));

  // Field values: the value written to t.x.
  EXPECT_TRUE(has(lists.pending_field_values, *call_h));
}

TEST(FixpointSetUp, DeclaredReturnTypesSeedOnlyUntypedSlots) {
  ContextBuilder b;
  const ScopeIndex body = b.scope(b.root());
  Function f;
  f.scope = body;
  // Position 0 is declared number and position 1 string; the two slots below use the same
  // positions.
  f.return_annotations = {ValueType::number(), ValueType::string()};
  const FunctionIndex fid = b.function(f);
  // Declares the symbol for one return position in the function's body scope and gives its version
  // a source. With a source and no type, such a version would count as pending.
  const auto slot = [&](std::uint64_t position, std::optional<ExprId> source) {
    const auto [symbol, version] = declare_symbol(b.ctx(), SymbolName::function_ret(fid, position), body, DefNode{});
    if (source) set_version_source(b.ctx().symbols, symbol, version, *source);
    return symbol;
  };
  const SymbolIndex untyped = slot(0, b.constant(ValueType::number()));
  // Its boolean type disagrees with the declared string, so a set-up that overwrote typed slots
  // would be caught.
  const SymbolIndex typed = slot(1, b.constant(ValueType::boolean()));
  b.resolve(typed, 0, ValueType::boolean());

  const WorkLists lists = set_up_resolution(b.ctx());
  EXPECT_EQ(b.ctx().version(untyped, 0).resolved, ValueType::number());
  EXPECT_EQ(b.ctx().version(typed, 0).resolved, ValueType::boolean());
  // Seeded before the lists are built, so neither slot is pending.
  EXPECT_TRUE(lists.pending_versions.empty());
}

// The driver's deferred lookups as a test sets them.
class DeferredFacts : public resolve::ResolveHooks {
 public:
  bool active = false;
  IdMap<FunctionIndex, FunctionIndex> remap;
  std::optional<ValueType> shared_type;
  // Mutable because the seeding hook is a const method and still has to record its calls.
  mutable std::vector<SymbolIndex> seeded;

  bool deferred_context_active() const override { return active; }
  IdMap<FunctionIndex, FunctionIndex> file_index_ids_for_path(const AnalysisContext&) const override { return remap; }
  void seed_deferred_global_type(AnalysisContext&, SymbolIndex symbol) const override { seeded.push_back(symbol); }
  // Gives the same answer for every expression, so any difference between two shared values must
  // come from the set-up's own choice of what to ask about.
  std::optional<ValueType> deferred_type_for_call_site(AnalysisContext&, ExprId) const override {
    return shared_type;
  }
};

TEST(FixpointSetUp, TheFunctionRemapIsReplacedOnlyInADeferredAnalysis) {
  const FunctionIndex shared(GLOBAL_ID_BASE + 4);
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active);
    ContextBuilder b;
    auto hooks = std::make_shared<DeferredFacts>();
    hooks->active = active;
    hooks->remap = {{shared, FunctionIndex(0)}};
    b.ctx().resolve_state.hooks = hooks;
    // An entry under a different key from the one the hook returns. The size stays 1 in both
    // rounds: a deferred analysis drops this entry for the new one, and otherwise it is kept
    // untouched.
    b.ctx().deferred.own_function_for_shared = {{FunctionIndex(GLOBAL_ID_BASE + 9), FunctionIndex(1)}};
    set_up_resolution(b.ctx());
    const auto& remap = b.ctx().deferred.own_function_for_shared;
    EXPECT_EQ(remap.size(), 1u);
    EXPECT_EQ(remap.contains(shared), active);
  }
}

TEST(FixpointSetUp, GlobalsOtherFilesWriteAreSeededOnceEach) {
  TestStoreBuilder store;
  const SymbolIndex written = store.global("Written", {ValueType::any()});
  const SymbolIndex keyed = store.global("Keyed", {ValueType::any()});
  store.global("Plain", {ValueType::any()});
  // Written and Keyed each appear in just one of the two indexes, so either index alone is enough
  // to have a global seeded. Plain is in neither and must not be.
  store.fields().deferred_global_writers.emplace(written, std::vector<WriterEntry>{{"other.lua", 0}});
  store.fields().deferred_global_keys.emplace(keyed, "Keyed");
  auto hooks = std::make_shared<DeferredFacts>();
  // Written is read by two locals but must be seeded once.
  Resolved r = build_only("local a = Written\nlocal b = Written\nlocal c = Keyed\nlocal d = Plain\n",
                          ResolveSetup{.store = store.build(), .hooks = hooks});
  set_up_resolution(r.ctx);
  std::vector<SymbolIndex> seeded = hooks->seeded;
  // Sorted so that the test does not depend on the order in which the globals are seeded.
  std::sort(seeded.begin(), seeded.end());
  EXPECT_EQ(seeded, (std::vector<SymbolIndex>{written, keyed}));

  // Without either index nothing is asked.
  auto quiet = std::make_shared<DeferredFacts>();
  // The same read of Written, but with no store passed in, so neither index has an entry for it.
  Resolved plain = build_only("local a = Written\n", ResolveSetup{.hooks = quiet});
  set_up_resolution(plain.ctx);
  EXPECT_TRUE(quiet->seeded.empty());
}

TEST(FixpointSetUp, SharedFieldValuesOtherFilesWriteGetTheirCrossFileType) {
  TestStoreBuilder store;
  const ExprId shared_value = store.expr(Expr::Constant{ValueType::any()});
  const ExprId untouched_value = store.expr(Expr::Constant{ValueType::any()});
  // Both values are listed as deferred and the hook would type either one, so neither fact
  // explains why only one gets a substitute.
  store.fields().deferred_value_exprs.write().insert(shared_value);
  store.fields().deferred_value_exprs.write().insert(untouched_value);
  const TableIndex shared_table = store.class_table("Widget");
  ContextBuilder b(store.build());
  auto hooks = std::make_shared<DeferredFacts>();
  hooks->shared_type = ValueType::string();
  b.ctx().resolve_state.hooks = hooks;
  FieldInfo written;
  written.value_expr = shared_value;
  // This is what sets the two fields apart: label also has a value from this context beside the
  // shared one, while other has the shared value alone and gets no substitute.
  written.other_exprs = {b.constant(ValueType::string())};
  b.ctx().field_overlay[shared_table].insert_or_assign("label", written);
  FieldInfo only_shared;
  only_shared.value_expr = untouched_value;
  b.ctx().field_overlay[shared_table].insert_or_assign("other", only_shared);

  set_up_resolution(b.ctx());
  const auto& substitutes = b.ctx().resolve_state.shared_value_substitutes;
  EXPECT_FALSE(substitutes.contains(untouched_value));
  ASSERT_TRUE(substitutes.contains(shared_value));
  // The map stores optional ids, so finding the key is not enough; the id itself must be present
  // before it is followed.
  const std::optional<ExprId> constant = substitutes.at(shared_value);
  ASSERT_TRUE(constant);
  // The substitute is a constant expression that carries the hook's type. It is compared by
  // contents, as its id is chosen during the set-up.
  EXPECT_EQ(b.ctx().expr(*constant), Expr(Expr::Constant{ValueType::string()}));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

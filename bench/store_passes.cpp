// Benchmark: the shared passes and build helpers of the global stores on a 200-class batch,
// over a clone of a stub-sized store and over an empty store, with the copies each makes;
// and the conversion of annotation types against a store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/class_lineage.hpp"
#include "engine/pre_globals/instance_tables.hpp"
#include "engine/pre_globals/shared/apply_class_fields.hpp"
#include "engine/pre_globals/shared/class_inheritance.hpp"
#include "engine/pre_globals/shared/class_table_ops.hpp"
#include "engine/pre_globals/shared/global_writers.hpp"
#include "engine/pre_globals/shared/placeholder_pruning.hpp"
#include "engine/pre_globals/shared/register_classes.hpp"

namespace {

using namespace orvane::engine;
using analysis::model::PreResolvedGlobals;
using annotations::AnnotationType;
using annotations::ClassDeclaration;
using orvane::core::TableIndex;
using orvane::core::ValueType;

// Times the shared store passes one at a time, each on a new copy of a store that has already been
// through the passes before it. `run_pass` builds the class and global batches, uses `Stage` to
// bring the store to the right point, and clones the result before each timed call. The declared
// order of `Pass` decides which passes count as earlier ones, so it is part of the logic. A second
// benchmark converts parsed annotation types against a small hand-made store that is reset at
// intervals. The pass benchmarks are registered at run time from `main`, the conversions by macro
// at static initialization.
constexpr std::size_t kStubClasses = 3000;
constexpr std::size_t kStubTables = 12000;
constexpr std::size_t kStubFunctions = 20000;
constexpr std::size_t kStubSymbols = 50000;
constexpr std::size_t kBatch = 200;

// The modulo maps any index to a class name that a sized `stub_store` holds. The largest index the
// batches use is 199 * 7 = 1393, so their names are reached without wrapping.
std::string stub_class(std::size_t i) { return "StubClass" + std::to_string(i % kStubClasses); }

// A stub-sized store: 50,000 globals, 20,000 functions, 12,000 tables of which 3,000 are
// classes in parent chains, each table with typed fields valued by constants.
PreResolvedGlobals stub_store(bool sized) {
  // With `sized` false the builder is left as constructed, so the same function also yields the
  // store for the empty setting.
  analysis::testing::TestStoreBuilder b;
  if (sized) {
    std::vector<TableIndex> classes;
    for (std::size_t i = 0; i < kStubTables; ++i) {
      analysis::model::TableInfo t;
      // Classes get f0 to f2, other tables f0 and f1: 3,000 * 3 + 9,000 * 2 = 27,000 fields, each
      // with a constant expression of its own. `field.ty` has to be set first, because the
      // constant is built from it.
      for (int f = 0; f < (i < kStubClasses ? 3 : 2); ++f) {
        analysis::model::FieldInfo field;
        field.ty = f == 0 ? ValueType::number() : ValueType::string();
        field.value_expr = b.expr(analysis::model::Expr::Constant{*field.ty});
        t.fields.insert_or_assign("f" + std::to_string(f), field);
      }
      if (i < kStubClasses) {
        // Every tenth class starts a new chain and the others take the class made just before as
        // parent, so class 9 has nine ancestors and class 10 none. Index 0 is a chain head too,
        // which keeps `classes.back()` from being called on an empty vector.
        if (i % 10 != 0) t.parents = {classes.back()};
        classes.push_back(b.class_table(stub_class(i), std::move(t)));
      } else {
        b.table(std::move(t));
      }
    }
    for (std::size_t i = 0; i < kStubFunctions; ++i) b.function();
    // Names start at G1 and there is no G0, so `global_batch` adds 1 to its index to ask only for
    // names that exist.
    for (std::size_t i = 1; i < kStubSymbols; ++i) b.global("G" + std::to_string(i));
  }
  return b.build_value();
}

// 200 classes with ten fields each, chains of four in the batch, placeholders, covariant
// overrides and mixins. With `on_stubs` each class also has a stub parent, a field of a
// stub class and stub mixins, and ten stub classes are redeclared; without, the batch names
// only itself, so it does the same work over any store.
std::vector<ClassDeclaration> class_batch(bool on_stubs) {
  // The modulo closes the batch into a ring: for i = 150, `batch_class(i + 100)` is Batch50. The
  // calls with i - 1 are made only when i % 4 is not 0, so the unsigned index never goes below
  // zero.
  auto batch_class = [](std::size_t i) { return "Batch" + std::to_string(i % kBatch); };
  std::vector<ClassDeclaration> batch;
  for (std::size_t i = 0; i < kBatch; ++i) {
    ClassDeclaration d;
    d.name = batch_class(i);
    // The factor 7 spreads the parents over the stub chains at different depths: Batch1 gets
    // StubClass7 with seven ancestors, Batch3 gets StubClass21 with one. This parent comes before
    // the batch parent in the list.
    if (on_stubs) d.parents.push_back(stub_class(i * 7));
    // Batch3 inherits from Batch2, that from Batch1 and that from Batch0; Batch4 starts the next
    // chain.
    if (i % 4 != 0) d.parents.push_back(batch_class(i - 1));
    if (i % 5 == 0) d.parents.push_back("table<string, number>");
    const std::string other = on_stubs ? stub_class(i) : batch_class(i + 100);
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"count", "integer"},          {"name", "string"},     {"owner", other},
        {"list", "string[]"},          {"map", "table<string, number>"},
        {"run", "fun(a: number, b?: string): boolean"},   {"kind", "\"a\" | \"b\" | nil"},
        {"parent", i % 4 != 0 ? batch_class(i - 1) : "nil"},
        {"f0", "any"},                  {"shape", "{ x: number, y: number }"}};
    for (const auto& [field, text] : fields) {
      d.members.push_back({field, annotations::parse_annotation_type(text), 0});
      d.declared_field_names.insert(field);
    }
    // f0 becomes the placeholder: it stays among the members but moves from the declared names to
    // the untyped ones, leaving nine declared names for ten members. Stub classes hold a number
    // field of the same name, so with a stub parent the placeholder has a typed counterpart up the
    // chain. The erase must follow the loop above, which inserts every name.
    d.untyped_members.insert("f0");
    d.declared_field_names.erase("f0");
    d.text_map["owner"] = other;
    d.name_list_a = {on_stubs ? stub_class(i + 1) : batch_class(i + 1)};
    d.correlated = {{d.name}};
    batch.push_back(std::move(d));
  }
  // Redeclares StubClass0, StubClass100 and so on up to StubClass900, without members or parents.
  // The flag sits in the loop condition, so the batch has 210 declarations with stubs and 200
  // without.
  for (std::size_t i = 0; on_stubs && i < 10; ++i) {
    ClassDeclaration d;
    d.name = stub_class(i * 100);
    d.correlated = {{"Stub", std::to_string(i)}};
    batch.push_back(std::move(d));
  }
  return batch;
}

// Returns two records per index, 400 in all: a global set from a call to `Make`, and a record
// under a batch class's name that can carry mixins. Only the first kind gets a source path, ten
// records to each of twenty paths.
std::vector<annotations::ExternalGlobal> global_batch(bool on_stubs) {
  std::vector<annotations::ExternalGlobal> globals;
  for (std::size_t i = 0; i < kBatch; ++i) {
    annotations::ExternalGlobal g;
    // With stubs the names run from G1 to G2588, all present in the sized store. The Own names are
    // in no stub store; `run_pass` adds them itself.
    g.name = on_stubs ? "G" + std::to_string(i * 13 + 1) : "Own" + std::to_string(i);
    g.kind = annotations::global_kind::Value{annotations::value_kind::FunctionCall{{"Make"}, {}, {}, {}}};
    g.source_path = "file" + std::to_string(i % 20) + ".lua";
    // Copied rather than moved, because `mixed.kind` is read from `g` just below.
    globals.push_back(g);
    annotations::ExternalGlobal mixed;
    mixed.name = "Batch" + std::to_string(i);
    mixed.kind = g.kind;
    if (on_stubs) {
      mixed.edit_working().mixins = {stub_class(i + 2), stub_class(i + 3)};
    } else if (i % 4 == 0) {
      // Only chain heads get mixins here, and these are their own descendants: Batch0 mixes in
      // Batch1 and Batch2, which inherit from Batch0.
      mixed.edit_working().mixins = {"Batch" + std::to_string((i + 1) % kBatch), "Batch" + std::to_string((i + 2) % kBatch)};
    }
    globals.push_back(std::move(mixed));
  }
  return globals;
}

// Bundles the four cumulative passes so that preparation and timing run the same code. It keeps a
// reference to the batch, which must outlive it. The methods change the given store in place and
// expect to be called in the order they are declared; those that need a view make a new one per
// call, so that cost is part of the timing.
struct Stage {
  const std::vector<ClassDeclaration>& batch;
  void registered(PreResolvedGlobals& store) const {
    pre_globals::shared::TypeDeclarationView view = pre_globals::shared::TypeDeclarationView::of(store);
    pre_globals::shared::register_classes(batch, {}, view, true, true);
  }
  void fields(PreResolvedGlobals& store) const {
    pre_globals::StoreBuildView view = pre_globals::StoreBuildView::of(store);
    pre_globals::shared::apply_class_fields(batch, view, store.declared_class_fields.write(), store.field_locations,
                                            store.string_literals, store.number_literals.write());
  }
  void inherited(PreResolvedGlobals& store) const {
    pre_globals::StoreBuildView view = pre_globals::StoreBuildView::of(store);
    pre_globals::shared::apply_class_inheritance(batch, view);
  }
  void pruned(PreResolvedGlobals& store) const {
    pre_globals::shared::prune_inherited_placeholder_fields(batch, store.classes, store.tables,
                                                            store.declared_class_fields, store.field_locations);
  }
};

// The order matters: `run_pass` compares these values with `>` to decide what has already run. The
// first four build on each other, while the last four all start from the pruned store and do not
// depend on each other.
enum class Pass { Register, Fields, Inheritance, Prune, Vararg, Mixins, Normalize, Writers };

// The last two settings use the same batch and differ only in the store beneath it, so the gap
// between their times is the cost that grows with the store's size.
enum class Setting { OnStubs, OwnOverStubs, OwnOverEmpty };

// Times one pass on a fresh clone of the store as the earlier passes left it.
void run_pass(benchmark::State& state, Pass pass, Setting setting) {
  const bool on_stubs = setting == Setting::OnStubs;
  const std::vector<ClassDeclaration> batch = class_batch(on_stubs);
  const std::vector<annotations::ExternalGlobal> globals = global_batch(on_stubs);
  const Stage stage{batch};
  PreResolvedGlobals prepared = stub_store(setting != Setting::OwnOverEmpty);
  // The batch's Own globals must exist by name for the writer pass, so each gets a symbol with one
  // default version. With stubs the G names are already there.
  if (!on_stubs) {
    analysis::model::SymbolMap& names = prepared.scope0_symbols;
    for (std::size_t i = 0; i < kBatch; ++i) {
      analysis::model::Symbol own;
      own.name = analysis::model::SymbolName::name("Own" + std::to_string(i));
      own.versions.emplace_back();
      // `own` is passed without a move since `own.name` is the key in the same call, and the order
      // in which arguments are evaluated is not fixed.
      names.insert_or_assign(own.name, orvane::core::SymbolIndex::global(prepared.symbols.push(own)));
    }
  }
  // Taken before any pass runs, so tables that the batch adds are not counted. The normalize pass
  // receives this number; read any later, it could include tables of the batch.
  const std::uint64_t stub_tables = prepared.tables.len();
  // Runs only the passes that precede the timed one. For `Pass::Inheritance` the first two
  // conditions hold and the third does not, so the store is registered and has its fields; for
  // `Pass::Register` nothing runs.
  if (pass > Pass::Register) stage.registered(prepared);
  if (pass > Pass::Fields) stage.fields(prepared);
  if (pass > Pass::Inheritance) stage.inherited(prepared);
  if (pass > Pass::Prune) stage.pruned(prepared);
  // The global names stay out of the per-iteration clone: only the writer maps read them.
  const analysis::model::SymbolMap global_names = std::move(prepared.scope0_symbols);
  // A moved-from map is valid but its content is unspecified; clearing it makes sure the clones
  // start with no names.
  prepared.scope0_symbols.clear();
  pre_globals::shared::NameSet vararg_names;
  for (std::size_t i = 0; i < kBatch; ++i) vararg_names.insert("Batch" + std::to_string(i));
  // Lives outside the loop so that the counters can read it after the last iteration. The
  // assignment in the loop also releases the previous iteration's data, while the clock is paused.
  PreResolvedGlobals store;
  for (auto _ : state) {
    state.PauseTiming();
    store = prepared;
    state.ResumeTiming();
    switch (pass) {
      case Pass::Register: stage.registered(store); break;
      case Pass::Fields: stage.fields(store); break;
      case Pass::Inheritance: stage.inherited(store); break;
      case Pass::Prune: stage.pruned(store); break;
      case Pass::Vararg: {
        pre_globals::StoreBuildView view = pre_globals::StoreBuildView::of(store);
        pre_globals::shared::add_vararg_param(vararg_names, view);
        break;
      }
      case Pass::Mixins: {
        // Marking and linking are timed together as one result, with the batch's class tables
        // marked before the mixins of `globals` are linked.
        pre_globals::mark_declared_class_tables(store.tables, store.classes, batch);
        pre_globals::link_class_mixins(store.tables, store.classes, {}, globals);
        break;
      }
      case Pass::Normalize:
        pre_globals::normalize_instance_tables(store.tables, store.exprs, store.declared_class_fields,
                                               store.field_locations, stub_tables);
        break;
      case Pass::Writers: {
        // The empty inputs are declared before the view, so they outlive it. `global_names` takes
        // the place of the symbol map that was moved out of the store.
        const pre_globals::NamedTables none;
        const pre_globals::PathTables paths;
        const pre_globals::DeclaredFieldSet keys;
        const analysis::model::IdSet<orvane::core::SymbolIndex> excluded;
        const pre_globals::shared::GlobalStoreView view{std::nullopt, store.tables, store.exprs, store.symbols,
                                                        none,         paths,        keys,        keys,
                                                        global_names, excluded, none, nullptr, 0};
        benchmark::DoNotOptimize(pre_globals::shared::collect_global_writers(view, globals));
        break;
      }
    }
  }
  // The counters describe the last iteration only. `tables_added` is measured against `prepared`,
  // so tables added by earlier passes are left out.
  state.counters["table_copies"] = static_cast<double>(store.tables.copy_count());
  state.counters["symbol_copies"] = static_cast<double>(store.symbols.copy_count());
  state.counters["function_copies"] = static_cast<double>(store.functions.copy_count());
  state.counters["expr_copies"] = static_cast<double>(store.exprs.copy_count());
  state.counters["tables_added"] = static_cast<double>(store.tables.len() - prepared.tables.len());
}

// ORVANE_BENCH_ITERATIONS overrides the hundred iterations (a profiler wants fewer).
int iterations() {
  const char* text = std::getenv("ORVANE_BENCH_ITERATIONS");
  // Text that is not a number gives 0 from `atoi` and is raised to 1, as are negative values; "25"
  // gives 25.
  return text ? std::max(1, std::atoi(text)) : 100;
}

// Registers 8 passes times 3 settings, 24 benchmarks with names such as "mixins/on_stubs".
void register_passes() {
  const std::pair<const char*, Pass> passes[] = {
      {"register_classes", Pass::Register},         {"apply_class_fields", Pass::Fields},
      {"apply_class_inheritance", Pass::Inheritance}, {"prune_placeholders", Pass::Prune},
      {"add_vararg_param", Pass::Vararg},            {"mixins", Pass::Mixins},
      {"normalize_instance_tables", Pass::Normalize}, {"collect_global_writers", Pass::Writers},
  };
  const std::pair<const char*, Setting> settings[] = {{"/on_stubs", Setting::OnStubs},
                                                      {"/own_over_stubs", Setting::OwnOverStubs},
                                                      {"/own_over_empty", Setting::OwnOverEmpty}};
  for (const auto& [name, pass] : passes) {
    for (const auto& [suffix, setting] : settings) {
      // The lambda captures by value because it runs long after these loops have ended. The
      // temporary name string may go at once, since the library keeps its own copy.
      benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(),
                                   [pass, setting](benchmark::State& s) { run_pass(s, pass, setting); })
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(iterations());
    }
  }
}

// One conversion against a store that knows a class, a generic class and aliases.
void BM_ResolveAnnotationType(benchmark::State& state, const char* text) {
  analysis::testing::TestStoreBuilder b;
  b.class_table("Item");
  analysis::model::TableInfo bag;
  // Keys are strings and values are of type T, so `Bag<Item>` has to put `Item` in the place of T.
  bag.generic_params = {"T"};
  bag.generic_kv_annotations = analysis::model::KeyValueAnnotations{annotations::parse_annotation_type("string"),
                                                                     annotations::parse_annotation_type("T")};
  b.class_table("Bag", std::move(bag));
  const PreResolvedGlobals base = b.build_value();
  PreResolvedGlobals store = base;
  const AnnotationType type = annotations::parse_annotation_type(text);
  // The view is made once and stays in use across the resets; this relies on `store = base`
  // refilling the same object rather than replacing it.
  pre_globals::StoreBuildView view = pre_globals::StoreBuildView::of(store);
  // The store goes back to its base now and then, so what the conversions append does not
  // pile up into a store far larger than any build makes.
  std::size_t runs = 0;
  for (auto _ : state) {
    // The counter is raised before the test, so the resets come at runs 1024, 2048 and so on, and
    // no more than 1,024 conversions ever pile up.
    if (++runs % 1024 == 0) {
      state.PauseTiming();
      store = base;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(pre_globals::resolve_annotation_type(type, {}, view));
  }
}
// These set neither unit nor iteration count, so the library reports nanoseconds and picks the
// count itself, unlike the pass benchmarks.
BENCHMARK_CAPTURE(BM_ResolveAnnotationType, class_name, "Item");
BENCHMARK_CAPTURE(BM_ResolveAnnotationType, five_member_union, "Item | string | number | nil | boolean");
BENCHMARK_CAPTURE(BM_ResolveAnnotationType, three_param_fun, "fun(a: number, b: string, c?: Item): boolean");
BENCHMARK_CAPTURE(BM_ResolveAnnotationType, table_literal, "{ x: number, y: string, item: Item }");
BENCHMARK_CAPTURE(BM_ResolveAnnotationType, generic_instance, "Bag<Item>");

}  // namespace

int main(int argc, char** argv) {
  // Must come before the run call, which only sees benchmarks registered by then. This is why
  // `main` is written out instead of using `BENCHMARK_MAIN`.
  register_passes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

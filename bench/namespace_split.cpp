// Benchmark: the add-on namespace split with three add-on roots over a generated 200-file
// workspace store that sits on a stub-sized base (the split runs after every index rebuild).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/addon_namespace_split.hpp"

namespace {

using namespace orvane::engine;
using analysis::model::Expr;
using analysis::model::FieldInfo;
using analysis::model::PreResolvedGlobals;
using analysis::model::TableInfo;
using annotations::ExternalGlobal;
using orvane::core::ExprId;
using orvane::core::TableIndex;
using orvane::core::ValueType;

constexpr std::size_t kStubTables = 12000;
// Each file declares 10 values, 3 options, 2 shared names, `config` and one Init method: 17
// globals, or 3,400 over 200 files.
constexpr std::size_t kFiles = 200;
constexpr std::size_t kRoots = 3;
constexpr std::size_t kValuesPerFile = 10;
constexpr std::size_t kConfigPerFile = 3;
constexpr const char* kNamespace = "__addon_ns__";

// Everything one split call reads, built once; the benchmark copies only the store, because the
// split changes it.
struct SplitInput {
  PreResolvedGlobals store;
  pre_globals::FileAddonRoots files;
  pre_globals::AddonRootClasses classes;
  std::vector<ExternalGlobal> globals;
};

// Deals files out to the roots in turn, so file 4 belongs to Addon1 and neighbouring files never
// share a root. With 200 files the roots get 67, 67 and 66.
std::string root_of(std::size_t file) { return "Interface/AddOns/Addon" + std::to_string(file % kRoots); }
// The same string serves as the key in the root map, as a global's source path and as a function's
// location, so all three must come from here to match.
std::string file_path(std::size_t file) {
  return root_of(file) + "/modules/file" + std::to_string(file) + ".lua";
}

FieldInfo number_field(analysis::testing::TestStoreBuilder& b) {
  FieldInfo f;
  f.value_expr = b.expr(Expr::Constant{ValueType::number()});
  return f;
}

// The path lists the tables between the namespace and the name: empty for a direct member,
// {"config"} for an option. Every declaration gets the same offsets, so the source path is what
// ties it to its file.
ExternalGlobal member(std::size_t file, std::vector<std::string> path, std::string name, bool typed,
                      bool method = false) {
  ExternalGlobal g;
  g.name = kNamespace;
  if (method) g.kind = annotations::global_kind::Method{std::move(path), std::move(name), true};
  else g.kind = annotations::global_kind::Field{std::move(path), std::move(name), annotations::value_kind::Number{"1"}};
  if (typed) g.edit_rare().types.push_back(annotations::parse_annotation_type("number"));
  g.source_path = file_path(file);
  g.decl_start = 10;
  g.decl_end = 20;
  return g;
}

// Per file: ten direct values (every third typed), three config sub-fields, one method, and two
// names every file of its root shares; the shared namespace table holds them all, the config
// table one field per config member; root 0 declares its namespace to be a class.
SplitInput workspace() {
  analysis::testing::TestStoreBuilder b;
  for (std::size_t i = 0; i < kStubTables; ++i) {
    TableInfo t;
    t.fields.insert_or_assign("f", number_field(b));
    // Every fourth stub is a named class: 3,000 class tables and 9,000 plain ones.
    if (i % 4 == 0) b.class_table("StubClass" + std::to_string(i), std::move(t));
    else b.table(std::move(t));
  }
  SplitInput in;
  // Both tables gather fields from all files and are handed to the builder once, after the loop.
  TableInfo config;
  TableInfo ns;
  for (std::size_t file = 0; file < kFiles; ++file) {
    const std::string tag = std::to_string(file);
    in.files.emplace(file_path(file), root_of(file));
    for (std::size_t k = 0; k < kValuesPerFile; ++k) {
      const std::string name = "value" + tag + "_" + std::to_string(k);
      ns.fields.insert_or_assign(name, number_field(b));
      in.globals.push_back(member(file, {}, name, k % 3 == 0));
    }
    for (std::size_t k = 0; k < kConfigPerFile; ++k) {
      const std::string name = "option" + tag + "_" + std::to_string(k);
      config.fields.insert_or_assign(name, number_field(b));
      in.globals.push_back(member(file, {"config"}, name, false));
    }
    // The names repeat within a root, such as L1 for files 1, 4 and 7. The field is overwritten
    // while the global is added again, so 400 globals meet only six fields.
    for (const char* shared : {"L", "db"}) {
      const std::string name = std::string(shared) + std::to_string(file % kRoots);
      ns.fields.insert_or_assign(name, number_field(b));
      in.globals.push_back(member(file, {}, name, false));
    }
    // All 200 files declare `config`, yet the namespace holds one such field, added after the
    // loop.
    in.globals.push_back(member(file, {}, "config", false));
    ns.fields.insert_or_assign("Init" + tag, number_field(b));
    in.globals.push_back(member(file, {}, "Init" + tag, false, true));
  }
  // The config table goes in first because the namespace's `config` field needs its index, and the
  // namespace table is moved into the builder right after that field is set.
  const TableIndex config_id = b.table(std::move(config));
  FieldInfo config_field;
  config_field.value_expr = b.expr(Expr::Constant{ValueType::table(config_id)});
  ns.fields.insert_or_assign("config", config_field);
  const TableIndex ns_id = b.table(std::move(ns));
  b.fields().addon_table_idx = ns_id;

  TableInfo cls;
  for (int k = 0; k < 20; ++k) cls.fields.insert_or_assign("classField" + std::to_string(k), number_field(b));
  b.class_table("Addon0NS", std::move(cls));
  // Only root 0 gets an entry; roots 1 and 2 are absent from the map, so the input covers roots
  // with and without a class.
  in.classes[root_of(0)].insert("Addon0NS");

  analysis::model::IdMap<orvane::core::FunctionIndex, orvane::core::ExternalLocation> locations;
  // One function per file, whose `self` resolves to the shared namespace table. Its id goes both
  // into the namespace function list and into the location map, which links it to a file and so to
  // a root.
  for (std::size_t file = 0; file < kFiles; ++file) {
    analysis::model::Symbol self;
    self.name = analysis::model::SymbolName::name("self");
    analysis::model::SymbolVersion version;
    version.resolved = ValueType::table(ns_id);
    self.versions.push_back(version);
    analysis::model::Function f;
    f.args = {b.symbol(std::move(self))};
    const auto id = b.function(std::move(f));
    b.fields().namespace_functions.push_back(id);
    locations.emplace(id, analysis::testing::location(file_path(file)));
  }
  b.fields().function_locations =
      analysis::model::SharedMap<orvane::core::FunctionIndex, orvane::core::ExternalLocation>::from_map(locations);
  // Taken last, since the tables, functions and builder fields above must all be in place when the
  // store is built.
  in.store = b.build_value();
  return in;
}

void BM_SplitAddonNamespace(benchmark::State& state) {
  const SplitInput in = workspace();
  std::size_t tables = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PreResolvedGlobals store = in.store;  // a clone: shares the bases, as a rebuilt workspace store does
    state.ResumeTiming();
    pre_globals::split_addon_namespace(store, in.files, in.classes, in.globals);
    // Has to be read before the store is moved from below.
    tables = store.tables.len() - in.store.tables.len();
    benchmark::DoNotOptimize(store.addon_tables_by_root);
    state.PauseTiming();
    {
      // Destroys the split store while the clock is stopped, so freeing it is not charged to the
      // split.
      PreResolvedGlobals drop = std::move(store);
    }
    state.ResumeTiming();
  }
  state.counters["members"] = static_cast<double>(in.globals.size());
  state.counters["new_tables"] = static_cast<double>(tables);
}
BENCHMARK(BM_SplitAddonNamespace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

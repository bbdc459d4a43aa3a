// The whole harvest of a finished writer file on generated add-on files of 10 KB to 1 MB,
// over a store that lists every kind of fact for the file: ms per file and per MB beside the
// file's own analysis, the heap one cached harvest holds, and the check that doubling a file
// at most 2.2-folds the harvest time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/deferred/harvest_file_results.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/symbol_facts.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "support/allocation_counter.hpp"
#include "support/growth_table.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::core::ValueType;
using Clock = std::chrono::steady_clock;

constexpr const char* PATH = "Addon/core.lua";
// The fastest of several rounds: the machine's other load only ever adds time.
constexpr int REPEATS = 7;

// One block per index: a global function, a global set from a call, a call kept in a local,
// a global written twice, and namespace writes.
struct Generated {
  std::string text;
  std::size_t blocks = 0;
  std::vector<std::uint32_t> data_calls;   // `DataN = make()`: the call's offset
  std::vector<std::uint32_t> local_calls;  // `local tN = make()`: the call's offset
};

Generated generate(std::size_t bytes) {
  Generated g;
  g.text = "local _, ns = ...\nlocal function make() return { a = 1, b = 'x' } end\n";
  for (std::size_t i = 0; g.text.size() < bytes; ++i, ++g.blocks) {
    const std::string n = std::to_string(i);
    g.text += "function Api" + n + "(a, b)\n  return { v = a, w = b }\nend\n";
    g.text += "Data" + n + " = ";
    g.data_calls.push_back(static_cast<std::uint32_t>(g.text.size()));
    g.text += "make()\nlocal t" + n + " = ";
    g.local_calls.push_back(static_cast<std::uint32_t>(g.text.size()));
    g.text += "make()\nSetting" + n + " = 'on'\nSetting" + n + " = " + n + "\n";
    g.text += "ns.f" + n + " = t" + n + "\nns.db" + n + " = { x = " + n + " }\n";
  }
  return g;
}

FileAnalysis analyse(const StoreRef& store, const std::shared_ptr<const orvane::syntax::SyntaxTree>& tree) {
  ir::AnalysisOptions options;
  options.file_path = ir::FilePath{PATH};
  options.addon_namespace = store->addon_table_idx;
  return pipeline::analyze_file(tree, store, options);
}

// The store the workspace scan would make for the file: its globals, functions and writers.
StoreRef store_for(const Generated& g, const std::shared_ptr<const orvane::syntax::SyntaxTree>& tree) {
  testing::TestStoreBuilder plain;
  const TableIndex plain_addon = plain.class_table("MyAddon");
  plain.fields().addon_table_idx = plain_addon;
  const FileAnalysis first = analyse(plain.build(), tree);

  testing::TestStoreBuilder b;
  const TableIndex addon = b.class_table("MyAddon");
  b.fields().addon_table_idx = addon;
  b.fields().class_writer_files.write()["MyAddon"].push_back({PATH, 0});
  auto& fields = b.fields();
  for (std::size_t i = 0; i < g.blocks; ++i) {
    const std::string n = std::to_string(i);
    const FunctionIndex api = b.function();
    b.global("Api" + n, {ValueType::function(api)});
    if (const auto type = queries::root_symbol_type(first, "Api" + n); type && type->function_index()) {
      orvane::core::ExternalLocation at;
      at.path = PATH;
      at.start = first.function(*type->function_index()).def_node.start;
      fields.function_locations.get_mut_copy(api) = at;
      fields.file_function_ids.write()[PATH].push_back(api);
      fields.marked_functions.insert(api);
    }
    const SymbolIndex data = b.global("Data" + n);
    fields.file_deferred_globals[PATH].push_back(data);
    fields.deferred_global_keys[data] = "Data" + n;
    fields.value_global_sites[data] = model::ValueGlobalSite{PATH, g.data_calls[i], "Data" + n, {}, true, false};
    fields.file_call_sites[PATH].push_back({g.local_calls[i], true, "t" + n});
    const SymbolIndex setting = b.global("Setting" + n, {ValueType::number()});
    fields.deferred_global_writers[setting] = {{PATH, 0}};
  }
  return b.build();
}

using orvane::bench::ms_since;

struct Case {
  Generated generated;
  std::shared_ptr<const orvane::syntax::SyntaxTree> tree;
  StoreRef store;
  orvane::bench::GrowthRow best;  // extra: the heap one cached harvest holds
};

// One analysis and harvest of the case; the fastest times are kept.
void run_once(Case& c) {
  Clock::time_point start = Clock::now();
  const FileAnalysis file = analyse(c.store, c.tree);
  c.best.analysis_ms = std::min(c.best.analysis_ms, ms_since(start));
  const std::ptrdiff_t before = orvane::bench::live_bytes();
  start = Clock::now();
  auto h = std::make_shared<const deferred::FileHarvest>(deferred::harvest_file_results(c.store, PATH, *c.tree, file));
  c.best.measured_ms = std::min(c.best.measured_ms, ms_since(start));
  c.best.extra = orvane::bench::live_bytes() - before;
  c.best.entries = h->function_signatures.size() + h->global_types.size() + h->call_site_types.size() +
                   h->path_writes.size() + h->table_fields.size();
}

}  // namespace

int main() {
  std::vector<Case> cases;
  for (std::size_t kb : {10, 32, 64, 128, 256, 512, 1024}) {
    Case c;
    c.generated = generate(kb * 1024);
    c.tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(c.generated.text));
    c.store = store_for(c.generated, c.tree);
    c.best.bytes = c.generated.text.size();
    cases.push_back(std::move(c));
  }
  // Round by round over all sizes, so a spell of load touches every size alike.
  for (int r = 0; r < REPEATS; ++r)
    for (Case& c : cases) run_once(c);
  std::vector<orvane::bench::GrowthRow> rows;
  for (const Case& c : cases) rows.push_back(c.best);
  return orvane::bench::print_growth_table(rows, "harvest ms", "harvest heap B") ? 0 : 1;
}

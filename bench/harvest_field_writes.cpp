// The field-write harvest of generated namespace-table add-on files of 10 KB to 1 MB:
// ms per file and per MB, beside the file's own analysis time, and the growth check that
// doubling a file at most 2.2-folds the harvest time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/deferred/field_write_harvest.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "support/growth_table.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using Clock = std::chrono::steady_clock;

constexpr const char* PATH = "Addon/core.lua";
// The fastest of several runs: the machine's other load only ever adds time.
constexpr int REPEATS = 9;

// `local _, ns = ...` and blocks of namespace writes: plain fields, nested members, a
// local table stored in a field, appends and keyed writes.
std::string generate(std::size_t bytes) {
  std::string text = "local _, ns = ...\nns.db = {}\n";
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "ns.db.x" + n + " = " + n + "\n";
    text += "ns.f" + n + " = 'v" + n + "'\n";
    text += "local t" + n + " = {}\nns.sub" + n + " = t" + n + "\nt" + n + ".m = true\n";
    text += "ns.list" + n + " = {}\nns.list" + n + "[#ns.list" + n + " + 1] = " + n + "\n";
    text += "function ns.fn" + n + "(a) return a end\n";
  }
  return text;
}

StoreRef store() {
  testing::TestStoreBuilder b;
  const TableIndex addon = b.class_table("MyAddon");
  b.fields().addon_table_idx = addon;
  b.fields().class_writer_files.write()["MyAddon"].push_back({PATH, 0});
  return b.build();
}

using orvane::bench::ms_since;

struct Case {
  std::string text;
  std::shared_ptr<const orvane::syntax::SyntaxTree> tree;
  orvane::bench::GrowthRow best;
};

// One analysis and harvest of the case; the fastest times are kept.
void run_once(const StoreRef& index, Case& c) {
  ir::AnalysisOptions options;
  options.file_path = ir::FilePath{PATH};
  options.addon_namespace = index->addon_table_idx;
  Clock::time_point start = Clock::now();
  const FileAnalysis file = pipeline::analyze_file(c.tree, index, options);
  c.best.analysis_ms = std::min(c.best.analysis_ms, ms_since(start));
  deferred::FieldWriteHarvest h;
  start = Clock::now();
  deferred::harvest_field_writes(index, PATH, *c.tree, file, h);
  c.best.measured_ms = std::min(c.best.measured_ms, ms_since(start));
  c.best.entries = h.size();
}

}  // namespace

int main() {
  const StoreRef index = store();
  std::vector<Case> cases;
  for (std::size_t kb : {10, 16, 32, 64, 128, 256, 512, 1024}) {
    Case c;
    c.text = generate(kb * 1024);
    c.tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(c.text));
    cases.push_back(std::move(c));
  }
  // Round by round over all sizes, so that a spell of load on the machine touches every
  // size alike instead of tilting one ratio.
  for (int r = 0; r < REPEATS; ++r)
    for (Case& c : cases) run_once(index, c);

  std::vector<orvane::bench::GrowthRow> rows;
  for (Case& c : cases) {
    c.best.bytes = c.text.size();
    rows.push_back(c.best);
  }
  const bool growth_ok = orvane::bench::print_growth_table(rows, "harvest ms");
  return growth_ok ? 0 : 1;
}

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
  b.fields().class_writer_files["MyAddon"].push_back({PATH, 0});
  return b.build();
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Run {
  double analysis_ms = 1e300;
  double harvest_ms = 1e300;
  std::size_t entries = 0;
};

struct Case {
  std::string text;
  std::shared_ptr<const orvane::syntax::SyntaxTree> tree;
  Run best;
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
  c.best.harvest_ms = std::min(c.best.harvest_ms, ms_since(start));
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

  std::printf("%10s %10s %12s %12s %14s %12s\n", "bytes", "entries", "harvest ms", "harvest ms/MB", "analysis ms",
              "ratio 2n/n");
  double previous = 0;
  bool growth_ok = true;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Run& r = c.best;
    const double per_mb = r.harvest_ms / (static_cast<double>(c.text.size()) / (1024.0 * 1024.0));
    // The ratio compares doubled sizes only (10 KB is the smallest point, not a doubling).
    const double ratio = previous > 0 && i >= 2 ? r.harvest_ms / previous : 0;
    // Below a millisecond the timer's noise decides the ratio.
    if (previous > 1.0 && ratio > 2.2) growth_ok = false;
    std::printf("%10zu %10zu %12.3f %12.3f %14.3f %12.2f\n", c.text.size(), r.entries, r.harvest_ms, per_mb,
                r.analysis_ms, ratio);
    previous = r.harvest_ms;
  }
  std::printf("growth check (time(2n) <= 2.2 x time(n)): %s\n", growth_ok ? "passed" : "FAILED");
  return growth_ok ? 0 : 1;
}

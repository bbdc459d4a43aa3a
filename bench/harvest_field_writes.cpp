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
  double analysis_ms = 0;
  double harvest_ms = 0;
  std::size_t entries = 0;
};

Run run(const StoreRef& index, const std::string& text) {
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  ir::AnalysisOptions options;
  options.file_path = ir::FilePath{PATH};
  options.addon_namespace = index->addon_table_idx;
  std::vector<double> analysis, harvest;
  Run out;
  for (int r = 0; r < REPEATS; ++r) {
    Clock::time_point start = Clock::now();
    const FileAnalysis file = pipeline::analyze_file(tree, index, options);
    analysis.push_back(ms_since(start));
    deferred::FieldWriteHarvest h;
    start = Clock::now();
    deferred::harvest_field_writes(index, PATH, *tree, file, h);
    harvest.push_back(ms_since(start));
    out.entries = h.size();
  }
  out.analysis_ms = *std::min_element(analysis.begin(), analysis.end());
  out.harvest_ms = *std::min_element(harvest.begin(), harvest.end());
  return out;
}

}  // namespace

int main() {
  const StoreRef index = store();
  std::printf("%10s %10s %12s %12s %14s %12s\n", "bytes", "entries", "harvest ms", "harvest ms/MB", "analysis ms",
              "ratio 2n/n");
  double previous = 0;
  bool growth_ok = true;
  for (std::size_t bytes : {std::size_t{10} * 1024, std::size_t{16} * 1024, std::size_t{32} * 1024, std::size_t{64} * 1024,
                            std::size_t{128} * 1024, std::size_t{256} * 1024, std::size_t{512} * 1024,
                            std::size_t{1024} * 1024}) {
    const std::string text = generate(bytes);
    const Run r = run(index, text);
    const double per_mb = r.harvest_ms / (static_cast<double>(text.size()) / (1024.0 * 1024.0));
    // The ratio compares doubled sizes only (10 KB is the smallest point, not a doubling).
    const double ratio = previous > 0 && bytes > 16 * 1024 ? r.harvest_ms / previous : 0;
    // Below a millisecond the timer's noise decides the ratio.
    if (previous > 1.0 && ratio > 2.2) growth_ok = false;
    std::printf("%10zu %10zu %12.3f %12.3f %14.3f %12.2f\n", text.size(), r.entries, r.harvest_ms, per_mb,
                r.analysis_ms, ratio);
    previous = r.harvest_ms;
  }
  std::printf("growth check (time(2n) <= 2.2 x time(n)): %s\n", growth_ok ? "passed" : "FAILED");
  return growth_ok ? 0 : 1;
}

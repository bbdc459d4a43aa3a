// The secret-value search and its merging per MB of generated code: functions whose
// secret parameters are compared, added, tested and indexed, many uses per value.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/diagnostics/secret_values.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine;

// Appends whole functions until the text reaches `bytes`, so the result may overshoot by part of
// one function, and 0 gives an empty text. The running number keeps function and parameter names
// distinct.
std::string generated(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "---@param hp" + n + " secret<number>\n---@param ok" + n + " secret<boolean>\n";
    text += "local function f" + n + "(hp" + n + ", ok" + n + ", t)\n";
    text += "  if hp" + n + " > 0 then local a = hp" + n + " + 1 end\n";
    text += "  local b = hp" + n + " * 2\n  local c = hp" + n + " > 5\n";
    text += "  if ok" + n + " then return t[hp" + n + "] end\n";
    text += "  return -hp" + n + "\nend\n";
  }
  return text;
}

void BM_SecretFindingsPerMb(benchmark::State& state) {
  const std::string text = generated(static_cast<std::size_t>(state.range(0)) * 1024);
  // Parsing and analysis happen once, before the loop, so the timing covers the two searches
  // alone. The tree is shared because the loop still reads it after the analysis.
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  analysis::FileAnalysis file = analysis::pipeline::analyze_file(
      tree, std::make_shared<const analysis::PreResolvedGlobals>(analysis::PreResolvedGlobals::empty()), {});
  std::size_t findings = 0;
  std::size_t kept = 0;
  for (auto _ : state) {
    // One iteration runs both calls, so the reported time is their sum.
    findings = diagnostics::collect_secret_findings(file, *tree).size();
    kept = diagnostics::group_secret_findings(file, *tree).size();
  }
  // Uses the real text size, overshoot included. The time itself is not divided; divide it by this
  // counter for a per-MB figure.
  const double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["kept"] = static_cast<double>(kept);
  state.counters["MB"] = mb;
}
// Arguments are KiB: 128 asks for 131,072 bytes.
BENCHMARK(BM_SecretFindingsPerMb)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

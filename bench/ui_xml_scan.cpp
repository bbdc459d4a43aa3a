// The UI XML frame scan on generated files of 1 KB to 5 MB (throughput), the widget lookup's
// allocations, and the TOC checks and queries: hover and completion latency percentiles (file
// paths in a folder of 1,000 entries) and the checks of a 300-line manifest.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/xml_scan/frames/scan_xml_file.hpp"
#include "engine/xml_scan/frames/widget_types.hpp"
#include "server/toc/toc_diagnostics.hpp"
#include "server/toc/toc_queries.hpp"

#include "support/allocation_counter.hpp"
#include "support/percentile.hpp"
#include "support/ui_xml_text.hpp"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

// The text is made once, before the loop, so only the scan is timed. Allocation counting is
// switched off here because BM_WidgetLookup is the one that needs it. The class count may come
// from the last pass, since every pass scans the same text.
void BM_ScanXmlFile(benchmark::State& state) {
  const std::string text = bench::generated_ui_xml(static_cast<std::size_t>(state.range(0)));
  bench::set_counting(false);
  std::size_t classes = 0;
  for (auto _ : state) {
    auto result = engine::xml_scan::scan_xml_file(text, "Generated.xml");
    classes = result.classes.size();
    benchmark::DoNotOptimize(result);
  }
  // Uses the real length of the text, not the requested size, because the generator writes whole
  // frames and rarely hits the size exactly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["classes"] = static_cast<double>(classes);
}
BENCHMARK(BM_ScanXmlFile)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMicrosecond);

void BM_WidgetLookup(benchmark::State& state) {
  const std::vector<std::string> names = {"Frame", "Button", "KeyValue", "Layers", "NormalTexture",
                                          "TextureCoordTranslation", "frame", "Scripts", "OnLoad"};
  bench::set_counting(true);
  // Read after the names are built, so their strings stay out of the figure. The counter below is
  // a total over all iterations, not a mean per lookup.
  const std::size_t before = bench::allocations();
  std::size_t found = 0;
  for (auto _ : state) {
    for (const auto& n : names) found += engine::xml_scan::widget_type_for_element(n).has_value();
  }
  state.counters["allocations"] = static_cast<double>(bench::allocations() - before);
  bench::set_counting(false);
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_WidgetLookup);

// A folder of 1,000 entries and a manifest of 300 lines, 200 of them file lines.
struct TocBench {
  // All three TOC benchmarks hold a static TocBench on this same path. Each constructor wipes and
  // rebuilds the folder, so the content must stay identical for all of them.
  fs::path folder = fs::temp_directory_path() / "orvane_bench_toc";
  std::string text;
  engine::config::TocFile toc;
  TocBench() {
    fs::remove_all(folder);
    fs::create_directories(folder / "Modules");
    for (int i = 0; i < 1000; ++i) {
      // Every tenth entry is a directory; of the rest, multiples of three are .xml: 7 gives
      // File7.lua, 9 gives File9.xml, 20 gives Dir20.
      const fs::path p = i % 10 == 0 ? folder / ("Dir" + std::to_string(i)) : folder / ("File" + std::to_string(i) + (i % 3 ? ".lua" : ".xml"));
      if (i % 10 == 0) fs::create_directories(p); else std::ofstream(p) << "";
    }
    text = "## Interface: 110002, 11503\n## Title: Bench\n## AllowLoadGameType: mainline, classic\n";
    for (int i = 0; i < 97; ++i) text += "## X-Field" + std::to_string(i) + ": v\n";
    // Even numbers are raised by one, so each odd name is listed twice: 0 and 1 both give
    // File1.lua, 2 and 3 both give File3.lua. File1.lua exists, but File3 is on disk only as .xml,
    // so the manifest mixes duplicates, present files and absent ones.
    for (int i = 0; i < 200; ++i) text += "File" + std::to_string(i % 2 ? i : i + 1) + ".lua\n";
    toc = engine::config::parse_toc(text);
  }
  ~TocBench() { fs::remove_all(folder); }
};

// Times each call on its own, because percentiles need single samples and the library reports only
// totals. The callers fix the iteration count and with it the sample size: with 200 samples, p99
// rests on about the two slowest calls.
template <class F>
void report_latency(benchmark::State& state, F&& once) {
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    once();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["p99_ms"] = bench::percentile(ms, 0.99);
}

void BM_TocHover(benchmark::State& state) {
  static const TocBench b;
  report_latency(state, [&] { benchmark::DoNotOptimize(server::toc::toc_hover(b.toc, 20)); });
}
BENCHMARK(BM_TocHover)->Iterations(2000);

void BM_TocFileCompletion(benchmark::State& state) {
  static const TocBench b;
  // The text ends in a newline, so this offset is the start of an empty last line, with nothing
  // typed yet to narrow the completion.
  const auto at = static_cast<syntax::TextSize>(b.text.size());
  report_latency(state, [&] { benchmark::DoNotOptimize(server::toc::toc_completion(b.toc, b.text, at, b.folder)); });
}
BENCHMARK(BM_TocFileCompletion)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_TocDiagnostics(benchmark::State& state) {
  static const TocBench b;
  for (auto _ : state) benchmark::DoNotOptimize(server::toc::toc_diagnostics(b.toc, b.folder));
}
BENCHMARK(BM_TocDiagnostics)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

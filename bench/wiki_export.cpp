// The wiki export: joining four batch replies of a generated 50 MB export (8,000
// pages) into one document and cutting it into pages (goal: at least 200 MB/s), and
// fetch_wiki_pages of its 4,000 names from the loopback stand-in with the cache cold
// (every round downloads) and warm (every round reads the cache file).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "stub_gen/sources/wiki_export_cache.hpp"
#include "stub_gen/sources/wiki_pages.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"
#include "stub_source_stand_ins/wiki_export_pages.hpp"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

constexpr std::size_t EXPORT_NAMES = 4000;
constexpr std::size_t PAGE_TEXT_BYTES = 6200;

std::string bench_wiki_name(std::size_t i) { return "C_Bench.GetThing" + std::to_string(i); }

// Two pages per name ("API x" with text, "API:x" too), about 6 KB of wikitext each
// with the odd entity to decode: 8,000 pages, about 50 MB once escaped.
const std::vector<stand_ins::StandInWikiPage>& bench_wiki_pages() {
  static const std::vector<stand_ins::StandInWikiPage> pages = [] {
    std::mt19937 random(4242);
    std::vector<stand_ins::StandInWikiPage> made;
    for (std::size_t i = 0; i < EXPORT_NAMES; ++i) {
      for (const char* lead : {"API ", "API:"}) {
        std::string text = "{{wowapi|t=a}}\n value = " + bench_wiki_name(i) + "(unit)\n";
        while (text.size() < PAGE_TEXT_BYTES) {
          text += random() % 8 == 0 ? ";arg : <string> & \"more\"\n" : ": Returns the thing's value for the unit.\n";
        }
        made.push_back({lead + bench_wiki_name(i), std::move(text), std::nullopt});
      }
    }
    return made;
  }();
  return pages;
}

// The replies of four batches of 2,000 pages each, as the wiki answers them.
const std::vector<std::string>& bench_export_replies() {
  static const std::vector<std::string> replies = [] {
    std::vector<std::string> made;
    const auto& pages = bench_wiki_pages();
    for (std::size_t batch = 0; batch < 4; ++batch) {
      std::vector<const stand_ins::StandInWikiPage*> part;
      for (std::size_t i = batch * 2000; i < (batch + 1) * 2000; ++i) part.push_back(&pages[i]);
      made.push_back(stand_ins::wiki_export_document(part));
    }
    return made;
  }();
  return replies;
}

void BM_JoinAndCutExport(benchmark::State& state) {
  const std::vector<std::string>& replies = bench_export_replies();
  std::size_t bytes = 0;
  for (const std::string& reply : replies) bytes += reply.size();
  for (auto _ : state) {
    const std::string document = stub_gen::join_wiki_export_batches(replies);
    const std::vector<stub_gen::WikiExportPage> pages = stub_gen::cut_wiki_export(document);
    if (pages.size() != 8000) {
      state.SkipWithError("the cut lost pages");
      return;
    }
    benchmark::DoNotOptimize(pages);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["export_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_JoinAndCutExport)->Unit(benchmark::kMillisecond);

// A loopback wiki of the generated pages and a cache folder of the benchmark's own.
struct BenchWiki {
  stand_ins::LoopbackHttpServer server;
  stub_gen::StubSources sources;
  std::vector<std::string> names;
  fs::path cache_root = fs::temp_directory_path() / ("orvane_bench_wiki_export_" + std::to_string(::getpid()));
  BenchWiki() {
    stand_ins::route_wiki_export(server, bench_wiki_pages());
    sources.wiki_base_url = server.origin();
    for (std::size_t i = 0; i < EXPORT_NAMES; ++i) names.push_back(bench_wiki_name(i));
    ::setenv("LOCALAPPDATA", cache_root.c_str(), 1);
  }
  ~BenchWiki() {
    std::error_code ec;
    fs::remove_all(cache_root, ec);
    ::unsetenv("LOCALAPPDATA");
  }
};

void run_fetch_wiki_pages(benchmark::State& state, bool warm) {
  BenchWiki wiki;
  if (warm) {
    ::unsetenv(stub_gen::WIKI_REFRESH_VARIABLE);
    (void)stub_gen::fetch_wiki_pages(wiki.sources, wiki.names);
  } else {
    ::setenv(stub_gen::WIKI_REFRESH_VARIABLE, "", 1);
  }
  for (auto _ : state) {
    const stub_gen::WikiPages pages = stub_gen::fetch_wiki_pages(wiki.sources, wiki.names);
    if (pages.pages.size() != EXPORT_NAMES) {
      state.SkipWithError("the export lost pages");
      break;
    }
    benchmark::DoNotOptimize(pages);
  }
  ::unsetenv(stub_gen::WIKI_REFRESH_VARIABLE);
}

void BM_FetchWikiPagesCold(benchmark::State& state) { run_fetch_wiki_pages(state, false); }
void BM_FetchWikiPagesWarm(benchmark::State& state) { run_fetch_wiki_pages(state, true); }
BENCHMARK(BM_FetchWikiPagesCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FetchWikiPagesWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

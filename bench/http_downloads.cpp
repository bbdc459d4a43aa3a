// The stub generator's downloads against the loopback HTTP server: one 64 MiB body
// through http_fetch (throughput and the client's share of the peak resident set against
// the body's size),
// one 1 MiB fetch beside eight on the fan-out through the shared agent (with the
// connections each round opened), and the wiki listing of 10,000 names over the four
// categories.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "stub_gen/sources/fan_out.hpp"
#include "stub_gen/sources/http_agent.hpp"
#include "stub_gen/sources/http_fetch.hpp"
#include "stub_gen/sources/wiki_function_names.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"

namespace {

using namespace orvane;

double peak_resident_bytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_FetchLargeBody(benchmark::State& state) {
  // The process's peak before any body existed: the first run of this benchmark comes first.
  static const double base = peak_resident_bytes();
  const std::size_t size = std::size_t{64} << 20;
  stand_ins::LoopbackHttpServer server;
  stand_ins::HttpReply reply;
  reply.body.assign(size, 'x');
  server.route("/large", std::move(reply));
  stub_gen::http_agent();
  for (auto _ : state) {
    stub_gen::FetchResult result = stub_gen::http_fetch(server.url("/large"));
    if (!stub_gen::fetch_ok(result) || std::get<std::string>(result).size() != size) {
      state.SkipWithError("the large fetch failed");
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  // The process's peak less what it held before and the server's own copy of the body: the client's share.
  state.counters["client_peak_per_body"] =
      (peak_resident_bytes() - base - static_cast<double>(size)) / static_cast<double>(size);
}
BENCHMARK(BM_FetchLargeBody)->Unit(benchmark::kMillisecond)->UseRealTime();

struct MiBServer {
  stand_ins::LoopbackHttpServer server;
  MiBServer() {
    for (int i = 0; i < 8; ++i) {
      stand_ins::HttpReply reply;
      reply.body.assign(std::size_t{1} << 20, static_cast<char>('a' + i));
      server.route("/mib/" + std::to_string(i), std::move(reply));
    }
  }
};

void BM_OneMiBFetch(benchmark::State& state) {
  MiBServer mib;
  stub_gen::http_fetch(mib.server.url("/mib/0"));  // a connection to reuse
  const std::size_t opened = mib.server.connections_accepted();
  for (auto _ : state) benchmark::DoNotOptimize(stub_gen::http_fetch(mib.server.url("/mib/0")));
  state.counters["connections_per_round"] =
      static_cast<double>(mib.server.connections_accepted() - opened) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OneMiBFetch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EightMiBFetchesOnTheFanOut(benchmark::State& state) {
  MiBServer mib;
  std::vector<std::function<stub_gen::FetchResult()>> jobs;
  for (int i = 0; i < 8; ++i) {
    const std::string url = mib.server.url("/mib/" + std::to_string(i));
    jobs.emplace_back([url] { return stub_gen::http_fetch(url); });
  }
  stub_gen::fetch_each_in_parallel(jobs);  // the connections to reuse
  const std::size_t opened = mib.server.connections_accepted();
  for (auto _ : state) {
    std::vector<stub_gen::FetchResult> results = stub_gen::fetch_each_in_parallel(jobs);
    for (const stub_gen::FetchResult& result : results) {
      if (!stub_gen::fetch_ok(result)) {
        state.SkipWithError("a fan-out fetch failed");
        return;
      }
    }
    benchmark::DoNotOptimize(results);
  }
  state.counters["connections_per_round"] =
      static_cast<double>(mib.server.connections_accepted() - opened) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EightMiBFetchesOnTheFanOut)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WikiListingTenThousandNames(benchmark::State& state) {
  stand_ins::LoopbackHttpServer server;
  const std::vector<std::string> titles = stand_ins::generated_wiki_titles(99, 10000);
  const char* categories[] = {"Category:API_functions", "Category:API_functions/Removed",
                              "Category:API_functions/deprecated", "Category:API_functions/Noflavor"};
  const std::size_t shares[] = {0, 5500, 7500, 9000, 10000};
  for (int i = 0; i < 4; ++i) {
    stand_ins::route_wiki_listing(server, categories[i],
                                  std::vector<std::string>(titles.begin() + static_cast<std::ptrdiff_t>(shares[i]),
                                                           titles.begin() + static_cast<std::ptrdiff_t>(shares[i + 1])));
  }
  stub_gen::StubSources sources;
  sources.wiki_base_url = server.origin();
  for (auto _ : state) {
    auto names = stub_gen::wiki_function_names(sources);
    if (!names.ok() || names.value().size() != titles.size()) {
      state.SkipWithError("the listing failed");
      return;
    }
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_WikiListingTenThousandNames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

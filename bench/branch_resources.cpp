// The flavor map over four generated 50,000-name lists with its masks written into
// 60,000 scanned globals, and the twelve resource downloads with everything derived
// from them against the loopback HTTP server, the shared annotation set as the stub folder.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "stub_gen/classic/flavor_map.hpp"
#include "stub_gen/sources/branch_resources.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"

namespace {

using namespace orvane;
namespace annotations = engine::annotations;

std::string made_up_api_name(std::mt19937& random) {
  static constexpr const char* VERBS[] = {"Get", "Set", "Is", "Has", "Can", "Clear", "Request", "Update"};
  static constexpr const char* NOUNS[] = {"Unit", "Item", "Spell", "Quest", "Map", "Guild", "Mount", "Toy", "Talent"};
  std::string name = std::string(VERBS[random() % 8]) + NOUNS[random() % 9] + std::to_string(random() % 1000000);
  return random() % 3 == 0 ? "C_" + std::string(NOUNS[random() % 9]) + "." + name : name;
}

// Four flavors' lists of 50,000 names drawn from one pool, so most names are shared and
// some are not, beside 10,000-name secondary lists.
struct FlavorLists {
  stub_gen::NameSet primary[4];
  stub_gen::NameSet secondary[4];
  std::vector<std::string> pool;
  FlavorLists() {
    std::mt19937 random(20270101);
    while (pool.size() < 70000) pool.push_back(made_up_api_name(random));
    for (int flavor = 0; flavor < 4; ++flavor) {
      fill(primary[flavor], 50000, random);
      fill(secondary[flavor], 10000, random);
    }
  }
  // Inserted in byte order, as a download of a sorted list inserts them; random order
  // scatters the nodes and the walk then waits on memory for most of its time.
  void fill(stub_gen::NameSet& set, std::size_t count, std::mt19937& random) const {
    stub_gen::NameSet drawn;
    while (drawn.size() < count) drawn.insert(pool[random() % pool.size()]);
    for (const std::string& name : drawn) set.insert(set.end(), name);
  }
  stub_gen::FlavorMap build() const {
    return stub_gen::build_flavor_map({{primary[0], core::FlavorSet::retail(), secondary[0]},
                                       {primary[1], core::FlavorSet::classic(), secondary[1]},
                                       {primary[2], core::FlavorSet::classic_era(), secondary[2]},
                                       {primary[3], core::FlavorSet::forever(), secondary[3]}});
  }
};

// 60,000 globals of the kinds the map names: plain functions and table members.
std::vector<annotations::ExternalGlobal> scanned_globals(const FlavorLists& lists) {
  std::vector<annotations::ExternalGlobal> globals;
  std::mt19937 random(7);
  while (globals.size() < 60000) {
    const std::string& name = lists.pool[random() % lists.pool.size()];
    annotations::ExternalGlobal global;
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
      global.name = name;
    } else {
      global.name = name.substr(0, dot);
      global.kind = annotations::global_kind::Method{{}, name.substr(dot + 1), random() % 2 == 0};
    }
    globals.push_back(std::move(global));
  }
  return globals;
}

void BM_FlavorMapAndBitmask(benchmark::State& state) {
  static const FlavorLists lists;
  const std::vector<annotations::ExternalGlobal> fresh = scanned_globals(lists);
  std::size_t entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<annotations::ExternalGlobal> globals = fresh;
    state.ResumeTiming();
    const stub_gen::FlavorMap map = lists.build();
    stub_gen::apply_flavor_bitmask(globals, map);
    entries = map.size();
    benchmark::DoNotOptimize(globals.data());
  }
  state.counters["map_entries"] = static_cast<double>(entries);
  state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_FlavorMapAndBitmask)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildFlavorMap(benchmark::State& state) {
  static const FlavorLists lists;
  for (auto _ : state) benchmark::DoNotOptimize(lists.build());
}
BENCHMARK(BM_BuildFlavorMap)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string quoted_names(const char* table, const std::vector<std::string>& names) {
  std::string text = std::string(table) + " = {\n";
  for (const std::string& name : names) text += "\t\"" + name + "\",\n";
  return text + "}\n";
}

// Twelve files of about the real sizes (8,000 API names, 5,000 FrameXML names, 250
// widgets of 40 methods) at four made-up commits.
struct ResourceDownloads {
  stand_ins::LoopbackHttpServer server;
  stub_gen::StubSources sources;
  stub_gen::BranchCommits commits;
  ResourceDownloads() {
    sources.resource_url_template = server.url("/Ketho/BlizzardInterfaceResources/{commit}/Resources/{file}");
    std::mt19937 random(11);
    std::vector<std::string> pool;
    while (pool.size() < 16000) pool.push_back(made_up_api_name(random));
    char digit = '1';
    for (std::string_view branch : stub_gen::RESOURCE_BRANCHES) {
      const std::string commit(40, digit++);
      commits.emplace_back(branch, commit);
      std::vector<std::string> api, framexml;
      for (int i = 0; i < 8000; ++i) api.push_back(pool[random() % 10000]);
      for (int i = 0; i < 5000; ++i) framexml.push_back(pool[10000 + random() % 6000]);
      std::string widgets = "WidgetAPI = {\n";
      for (int w = 0; w < 250; ++w) {
        widgets += "\tWidget" + std::to_string(w) + " = {\n\t\tmethods = {\n";
        for (int m = 0; m < 40; ++m) widgets += "\t\t\t\"Method" + std::to_string(random() % 60) + "\",\n";
        widgets += "\t\t},\n\t},\n";
      }
      widgets += "}\n";
      const auto serve = [&](const char* file, std::string body) {
        stand_ins::HttpReply reply;
        reply.body = std::move(body);
        server.route(stand_ins::resource_file_target(commit, file), std::move(reply));
      };
      serve("GlobalAPI.lua", quoted_names("GlobalAPI", api));
      serve("FrameXML.lua", quoted_names("FrameXML", framexml));
      serve("WidgetAPI.lua", std::move(widgets));
    }
  }
};

void BM_FetchBranchResources(benchmark::State& state) {
  static ResourceDownloads downloads;
  const std::filesystem::path stubs = std::filesystem::path(ORVANE_ANNOTATIONS_DIR) / "Annotations";
  std::size_t entries = 0;
  for (auto _ : state) {
    const stub_gen::BranchResources resources =
        stub_gen::fetch_branch_resources(downloads.sources, stubs, {}, {}, {}, downloads.commits);
    if (!resources.failed_sources.empty()) {
      state.SkipWithError("a resource download failed");
      return;
    }
    entries = resources.flavor_map.size();
  }
  state.counters["map_entries"] = static_cast<double>(entries);
  state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_FetchBranchResources)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The progress lines of every round would drown the report.
  platform::LoggerConfig logger;
  logger.filter = platform::LogFilter::parse("warn");
  platform::install_logger(logger);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// What user plug-ins cost on a generated 200-file add-on against the game API's packed stubs:
// `check`'s steps in process at eight threads with no plug-in, one idle plug-in, one that calls
// every object member and five idle ones (wall time, the overhead over none, the cost per
// plug-in per file, the peak resident set of each run); and the server's edit to pushed
// diagnostics of the edited file with one idle plug-in against none (median and p99).
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 200).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/check_file.hpp"
#include "cli/check_plugins.hpp"
#include "cli/check_unused_functions.hpp"
#include "cli/file_uri_writer.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "engine/config/config_set.hpp"
#include "engine/diagnostics/function_references.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"
#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/transport/connection.hpp"
#include "server/lsp/uri.hpp"
#include "support/in_child.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/peak_rss.hpp"
#include "support/percentile.hpp"
#include "support/process_allocator.hpp"
#include "workspace/stubs/stub_provider.hpp"
#include "workspace/worker_pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// User and system time of every thread of the process so far.
double process_cpu_s() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr const char* kIdlePlugin = "return { code = 'bench-idle-%d', run = function(ctx) end }\n";

// Reaches every member of every object a file gives, and reports once: the count shows it ran.
constexpr const char* kQueryingPlugin = R"lua(return { code = 'bench-querying', run = function(ctx)
  local sum = 0
  local function range(r) sum = sum + r.start + r['end'] end
  local _ = ctx.uri .. ctx.file_name
  for _, v in ipairs(ctx:find_locals()) do
    _ = v.name
    range(v.range)
    local init = v.init
    if init then
      _ = init.kind
      _ = init:receiver()
      _ = init:method()
      for _, f in ipairs(init:fields()) do _ = f.name .. f.value_kind range(f.range) end
      for _, a in ipairs(init:args()) do _ = a.kind range(a.range) end
    end
    for _, r in ipairs(v:field_reads()) do _ = r.field_name range(r.range) end
    for _, w in ipairs(v:field_writes()) do _ = w.field_name range(w.range) end
    for _, c in ipairs(v:method_calls()) do
      _ = c.method_name
      range(c.range)
      for _, a in ipairs(c:args()) do _ = a.kind range(a.range) end
    end
    for _, d in ipairs(v:method_defs()) do
      _ = d.method_name
      range(d.range)
      for _, p in ipairs(d:params()) do
        _ = p.name .. p.index .. tostring(p.type_name) .. tostring(p.nilable)
        for _, c in ipairs(p:comparisons()) do range(c.range) end
      end
    end
  end
  for _, e in ipairs(ctx:find_event_declarations()) do _ = e.type_name end
  ctx:info({ start = 0, ['end'] = 0 }, 'members reached')
end }
)lua";

constexpr int kIdleFiles = 5;

// The add-on with every plug-in file written under plugins/ whatever the run configures, so
// each configuration checks the same files.
struct PluginAddon {
  bench::CrossFileAddon addon{"plugin_check_runs"};
  std::string base_config;

  PluginAddon() {
    const fs::path dir = addon.root / "plugins";
    fs::create_directories(dir);
    for (int i = 1; i <= kIdleFiles; ++i) {
      char text[128];
      std::snprintf(text, sizeof text, kIdlePlugin, i);
      std::ofstream(dir / ("idle" + std::to_string(i) + ".lua")) << text;
    }
    std::ofstream(dir / "querying.lua") << kQueryingPlugin;
    std::ifstream in(addon.root / ".orvanerc.json");
    base_config.assign(std::istreambuf_iterator<char>(in), {});
  }

  // The generated configuration with `plugins` (relative paths) added.
  void configure(const std::vector<std::string>& plugins) const {
    std::string list;
    for (const std::string& p : plugins) list += std::string(list.empty() ? "" : ", ") + "\"" + p + "\"";
    std::string text = base_config;
    const auto brace = text.find('{');
    text.insert(brace + 1, "\n  \"plugins\": [" + list + "],");
    std::ofstream(addon.root / ".orvanerc.json", std::ios::trunc) << text;
  }
};

PluginAddon& plugin_addon() {
  static PluginAddon made;
  return made;
}

// The configured plug-ins of each run of the check benchmark, by its argument.
std::vector<std::string> plugins_of(int kind) {
  switch (kind) {
    case 1: return {"plugins/idle1.lua"};
    case 2: return {"plugins/querying.lua"};
    case 3: {
      std::vector<std::string> all;
      for (int i = 1; i <= kIdleFiles; ++i) all.push_back("plugins/idle" + std::to_string(i) + ".lua");
      return all;
    }
    default: return {};
  }
}

struct CheckFigures {
  double wall_s = 0;      // the fastest run: the whole command's steps
  double median_s = 0;    // the median run
  double files_s = 0;     // the fastest run's check_file over the pool
  double files_cpu_s = 0; // the least processor time check_file over the pool took in a run
  double prepare_s = 0;   // the fastest run's plug-in load on the calling thread
  std::size_t files = 0;  // files the plug-ins ran on (library files excluded)
  std::size_t codes = 0;
  std::size_t plugin_lines = 0;  // lines that name a plug-in code
  std::size_t peak_rss_kib = 0;
};

// One in-process run of `check`'s steps with the plug-ins the configuration names.
CheckFigures run_check_once(const fs::path& folder) {
  CheckFigures run;
  const auto start = Clock::now();
  engine::config::ConfigSet config;
  const cli::CliWorkspace workspace = cli::build_workspace({folder}, config, true, false, true, bench::packed_stubs_dir());
  std::vector<fs::path> files;
  cli::discover_lua_files(folder, files, config, true);
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.compare(b) < 0; });

  const auto prepare_start = Clock::now();
  const std::optional<cli::CheckPlugins> plugins = cli::prepare_check_plugins(config, cli::installed_file_uri_writer());
  run.prepare_s = seconds_since(prepare_start);
  run.codes = plugins ? plugins->codes.size() : 0;
  const auto definitions = engine::diagnostics::collect_function_definitions(workspace.scan.globals);

  const auto files_start = Clock::now();
  const double cpu_start = process_cpu_s();
  std::vector<cli::CheckOutcome> outcomes(files.size());
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  workspace::map_files(order, [&](std::size_t i) -> std::optional<bool> {
    outcomes[i] = cli::check_file(files[i], folder, workspace.store, definitions, config, false,
                                  plugins ? &*plugins : nullptr);
    return true;
  });
  if (plugins) cli::drop_thread_plugins_everywhere();
  run.files_s = seconds_since(files_start);
  run.files_cpu_s = process_cpu_s() - cpu_start;

  engine::diagnostics::WorkspaceReferenceIndex references;
  cli::CheckStats totals;
  for (cli::CheckOutcome& outcome : outcomes) {
    totals += outcome.stats;
    for (const std::string& line : outcome.lines) run.plugin_lines += line.find("bench-") != std::string::npos;
    if (outcome.function_refs) {
      engine::diagnostics::update_file_references(references, outcome.function_refs->path.generic_string(),
                                                  std::move(outcome.function_refs->references));
    }
  }
  const cli::LibraryOrIgnored library_or_ignored(config);
  const auto unused = cli::unused_function_lines(workspace, references, config, library_or_ignored, folder, false, totals);
  benchmark::DoNotOptimize(unused.data());
  run.wall_s = seconds_since(start);
  run.files = totals.files;
  return run;
}

constexpr int kKinds = 4;
constexpr int kRounds = 12;

// The peak resident set of one configuration: a warm-up run and one more, in a child of its own.
std::optional<CheckFigures> peak_in_child(int kind) {
  const PluginAddon& a = plugin_addon();
  a.configure(plugins_of(kind));
  return bench::measure_in_child<CheckFigures>([&]() -> std::optional<CheckFigures> {
    (void)run_check_once(a.addon.root);
    CheckFigures out = run_check_once(a.addon.root);
    out.peak_rss_kib = bench::peak_rss_kib();
    return out;
  });
}

struct TimedKinds {
  std::array<CheckFigures, kKinds> fastest{};
};

// Every configuration in turn, `kRounds` times, in one child: the machine's drift falls on all
// of them alike. Per configuration the fastest run and the median wall time.
std::optional<TimedKinds> interleaved_timings() {
  const PluginAddon& a = plugin_addon();
  return bench::measure_in_child<TimedKinds>([&]() -> std::optional<TimedKinds> {
    a.configure({});
    (void)run_check_once(a.addon.root);
    std::array<std::vector<CheckFigures>, kKinds> runs;
    for (int round = 0; round < kRounds; ++round) {
      for (int kind = 0; kind < kKinds; ++kind) {
        a.configure(plugins_of(kind));
        runs[kind].push_back(run_check_once(a.addon.root));
      }
    }
    TimedKinds out;
    for (int kind = 0; kind < kKinds; ++kind) {
      auto& list = runs[kind];
      std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.wall_s < y.wall_s; });
      out.fastest[kind] = list.front();
      out.fastest[kind].median_s = list[list.size() / 2].wall_s;
      // The pool's share on its own: its fastest run, which need not be the fastest whole run.
      out.fastest[kind].files_s =
          std::min_element(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.files_s < y.files_s; })
              ->files_s;
      out.fastest[kind].files_cpu_s = std::min_element(list.begin(), list.end(), [](const auto& x, const auto& y) {
                                        return x.files_cpu_s < y.files_cpu_s;
                                      })->files_cpu_s;
    }
    return out;
  });
}

const std::optional<TimedKinds>& timings() {
  static const std::optional<TimedKinds> made = interleaved_timings();
  return made;
}

// Argument: 0 no plug-in, 1 one idle, 2 one querying, 3 five idle. Goals against none at eight
// threads: one idle at most 5 % more wall time, the querying one at most 15 %.
void BM_CheckWithPlugins(benchmark::State& state) {
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  const int kind = static_cast<int>(state.range(0));
  const std::size_t plugin_count = plugins_of(kind).size();
  std::optional<CheckFigures> peak;
  for (auto _ : state) peak = peak_in_child(kind);
  const std::optional<TimedKinds>& timed = timings();
  if (!peak || !timed || peak->codes != plugin_count) {
    state.SkipWithError("a check run failed or its plug-ins did not load");
    return;
  }
  const CheckFigures& figures = timed->fastest[kind];
  const CheckFigures& none = timed->fastest[0];
  state.counters["plugins"] = static_cast<double>(plugin_count);
  state.counters["files"] = static_cast<double>(figures.files);
  state.counters["plugin_lines"] = static_cast<double>(figures.plugin_lines);
  state.counters["wall_ms"] = figures.wall_s * 1000;
  state.counters["median_ms"] = figures.median_s * 1000;
  state.counters["check_files_ms"] = figures.files_s * 1000;
  state.counters["check_files_cpu_ms"] = figures.files_cpu_s * 1000;
  state.counters["plugin_load_ms"] = figures.prepare_s * 1000;
  state.counters["peak_rss_MB"] = static_cast<double>(peak->peak_rss_kib) / 1024.0;
  if (kind == 0) return;
  state.counters["overhead_pct"] = (figures.wall_s / none.wall_s - 1) * 100;
  state.counters["median_overhead_pct"] = (figures.median_s / none.median_s - 1) * 100;
  // The pool's extra processor time (waits for a core left out): what one plug-in costs one
  // file, the loads of each thread's list included.
  state.counters["us_per_plugin_file"] = (figures.files_cpu_s - none.files_cpu_s) * 1e6 /
                                         (static_cast<double>(plugin_count) * static_cast<double>(figures.files));
}
BENCHMARK(BM_CheckWithPlugins)
    ->ArgName("plugins")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

constexpr int kEdits = 100;

struct EditFigures {
  double median_ms = 0;
  double p99_ms = 0;
  double max_ms = 0;
  int edits = 0;
};

// A server on the add-on with no debounce; one module opened, then `kEdits` whole-text edits,
// each timed from its didChange to the pushed diagnostics of that text.
std::optional<EditFigures> edits_on_server(const fs::path& root, const fs::path& file) {
  auto [server_end, client] = lsp::transport::memory_transport();
  lsp::StartOptions options;
  options.services.stubs = workspace::make_packed_stub_provider(bench::packed_stubs_dir());
  options.loop.debounce = 0ms;
  std::thread server([io = std::move(server_end), options = std::move(options)]() mutable {
    (void)lsp::serve_connection(std::move(io), std::move(options));
  });
  server.detach();
  const std::string uri = *lsp::path_to_file_uri(file.string());
  const std::string text = read_text(file);
  const lsp::Json capabilities = {{"workspace", {{"diagnostics", {{"refreshSupport", false}}}}}};
  client.sender.send(lsp::Request{lsp::RequestId(1), "initialize",
                                  {{"processId", nullptr},
                                   {"rootUri", *lsp::path_to_file_uri(root.string())},
                                   {"capabilities", capabilities}}});
  const auto deadline = Clock::now() + 120s;
  // The pushed diagnostics carry no version: each edit reads a global of its own, which its
  // diagnostics name.
  const auto edit_tag = [](int version) { return "BenchEditGlobal" + std::to_string(version); };
  // Waits for the pushed diagnostics of `version`; false on the deadline.
  const auto await_publish = [&](int version) {
    while (true) {
      auto message = client.receiver.recv_until(deadline);
      if (!message) return false;
      if (auto* response = std::get_if<lsp::Response>(&*message); response && response->id == lsp::RequestId(1)) {
        client.sender.send(lsp::Notification{"initialized", lsp::Json::object()});
        client.sender.send(lsp::Notification{
            "textDocument/didOpen",
            {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", text}}}}});
      } else if (auto* note = std::get_if<lsp::Notification>(&*message);
                 note && note->method == "textDocument/publishDiagnostics" && note->params.value("uri", "") == uri &&
                 (version == 1 || note->params["diagnostics"].dump().find(edit_tag(version)) != std::string::npos)) {
        return true;
      }
    }
  };
  if (!await_publish(1)) return std::nullopt;
  std::vector<double> times;
  for (int i = 0; i < kEdits; ++i) {
    const int version = i + 2;
    const auto start = Clock::now();
    client.sender.send(lsp::Notification{
        "textDocument/didChange",
        {{"textDocument", {{"uri", uri}, {"version", version}}},
         {"contentChanges", lsp::Json::array({{{"text", text + "\n" + edit_tag(version) + "()\n"}}})}}});
    if (!await_publish(version)) return std::nullopt;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  EditFigures out;
  out.edits = kEdits;
  out.median_ms = times[times.size() / 2];
  out.p99_ms = bench::percentile(times, 0.99);
  out.max_ms = times.back();
  return out;
}

// Argument: 0 no plug-in, 1 one idle plug-in configured.
void BM_ServerEditWithPlugin(benchmark::State& state) {
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  const PluginAddon& a = plugin_addon();
  a.configure(plugins_of(state.range(0) == 0 ? 0 : 1));
  // A module in the middle, which reads globals and classes of earlier ones.
  const fs::path file = a.addon.folder.lua_files.at(a.addon.folder.lua_files.size() / 2 + 3);
  std::optional<EditFigures> figures;
  for (auto _ : state) {
    figures = bench::measure_in_child<EditFigures>([&] { return edits_on_server(a.addon.root, file); });
  }
  if (!figures) {
    state.SkipWithError("the server did not publish after an edit");
    return;
  }
  state.counters["edits"] = figures->edits;
  state.counters["median_ms"] = figures->median_ms;
  state.counters["p99_ms"] = figures->p99_ms;
  state.counters["max_ms"] = figures->max_ms;
}
BENCHMARK(BM_ServerEditWithPlugin)->ArgName("plugins")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::use_process_allocator();
  // As every analysing command does: files read the facts other workspace files write.
  engine::analysis::deferred::install_cross_file_resolution();
  // As the executable does: plug-ins name files by their URIs.
  cli::install_file_uri_writer(&lsp::path_to_file_uri);
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}

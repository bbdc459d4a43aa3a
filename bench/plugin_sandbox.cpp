// The plug-in sandbox: creation and its memory, loads of a small and a 1 MiB plug-in, an empty
// run, the hook's cost on a Lua loop, the pattern functions from Lua beside the interpreter's
// own, and every hostile fixture's wall time with the process's peak resident set.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "server/plugins/sandbox/sandbox.hpp"

namespace {

using namespace orvane::server::plugins;

std::unique_ptr<Sandbox> bench_sandbox() {
  auto created = Sandbox::create();
  if (!created.ok()) return nullptr;
  return std::move(created).value();
}

// A plug-in of about `bytes` bytes: a run function and a table of padding entries.
std::string bench_plugin_text(std::size_t bytes) {
  std::string text = "local data = {\n";
  int i = 0;
  while (text.size() + 64 < bytes) text += "  { name = 'entry" + std::to_string(i++) + "', weight = 17, flag = true },\n";
  text += "}\nreturn { code = 'BENCH', run = function(ctx) end }\n";
  return text;
}

// The sandbox is destroyed at the end of each iteration, so the time covers teardown as well as
// creation. The byte count is taken before any plug-in is loaded and therefore shows the bare cost
// of an interpreter.
void BM_SandboxCreate(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto sandbox = bench_sandbox();
    bytes = sandbox->lua->host().in_use;
    benchmark::DoNotOptimize(sandbox);
  }
  state.counters["interpreter_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SandboxCreate)->Unit(benchmark::kMicrosecond);

// All loads go into the same sandbox, and each outcome is released before the next load. The two
// sizes are 2,048 and 1,048,576 bytes.
void BM_LoadPlugin(benchmark::State& state) {
  const std::string text = bench_plugin_text(static_cast<std::size_t>(state.range(0)));
  auto sandbox = bench_sandbox();
  for (auto _ : state) {
    LoadOutcome outcome = sandbox->load_plugin(text, "bench.lua");
    if (!std::holds_alternative<Loaded>(outcome)) state.SkipWithError("the plug-in did not load");
  }
}
BENCHMARK(BM_LoadPlugin)->Arg(2 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_EmptyRun(benchmark::State& state) {
  auto sandbox = bench_sandbox();
  LoadOutcome outcome = sandbox->load_plugin("return { code = 'E', run = function(ctx) end }", "bench.lua");
  // This refers into outcome, which has to stay alive as long as run is used. std::get throws if
  // the plug-in did not load.
  const LuaRef& run = std::get<Loaded>(outcome).run;
  // Gives each run a new empty table as ctx, so the figure is the fixed cost of a call with its
  // argument.
  const PushRunArgument push = [](lua_State* L) { lua_newtable(L); };
  for (auto _ : state) benchmark::DoNotOptimize(sandbox->run(run, push));
}
BENCHMARK(BM_EmptyRun);

// The index i % 64 + 1 stays within 1 to 64 (63 gives 64, 64 gives 1), so the table soon stops
// growing and the time goes to executed instructions and not to memory.
constexpr const char* kLuaLoop = R"lua(
  local t = {}
  for i = 1, 20000 do t[i % 64 + 1] = (t[i % 64 + 1] or 0) + i * 2 end
  return t[1])lua";

// The loop through Sandbox::run (hook on) or called directly on the same interpreter (no hook).
void BM_LuaLoop(benchmark::State& state) {
  const bool hooked = state.range(0) != 0;
  auto sandbox = bench_sandbox();
  // The loop text ends in a return, which Lua accepts only as the last statement of a block, so
  // the closing "end" has to follow it directly.
  LoadOutcome outcome = sandbox->load_plugin(
      std::string("return { code = 'L', run = function(ctx) ") + kLuaLoop + " end }", "bench.lua");
  const LuaRef& run = std::get<Loaded>(outcome).run;
  lua_State* L = sandbox->state();
  for (auto _ : state) {
    if (hooked) {
      benchmark::DoNotOptimize(sandbox->run(run, PushRunArgument{}));
    } else {
      // Pushes the function and one nil, which stands for ctx. lua_pcall takes both off and leaves
      // nothing on success or one error value on failure. Popping that value keeps the stack level
      // from one iteration to the next.
      run.push(L);
      lua_pushnil(L);
      if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
  }
  state.SetLabel(hooked ? "hook" : "no hook");
}
BENCHMARK(BM_LuaLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Works on 40 copies of one line. The find starts at bytes 2 to 21, so it hits the first copy
// while the start is at most 15 and the second copy after that. Each gmatch pass yields two quoted
// names per line, 80 in all.
constexpr const char* kPatternLoop = R"lua(
  local text = ('local frame = CreateFrame("Frame", "MyAddonFrame", UIParent) -- 42\n'):rep(40)
  local n = 0
  for i = 1, 20 do
    n = n + (string.find(text, 'CreateFrame%("(%w+)"', 1 + i) or 0)
    n = n + #(string.match(text, '%-%- (%d+)') or '')
    for w in string.gmatch(text, '"(%w+)"') do n = n + 1 end
  end
  return n)lua";

// Every pass replaces 80 quoted names, turning "Frame" in quotes into <Frame>, so this also
// measures the building of result strings, which the loop above hardly does.
constexpr const char* kGsubLoop = R"lua(
  local text = ('local frame = CreateFrame("Frame", "MyAddonFrame", UIParent) -- 42\n'):rep(40)
  local n = 0
  for i = 1, 20 do
    local out, count = string.gsub(text, '"(%w+)"', '<%1>')
    n = n + count
  end
  return n)lua";

// The same Lua code against the sandbox's pattern functions or the interpreter's own (a plain
// interpreter with the string library, no hook).
void pattern_bench(benchmark::State& state, const char* code) {
  const bool sandboxed = state.range(0) != 0;
  if (sandboxed) {
    auto sandbox = bench_sandbox();
    LoadOutcome outcome =
        sandbox->load_plugin(std::string("return { code = 'P', run = function(ctx) ") + code + " end }", "bench.lua");
    const LuaRef& run = std::get<Loaded>(outcome).run;
    for (auto _ : state) benchmark::DoNotOptimize(sandbox->run(run, PushRunArgument{}));
  } else {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_loadbuffer(L, code, std::strlen(code), "=bench");
    // luaL_ref pops the compiled chunk and keeps it in the registry. A call consumes the function
    // it is given, so each iteration fetches it again, and compilation stays outside the timing.
    const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      lua_pcall(L, 0, 0, 0);
    }
    lua_close(L);
  }
  state.SetLabel(sandboxed ? "sandbox" : "interpreter");
}
void BM_PatternFunctions(benchmark::State& state) { pattern_bench(state, kPatternLoop); }
void BM_PatternGsub(benchmark::State& state) { pattern_bench(state, kGsubLoop); }
BENCHMARK(BM_PatternFunctions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternGsub)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every hostile fixture once per iteration: the slowest limited call and the peak resident set.
void BM_HostileFixtures(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::path(ORVANE_BENCH_SOURCE_DIR) / "tests" / "fixtures" / "plugins" / "hostile";
  // The files are read up front, so no disk access falls within a timed call. Directory order is
  // unspecified, which does not matter since only the maximum is kept.
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".lua") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().filename().string(),
                       std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  double slowest = 0;
  for (auto _ : state) {
    for (const auto& [name, text] : files) {
      // Each fixture gets its own sandbox, so what one leaves behind cannot affect the next. It is
      // created before the clock starts.
      auto sandbox = bench_sandbox();
      auto start = std::chrono::steady_clock::now();
      LoadOutcome outcome = sandbox->load_plugin(text, name);
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (auto* loaded = std::get_if<Loaded>(&outcome)) {
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sandbox->run(loaded->run, [](lua_State* L) { lua_newtable(L); }));
        // Load and run count as separate calls and the longer one is kept: 0.2 s to load and 0.9 s
        // to run give 0.9, not 1.1. A fixture refused at load has only its load time.
        seconds = std::max(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      slowest = std::max(slowest, seconds);
    }
  }
  // ru_maxrss is in kilobytes on Linux and is the peak over the life of the process, so benchmarks
  // that ran earlier in the same process count towards it.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["slowest_call_s"] = slowest;
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["fixtures"] = static_cast<double>(files.size());
}
BENCHMARK(BM_HostileFixtures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

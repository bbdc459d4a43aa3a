// Lexer and parser throughput and tree memory on a generated Lua 5.1 input, next to `luac5.1 -p`.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "syntax/lexer.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::syntax;

// Roughly `target` bytes of add-on-like Lua.
std::string generate_input(std::size_t target) {
  std::string s;
  s.reserve(target + 4096);
  int n = 0;
  while (s.size() < target) {
    const std::string i = std::to_string(n++);
    s += "---@class Frame" + i + " : Base\n---@field name string\n---@param self Frame" + i +
         "\n---@param value number|nil\n---@return boolean\n";
    s += "function Addon.Module" + i + ":Update(value, ...)\n";
    s += "  local t = { name = \"frame" + i + "\", size = { w = 100, h = 20 * 2 }, [\"key\"] = true,\n";
    s += "    list = { 1, 2, 3, 4.5, 0x1F, 1e3 }, nested = { a = { b = { c = { d = " + i + " } } } } }\n";
    s += "  --[[ a long comment\n  spanning lines ]]\n";
    s += "  local text = [==[\n  long string with ]] inside\n]==]\n";
    s += "  if value and value > 0 or (self.count or 0) < 10 then\n";
    s += "    self.count = ((value * 2 + 1) / 3 - (value % 4) ^ 2) .. \"x\" .. #t.list\n";
    s += "  elseif not value then\n    return false\n  end\n";
    s += "  for k, v in pairs(t) do self:Set(k, v, select('#', ...)) end\n";
    s += "  for j = 1, #t.list, 1 do t.list[j] = t.list[j] + j end\n";
    s += "  while self.count > 0 do self.count = self.count - 1 end\n";
    s += "  return true -- done\nend\n\n";
  }
  return s;
}

const std::string& input() {
  static const std::string text = generate_input(std::size_t{8} << 20);
  return text;
}

// The lexer as the parser drives it: runs of tokens into columns that stay in the cache.
void BM_Lex(benchmark::State& state) {
  const std::string& text = input();
  constexpr std::uint32_t kRun = 512;
  std::vector<TextSize> bounds(kRun + 2);
  std::vector<SyntaxKind> kinds(kRun + 1);
  std::vector<LexProblem> problems;
  for (auto _ : state) {
    Lexer lexer(text);
    std::size_t tokens = 0;
    bool ended = false;
    while (!ended) tokens += lexer.lex_run(bounds.data(), kinds.data(), 0, kRun, problems, ended);
    benchmark::DoNotOptimize(tokens);
    problems.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);

// Keeps freed arrays in the heap between iterations, as the server's allocator does, so
// that the steady state is measured; BM_ParseColdMemory pays for fresh pages instead.
void keep_freed_memory() {
  static const bool once = [] {
    // glibc refuses an mmap threshold above 32 MiB, and the larger arrays exceed that; turning
    // mmap off keeps every array on the heap, and a high trim threshold keeps it there.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
  }();
  (void)once;
}

void BM_ParseColdMemory(benchmark::State& state) {
  const std::string& text = input();
  for (auto _ : state) {
    SyntaxTree tree = parser::parse(text);
    benchmark::DoNotOptimize(tree.children().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseColdMemory)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
  keep_freed_memory();
  const std::string& text = input();
  { SyntaxTree warm_up = parser::parse(text); }
  std::size_t memory = 0;
  for (auto _ : state) {
    SyntaxTree tree = parser::parse(text);
    memory = tree.memory_bytes();
    benchmark::DoNotOptimize(tree.children().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["tree_bytes_per_source_byte"] = static_cast<double>(memory) / static_cast<double>(text.size());
  state.counters["source_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->Iterations(5);

// An edited document: each parse of a 350 KB text runs while the previous tree is still
// held, as the server's reanalysis does, and the tree before that is dropped.
void BM_ParseEditedDocument(benchmark::State& state) {
  const std::string text = input().substr(0, 350'000);
  std::unique_ptr<SyntaxTree> held = std::make_unique<SyntaxTree>(parser::parse(text));
  for (auto _ : state) {
    auto next = std::make_unique<SyntaxTree>(parser::parse(text));
    held = std::move(next);
    benchmark::DoNotOptimize(held->children().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseEditedDocument)->Unit(benchmark::kMillisecond);

// The reference compiler's syntax check on the same text, timed as an external run.
void BM_LuacReference(benchmark::State& state) {
  const std::string& text = input();
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("orvane_bench_" + std::to_string(::getpid()) + ".lua");
  std::ofstream(file, std::ios::binary) << text;
  const std::string command = "luac5.1 -p '" + file.string() + "' >/dev/null 2>&1";
  double seconds = 0;
  bool ok = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ok = std::system(command.c_str()) == 0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::filesystem::remove(file);
  if (!ok) {
    state.SkipWithError("luac5.1 -p failed or is not installed");
    return;
  }
  state.counters["luac_MB_per_s"] =
      static_cast<double>(text.size()) * static_cast<double>(state.iterations()) / seconds / 1e6;
}
BENCHMARK(BM_LuacReference)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

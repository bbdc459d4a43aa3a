// Parse throughput over many add-on-sized files in one warm process, next to Lua 5.1's own loader.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/addon_corpus.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::syntax;
namespace fs = std::filesystem;

// Thread CPU time: the figures are per core, and other work on the machine does not count.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Corpus {
  std::vector<std::string> files;
  std::size_t bytes = 0;
};

Corpus make_corpus(std::vector<std::string> files) {
  Corpus c{std::move(files), 0};
  for (const std::string& f : c.files) c.bytes += f.size();
  return c;
}

const Corpus& generated() {
  static const Corpus c = make_corpus(orvane::bench::generate_addon_corpus());
  return c;
}

// Real Lua files, when a folder of them is at hand: ORVANE_BENCH_LUA_DIR, else the game's
// annotation stubs beside the project root.
fs::path real_files_dir() {
  const char* dir = std::getenv("ORVANE_BENCH_LUA_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(ORVANE_ANNOTATIONS_DIR);
}

Corpus read_lua_files(const fs::path& dir) {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".lua") paths.push_back(it->path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> files;
  for (const fs::path& p : paths) {
    std::ifstream in(p, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return make_corpus(std::move(files));
}

// One Lua state for the whole run, as a process loading many files keeps it.
class LuaLoader {
 public:
  LuaLoader() : state_(luaL_newstate()) {}
  ~LuaLoader() { lua_close(state_); }
  LuaLoader(const LuaLoader&) = delete;
  LuaLoader& operator=(const LuaLoader&) = delete;

  // Compiles the text into a function and drops it; false when Lua rejects the text.
  bool load(std::string_view text) {
    const int status = luaL_loadbuffer(state_, text.data(), text.size(), "=corpus");
    lua_pop(state_, 1);
    return status == 0;
  }

 private:
  lua_State* state_;
};

double parse_all(const Corpus& c) {
  const double start = cpu_seconds();
  for (const std::string& f : c.files) {
    SyntaxTree tree = parser::parse(f);
    benchmark::DoNotOptimize(tree.children().data());
  }
  return cpu_seconds() - start;
}

double load_all(LuaLoader& lua, const Corpus& c) {
  const double start = cpu_seconds();
  for (const std::string& f : c.files) benchmark::DoNotOptimize(lua.load(f));
  return cpu_seconds() - start;
}

// Counts the files each parser rejects and fills the tree size; false (and the run skipped)
// when `strict` and either rejects one: the generator writes only valid Lua.
bool check_corpus(benchmark::State& state, const Corpus& c, bool strict) {
  LuaLoader lua;
  std::size_t tree_bytes = 0;
  std::size_t ours_rejected = 0;
  std::size_t lua_rejected = 0;
  for (const std::string& f : c.files) {
    const SyntaxTree tree = parser::parse(f);
    tree_bytes += tree.memory_bytes();
    ours_rejected += tree.errors().empty() ? 0 : 1;
    lua_rejected += lua.load(f) ? 0 : 1;
  }
  if (strict && ours_rejected + lua_rejected != 0) {
    state.SkipWithError("a generated file was rejected");
    return false;
  }
  std::vector<std::size_t> sizes;
  for (const std::string& f : c.files) sizes.push_back(f.size());
  std::sort(sizes.begin(), sizes.end());
  state.counters["files"] = static_cast<double>(c.files.size());
  state.counters["source_MB"] = static_cast<double>(c.bytes) / 1e6;
  state.counters["median_KB"] = static_cast<double>(sizes[sizes.size() / 2]) / 1024;
  state.counters["tree_bytes_per_source_byte"] = static_cast<double>(tree_bytes) / static_cast<double>(c.bytes);
  if (!strict) {
    state.counters["ours_rejected"] = static_cast<double>(ours_rejected);
    state.counters["lua_rejected"] = static_cast<double>(lua_rejected);
  }
  return true;
}

// Ours and Lua's loader alternate over the same texts, each pass timed on its own, so that
// both see the same machine load; warm-up passes come first.
void run_comparison(benchmark::State& state, const Corpus& c, bool strict) {
  if (c.files.empty()) {
    state.SkipWithError("no Lua files");
    return;
  }
  if (!check_corpus(state, c, strict)) return;
  LuaLoader lua;
  parse_all(c);
  load_all(lua, c);
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    const double o = parse_all(c);
    const double t = load_all(lua, c);
    ours += o;
    theirs += t;
    state.SetIterationTime(o);
  }
  const double mb = static_cast<double>(c.bytes) * static_cast<double>(state.iterations()) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(c.bytes * state.iterations()));
  state.counters["ours_MB_per_s"] = mb / ours;
  state.counters["lua_MB_per_s"] = mb / theirs;
  state.counters["ratio"] = theirs / ours;
}

// Iteration time is the CPU time of our pass alone; bytes_per_second is ours.
void BM_CorpusVsLuaLoad(benchmark::State& state) { run_comparison(state, generated(), true); }
BENCHMARK(BM_CorpusVsLuaLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The fixed cost of one file: a parse of the empty text, and Lua's load of it.
void BM_ParseEmptyFile(benchmark::State& state) {
  for (auto _ : state) {
    SyntaxTree tree = parser::parse("");
    benchmark::DoNotOptimize(tree.children().data());
  }
}
BENCHMARK(BM_ParseEmptyFile)->Unit(benchmark::kMicrosecond);

void BM_LuaLoadEmptyFile(benchmark::State& state) {
  LuaLoader lua;
  for (auto _ : state) benchmark::DoNotOptimize(lua.load(""));
}
BENCHMARK(BM_LuaLoadEmptyFile)->Unit(benchmark::kMicrosecond);

// The same comparison over real files, which may hold texts that either parser rejects.
void BM_RealFilesVsLuaLoad(benchmark::State& state) {
  static const Corpus c = read_lua_files(real_files_dir());
  run_comparison(state, c, false);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::error_code ec;
  if (fs::is_directory(real_files_dir(), ec)) {
    benchmark::RegisterBenchmark("BM_RealFilesVsLuaLoad", BM_RealFilesVsLuaLoad)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The sandbox pattern engine next to the interpreter's own string.find, match, gmatch and gsub
// over one fixed mix of subjects and patterns (gsub apart), and the cost of one
// RunLimits::check_hook. The interpreter's figures include its call and its result strings; the
// engine's include its step accounting and its capture offsets.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "server/plugins/pattern/find_match.hpp"
#include "server/plugins/pattern/gmatch.hpp"
#include "server/plugins/pattern/gsub.hpp"
#include "server/plugins/sandbox/run_limits.hpp"

namespace {

using namespace orvane::server::plugins;

struct MixCase {
  std::string subject;
  std::string pattern;
  std::string replacement;
};

// Add-on shaped text: assignments, calls, colour codes, numbers and padding.
std::string mix_text(std::uint32_t seed, std::size_t lines) {
  static const char* kLines[] = {
      "local frame = CreateFrame(\"Frame\", \"MyAddonFrame\", UIParent)\n",
      "  |cffff0000Warning:|r value = 42; other=  17 ; (nested (parens) here)\n",
      "SetPoint(\"TOPLEFT\", 10, -20) -- anchor to the parent\n",
      "    name = \"Thunderfury, Blessed Blade\", itemLevel = 80, quality = 5\n",
  };
  std::string out;
  for (std::size_t i = 0; i < lines; i++) {
    seed = seed * 1103515245u + 12345u;
    out += kLines[(seed >> 16) % 4];
  }
  return out;
}

std::vector<MixCase> the_mix() {
  const std::string small = mix_text(1, 4);
  const std::string large = mix_text(7, 64);
  return {
      {small, "^%s*(.-)%s*$", "%1"},
      {small, "(%w+)%s*=%s*(%w+)", "%2=%1"},
      {large, "[%a_][%w_]*", "<%0>"},
      {large, "%b()", ""},
      {large, "|c%x%x%x%x%x%x%x%x(.-)|r", "%1"},
      {large, "%-?%d+", "#"},
      {large, "\"([^\"]*)\"", "'%1'"},
      {large, "%f[%w]%u%l+", "%0"},
      {large, "blessed blade", "x"},  // a plain find, no match
  };
}

// The interpreter's side: a state with the string library and the mix kept in a table, so that
// each call pushes no new string.
class LuaMix {
 public:
  explicit LuaMix(const std::vector<MixCase>& mix) : L_(luaL_newstate()), count_(static_cast<int>(mix.size())) {
    lua_pushcfunction(L_, luaopen_string);
    lua_pushstring(L_, "string");
    lua_call(L_, 1, 0);
    lua_newtable(L_);
    int i = 1;
    for (const MixCase& c : mix) {
      lua_pushlstring(L_, c.subject.data(), c.subject.size());
      lua_rawseti(L_, -2, i++);
      lua_pushlstring(L_, c.pattern.data(), c.pattern.size());
      lua_rawseti(L_, -2, i++);
      lua_pushlstring(L_, c.replacement.data(), c.replacement.size());
      lua_rawseti(L_, -2, i++);
    }
    table_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_getglobal(L_, "string");
    for (const char* name : {"find", "match", "gmatch", "gsub"}) {
      lua_getfield(L_, -1, name);
      functions_.push_back(luaL_ref(L_, LUA_REGISTRYINDEX));
    }
    lua_settop(L_, 0);
  }
  ~LuaMix() { lua_close(L_); }

  // 0 find, 1 match, 2 gmatch (iterated to the end), 3 gsub.
  void run(int which) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, table_);
    for (int c = 0; c < count_; c++) {
      lua_rawgeti(L_, LUA_REGISTRYINDEX, functions_[which]);
      lua_rawgeti(L_, 1, 3 * c + 1);
      lua_rawgeti(L_, 1, 3 * c + 2);
      int nargs = 2;
      if (which == 3) {
        lua_rawgeti(L_, 1, 3 * c + 3);
        nargs = 3;
      }
      if (lua_pcall(L_, nargs, which == 2 ? 1 : LUA_MULTRET, 0) != 0) std::abort();
      if (which == 2) {
        for (;;) {
          lua_settop(L_, 2);
          lua_pushvalue(L_, 2);
          lua_call(L_, 0, LUA_MULTRET);
          if (lua_gettop(L_) < 3 || lua_isnil(L_, 3)) break;
        }
      }
      lua_settop(L_, 1);
    }
    lua_settop(L_, 0);
  }

 private:
  lua_State* L_;
  int count_;
  int table_ = 0;
  std::vector<int> functions_;
};

void run_engine(const std::vector<MixCase>& mix, RunLimits& limits, int which) {
  GsubCallbacks callbacks;
  for (const MixCase& c : mix) {
    limits.reset();
    switch (which) {
      case 0:
        benchmark::DoNotOptimize(search_pattern(c.subject, c.pattern, 1, false, SearchMode::find, limits));
        break;
      case 1:
        benchmark::DoNotOptimize(search_pattern(c.subject, c.pattern, 1, false, SearchMode::match, limits));
        break;
      case 2: {
        std::uint64_t position = 0;
        for (;;) {
          auto step = gmatch_next(c.subject, c.pattern, position, limits);
          if (!step.ok() || !step.value()) break;
          position = step.value()->next_position;
        }
        break;
      }
      default:
        benchmark::DoNotOptimize(
            substitute_pattern(GsubRequest{c.subject, c.pattern, std::string_view(c.replacement), std::nullopt}, limits,
                               callbacks));
        break;
    }
  }
}

void BM_PatternEngine(benchmark::State& state) {
  const auto mix = the_mix();
  RunLimits limits(TimeLimit{3600, 0});
  const int which = static_cast<int>(state.range(0));
  for (auto _ : state) run_engine(mix, limits, which);
}

void BM_PatternInterpreter(benchmark::State& state) {
  const auto mix = the_mix();
  LuaMix lua(mix);
  const int which = static_cast<int>(state.range(0));
  for (auto _ : state) lua.run(which);
}

// 0 find, 1 match, 2 gmatch, 3 gsub.
BENCHMARK(BM_PatternEngine)->ArgName("function")->DenseRange(0, 3);
BENCHMARK(BM_PatternInterpreter)->ArgName("function")->DenseRange(0, 3);

void BM_CheckHook(benchmark::State& state) {
  RunLimits limits(TimeLimit{3600, 0});
  limits.reset();
  for (auto _ : state) {
    benchmark::DoNotOptimize(limits.check_hook(100));
    if (limits.instructions.load(std::memory_order_relaxed) > 990'000) [[unlikely]] limits.reset();
  }
}
BENCHMARK(BM_CheckHook);

}  // namespace

BENCHMARK_MAIN();

// The limits as plug-ins meet them: the hook's events, aborts that repeat and override results,
// the nesting guard, print's budget, the insert, remove and rep charges, memory, references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/lua/lua_ref.hpp"
#include "server/plugins/sandbox/sandbox_fixture.hpp"

namespace orvane::server::plugins {
namespace {

using testing::env_global;
using testing::new_sandbox;
using testing::run_body;
using testing::take_print_records;

const std::string kInstructionLimitText = "plugin exceeded the instruction limit (1000000)";
const std::string kTimeLimitText = "plugin exceeded the time limit (1000 ms)";
const std::string kMemoryLimitOutcome = "plugin exceeded the memory limit (32 MiB)";

TEST(SandboxLimits, AbortsDecideTheOutcomeWhateverPluginCodeDoes) {
  struct Case {
    const char* body;
    std::string outcome;
  } cases[] = {
      {"while true do end", kInstructionLimitText},
      // Caught once, the abort repeats at the next call or 100 instructions.
      {"local ok, e = pcall(function() while true do end end); seen = e; return", kInstructionLimitText},
      {"for i = 1, 100 do pcall(function() while true do end end) end", kInstructionLimitText},
      {"xpcall(function() while true do end end, function(e) return e end)", kInstructionLimitText},
      {"local x = 0 for i = 1, 10 do x = x + i end", "ok"},
      {"local t = {} for i = 1, 10 do t[i] = i end table.insert(t, -2000000, 1)", kInstructionLimitText},
  };
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  for (const Case& c : cases) EXPECT_EQ(run_body(*sandbox, c.body), c.outcome) << c.body;
  // The caught error named the limit.
  EXPECT_EQ(run_body(*sandbox, "local ok, e = pcall(function() while true do end end); seen = e; return"),
            kInstructionLimitText);
  EXPECT_NE(env_global(*sandbox, "seen").find(kInstructionLimitText), std::string::npos);
  // A load that loops forever loads nothing, even though its result would be valid.
  EXPECT_EQ(testing::load_outcome_text(
                sandbox->load_plugin("for i = 1, 1e9 do end return { code = 'x', run = print }", "p.lua")),
            "failed: " + kInstructionLimitText);
  // The sandbox stays usable.
  EXPECT_EQ(run_body(*sandbox, "seen = 1"), "ok");
}

TEST(SandboxLimits, TimeSpentInHostFunctionsEndsWithTheTimeLimit) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  // Few instructions, each call slow: the deadline passes inside host code.
  EXPECT_EQ(run_body(*sandbox, R"(
    local big = ('x'):rep(4000000)
    for i = 1, 100000 do local u = big:upper() end)"),
            kTimeLimitText);
  // Recorded first, the time limit stays the reason even when the count passes later.
  EXPECT_EQ(run_body(*sandbox, R"(
    local big = ('x'):rep(4000000)
    pcall(function() for i = 1, 100000 do local u = big:upper() end end)
    while true do end)"),
            kTimeLimitText);
}

TEST(SandboxLimits, TwentyNestedGuardedCallbacksWorkTheTwentyFirstIsRefused) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  const char* nested = R"(
    local function nest(depth)
      if depth == 0 then return 'x' end
      return (string.gsub('a', 'a', function() return nest(depth - 1) end))
    end
    local ok, e = pcall(nest, LEVELS)
    seen = tostring(ok) .. ' ' .. tostring(e))";
  std::string twenty = nested;
  twenty.replace(twenty.find("LEVELS"), 6, "20");
  EXPECT_EQ(run_body(*sandbox, twenty), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "true x");
  std::string twenty_one = nested;
  twenty_one.replace(twenty_one.find("LEVELS"), 6, "21");
  EXPECT_EQ(run_body(*sandbox, twenty_one), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen").rfind("false runtime error: plugin callbacks nested too deeply\n", 0), 0u)
      << env_global(*sandbox, "seen");
  // The depth came back after the refusal and the errors that unwound it.
  EXPECT_EQ(sandbox->limits->callback_depth.load(), 0u);
  EXPECT_EQ(run_body(*sandbox, twenty), "ok");
}

TEST(SandboxLimits, PrintSpendsItsBudgetAndCutsAtTheLimit) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  take_print_records();
  const std::string note = " [print output limit reached; the rest of this call's output is dropped]";

  EXPECT_EQ(run_body(*sandbox, "print() print('s', nil, 1e15, true) print('a\\27[31mb\\1')"), "ok");
  EXPECT_EQ(take_print_records(), (std::vector<std::string>{"[plugin] ", "[plugin] s\tnil\t1e+15\ttrue",
                                                            "[plugin] a\\x1b[31mb\\x01"}));

  // 20,000 bytes: the first 16,374 and the note; later prints of the call are silent; the next
  // run prints again.
  EXPECT_EQ(run_body(*sandbox, "print(('y'):rep(20000)) print('silent')"), "ok");
  auto records = take_print_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "[plugin] " + std::string(16374, 'y') + note);
  EXPECT_EQ(run_body(*sandbox, "print('again')"), "ok");
  EXPECT_EQ(take_print_records(), std::vector<std::string>{"[plugin] again"});

  // Exact fit: the whole text, the budget at 0 and the note all the same; then 5 bytes left.
  EXPECT_EQ(run_body(*sandbox, "print(('z'):rep(16374))"), "ok");
  records = take_print_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "[plugin] " + std::string(16374, 'z') + note);
  EXPECT_EQ(run_body(*sandbox, "print(('w'):rep(16369)) print('anything')"), "ok");
  records = take_print_records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], "[plugin] " + note);

  // A character the cut would split is dropped whole; invalid bytes become U+FFFD.
  EXPECT_EQ(run_body(*sandbox, "print(('v'):rep(16373) .. '\\195\\169') "), "ok");
  records = take_print_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "[plugin] " + std::string(16373, 'v') + note);
  EXPECT_EQ(run_body(*sandbox, "print('a\\255b')"), "ok");
  EXPECT_EQ(take_print_records(), std::vector<std::string>{"[plugin] a\xEF\xBF\xBD" "b"});

  // As many arguments as a call can take: one record of at most 16,384 bytes.
  EXPECT_EQ(run_body(*sandbox, "local t = {} for i = 1, 7000 do t[i] = 'abcdefghij' end print(unpack(t))"), "ok");
  records = take_print_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_LE(records[0].size() - note.size(), 16384u);
}

TEST(SandboxLimits, PrintConvertsOtherValuesUnderTheGuard) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  take_print_records();
  // The inner print is logged first; a raising __tostring gives the placeholder.
  EXPECT_EQ(run_body(*sandbox, R"(
    local inner = setmetatable({}, { __tostring = function() print('inner') return 'outer' end })
    local bad = setmetatable({}, { __tostring = function() error('no') end })
    local notext = setmetatable({}, { __tostring = function() return {} end })
    print(inner, bad, notext))"), "ok");
  EXPECT_EQ(take_print_records(), (std::vector<std::string>{"[plugin] inner", "[plugin] outer\t<table>\t<table>"}));

  // A __tostring that prints its own table: the innermost level, past 20 guarded conversions,
  // prints the placeholder; even nil does while 20 are active.
  EXPECT_EQ(run_body(*sandbox, R"(
    local t = {}
    setmetatable(t, { __tostring = function(self) print(self) return 'r' end })
    print(t))"), "ok");
  auto records = take_print_records();
  ASSERT_EQ(records.size(), 21u);
  EXPECT_EQ(records[0], "[plugin] <table>");
  EXPECT_EQ(records[20], "[plugin] r");
  EXPECT_EQ(run_body(*sandbox, R"(
    local depth = 0
    local t = {}
    setmetatable(t, { __tostring = function(self)
      depth = depth + 1
      if depth == 20 then print(nil) return 'n' end
      print(self) return 'r' end })
    print(t))"), "ok");
  records = take_print_records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], "[plugin] <nil>");
}

TEST(SandboxLimits, InsertRemoveAndRepChargeOrRefuseBeforeTheyRun) {
  struct Case {
    const char* call;
    std::uint64_t charged;
  } cases[] = {
      {"table.insert(t, 1, 0)", 10},      {"table.insert(t, 10, 0)", 1},   {"table.insert(t, -5, 0)", 16},
      {"table.insert(t, 11, 0)", 0},      {"table.insert(t, 0)", 0},       {"table.insert(t, '1', 0)", 10},
      {"table.remove(t, 1)", 9},          {"table.remove(t)", 0},          {"table.remove(t, 0)", 0},
      {"table.remove(t, 11)", 0},         {"table.remove({})", 0},
  };
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  for (const Case& c : cases) {
    // The same setup with no call measures what the loop itself costs.
    const std::string setup = "local t = {1,2,3,4,5,6,7,8,9,10}\n";
    ASSERT_EQ(run_body(*sandbox, setup), "ok");
    const std::uint64_t base = sandbox->limits->instructions.load();
    ASSERT_EQ(run_body(*sandbox, setup + c.call), "ok") << c.call;
    EXPECT_EQ(sandbox->limits->instructions.load() - base, c.charged) << c.call;
  }
  // A table as the position is not charged; the interpreter's own function refuses it.
  EXPECT_NE(run_body(*sandbox, "table.insert({}, {}, 1)").find("bad argument #2 to '?' (number expected, got table)"),
            std::string::npos);

  struct RepCase {
    const char* body;
    const char* outcome;
  } reps[] = {
      {"seen = ('x'):rep(0) .. ('x'):rep(-3) .. (''):rep(2^31 - 1) .. '|'", "ok"},
      {"seen = string.rep(12, 2)", "ok"},
      {"local s = ('x'):rep(33554433)", "plugin exceeded the memory limit (32 MiB)"},
      {"local s = ('abcd'):rep(2^31 - 1)", "plugin exceeded the memory limit (32 MiB)"},
      {"local ok, e = pcall(string.rep, 'x', 33554433) seen = e", "ok"},
  };
  for (const RepCase& c : reps) EXPECT_EQ(run_body(*sandbox, c.body), c.outcome) << c.body;
  EXPECT_EQ(env_global(*sandbox, "seen").rfind("memory error: resulting string too large\nstack traceback:", 0), 0u);
  EXPECT_EQ(run_body(*sandbox, "seen = string.rep(12, 2)"), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "1212");
}

TEST(SandboxLimits, MemoryIsBoundedAndTheSandboxStaysUsable) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  EXPECT_EQ(run_body(*sandbox, "local s = ('x'):rep(2^20) local t = {} local i = 0 while true do i = i + 1 t[i] = s .. i end"), kMemoryLimitOutcome);
  EXPECT_EQ(run_body(*sandbox, "local s = ('x'):rep(2^24) local u = s .. s local v = u .. u"), kMemoryLimitOutcome);
  EXPECT_LE(sandbox->lua->host().in_use, kSandboxMemoryLimit);
  // Live data near half the limit, then garbage: the forced collections let it pass.
  EXPECT_EQ(run_body(*sandbox, R"(
    held = {}
    for i = 1, 120000 do held[i] = 'k' .. i end
    for i = 1, 20000 do local t = {i, i, i, i, i, i, i, i} end)"),
            "ok");
  EXPECT_EQ(run_body(*sandbox, "held = nil seen = 'after'"), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "after");
}

TEST(SandboxLimits, AReferenceIsReleasedEvenWithTheInterpreterAtItsLimit) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  lua_State* L = sandbox->state();
  std::vector<LuaRef> refs;
  for (int i = 0; i < 50; ++i) {
    lua_newtable(L);
    refs.push_back(LuaRef::take_top(sandbox->lua));
  }
  HostState& host = sandbox->lua->host();
  const int top = lua_gettop(L);
  const std::size_t at_limit = host.in_use;
  host.limit = at_limit;
  refs.clear();
  EXPECT_EQ(host.limit, at_limit) << "the lifted limit comes back after each release";
  EXPECT_EQ(lua_gettop(L), top);
  host.limit = kSandboxMemoryLimit;
  EXPECT_EQ(run_body(*sandbox, "seen = 'fine'"), "ok");
  // A reference pushed into another interpreter is refused.
  auto other = new_sandbox();
  ASSERT_NE(other, nullptr);
  lua_newtable(L);
  LuaRef ref = LuaRef::take_top(sandbox->lua);
  EXPECT_FALSE(ref.push(other->state()));
  EXPECT_EQ(other->run(ref, PushRunArgument{}).value_or("ok").rfind("runtime error: ", 0), 0u);
}

}  // namespace
}  // namespace orvane::server::plugins

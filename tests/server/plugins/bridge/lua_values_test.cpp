// Query answers as Lua values at their limits: the memory guard's bounds and its restored
// limit, lists of 100,000 objects built past the plug-in's own memory, a constructor of 50,000
// fields, and the hostile run of megabyte reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "server/plugins/bridge/bridge_fixture.hpp"
#include "server/plugins/bridge/memory_guard.hpp"
#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/sandbox/sandbox_fixture.hpp"

namespace orvane::server::plugins::bridge {
namespace {

using testing::BridgeFile;
using testing::PluginSession;

struct GuardProbe {
  std::size_t in_use = 0;
  bool raise_inside = false;
  bool ran = false;
  std::size_t limit_inside = 0;
};

// Counts as if `in_use` bytes were held while it lives, keeping what is allocated and freed
// meanwhile; restored also while a Lua error unwinds.
class PretendInUse {
 public:
  PretendInUse(HostState& host, std::size_t in_use) : host_(host), in_use_(in_use), real_(host.in_use) {
    host_.in_use = in_use;
  }
  ~PretendInUse() { host_.in_use = host_.in_use - in_use_ + real_; }

 private:
  HostState& host_;
  std::size_t in_use_;
  std::size_t real_;
};

int guard_probe_body(lua_State* L) {
  auto* probe = static_cast<GuardProbe*>(lua_touserdata(L, 1));
  PretendInUse pretend(host_state(L), probe->in_use);
  with_memory_limit_lifted(L, [&] {
    probe->ran = true;
    probe->limit_inside = host_state(L).limit;
    if (probe->raise_inside) {
      lua_pushliteral(L, "inside");
      lua_error(L);
    }
  });
  return 0;
}

// Runs the guard with no limit before it; the error text, or "ok".
std::string run_guard(Sandbox& sandbox, GuardProbe& probe) {
  lua_State* L = sandbox.state();
  host_state(L).limit = kNoMemoryLimit;
  const int status = lua_cpcall(L, guard_probe_body, &probe);
  std::string text = "ok";
  if (status != 0) {
    text = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  return text;
}

TEST(MemoryGuard, RefusesAbove32MiBAndRestoresTheLimitOnEveryExit) {
  auto sandbox = plugins::testing::new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  HostState& host = host_state(sandbox->state());

  GuardProbe exactly{kSandboxMemoryLimit};
  EXPECT_EQ(run_guard(*sandbox, exactly), "ok");
  EXPECT_TRUE(exactly.ran);
  EXPECT_EQ(exactly.limit_inside, kNoMemoryLimit);
  EXPECT_EQ(host.limit, kSandboxMemoryLimit);

  GuardProbe above{kSandboxMemoryLimit + 1};
  const std::string refused = run_guard(*sandbox, above);
  EXPECT_EQ(refused.rfind("memory error: not enough memory\nstack traceback:", 0), 0u) << refused;
  EXPECT_FALSE(above.ran);
  // Refused before anything: the limit is as it was.
  EXPECT_EQ(host.limit, kNoMemoryLimit);

  GuardProbe failing{0, true};
  EXPECT_EQ(run_guard(*sandbox, failing), "inside");
  EXPECT_TRUE(failing.ran);
  EXPECT_EQ(host.limit, kSandboxMemoryLimit);
}

std::string many_locals(int count) {
  std::string source;
  for (int i = 0; i < count; ++i) source += "local v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  return source;
}

// The plug-in fills its interpreter to just under 32 MiB and asks for 100,000 objects: the list
// is built whole past the limit, the limit is back at 32 MiB for the plug-in's next allocation,
// and the next list is refused by the guard.
TEST(MemoryGuard, AListPastTheLimitIsBuiltWholeAndTheLimitComesBack) {
  BridgeFile file(many_locals(100'000));
  PluginSession session(R"lua(
result = { filled = 0, count = 0, allocates = true, again = '' }
local function allocate() return { 1, 2, 3 } end
local find = ctx.find_locals
local hold, chunk, i = {}, string.rep('x', 65536), 0
while true do
  i = i + 1
  if not pcall(function() hold[i] = chunk .. i end) then break end
end
result.filled = i
local list = find(ctx)
result.count = #list
result.allocates = pcall(allocate)
local ok, e = pcall(find, ctx)
result.again = e
)lua");
  const auto outcome = session.run(file);
  EXPECT_EQ(outcome.outcome, "ok");
  lua_State* L = session.sandbox().state();
  EXPECT_EQ(host_state(L).limit, kSandboxMemoryLimit);
  session.sandbox().env.push(L);
  lua_getfield(L, -1, "result");
  lua_getfield(L, -1, "filled");
  EXPECT_GT(lua_tonumber(L, -1), 100);
  lua_getfield(L, -2, "count");
  EXPECT_EQ(lua_tonumber(L, -1), 100000);
  lua_getfield(L, -3, "allocates");
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_getfield(L, -4, "again");
  const char* again = lua_tostring(L, -1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::string(again).rfind("memory error: not enough memory\n", 0), 0u) << again;
  lua_settop(L, 0);
}

TEST(LuaValues, AConstructorOf50000FieldsIsOneList) {
  std::string source = "local t = {";
  for (int i = 0; i < 50000; ++i) source += "f" + std::to_string(i) + " = " + std::to_string(i) + ",";
  source += "}";
  BridgeFile file(source);
  PluginSession session(R"lua(
local fields = ctx:find_locals()[1].init:fields()
local numbers = 0
for _, f in ipairs(fields) do if f.value_kind == 'number' then numbers = numbers + 1 end end
out(#fields, numbers)
)lua");
  const auto result = session.run(file);
  EXPECT_EQ(result.outcome, "ok");
  EXPECT_EQ(result.lines, std::vector<std::string>{"50000 50000"});
}

TEST(LuaValues, MegabyteReportsKeepAThousandCutReports) {
  const auto path = std::filesystem::path(ORVANE_FIXTURES_DIR) / "plugins" / "hostile" / "huge_reports.lua";
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto sandbox = plugins::testing::new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  LoadOutcome loaded = sandbox->load_plugin(text, "huge_reports.lua");
  auto* plugin = std::get_if<Loaded>(&loaded);
  ASSERT_NE(plugin, nullptr) << plugins::testing::load_outcome_text(loaded);
  const BridgeFile file("local x = 1");
  const auto run = file.new_run();
  EXPECT_EQ(sandbox->run(plugin->run, run), std::nullopt);
  EXPECT_LE(host_state(sandbox->state()).in_use, kSandboxMemoryLimit);
  auto state = run->take();
  ASSERT_TRUE(state.ok());
  ASSERT_EQ(state->diagnostics.size(), 1000u);
  EXPECT_EQ(state->dropped, 5u);
  EXPECT_EQ(state->diagnostics.front().severity, 2u);
  for (const PluginDiagnostic& d : state->diagnostics) ASSERT_EQ(d.message, std::string(4096, 'x'));
  EXPECT_EQ(state->diagnostics.back().start, 999u);
}

}  // namespace
}  // namespace orvane::server::plugins::bridge

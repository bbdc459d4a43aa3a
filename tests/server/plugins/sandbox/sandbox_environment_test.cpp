// What plug-in code can reach: the whitelisted globals and members, pcall, the shims, _G, the
// string metatable, and globals kept from run to run.
#include <gtest/gtest.h>

#include <string>

#include "server/plugins/sandbox/sandbox_fixture.hpp"

namespace orvane::server::plugins {
namespace {

using testing::env_global;
using testing::new_sandbox;
using testing::run_body;

// Runs short plug-in bodies in a sandbox and judges them by their outcome text and by the global
// `seen`, which env_global reads back after the run. Each test keeps one sandbox for its bodies,
// so globals set by one are still there for the next. A failed body may leave an old `seen` in
// place, so the outcome is compared with "ok" as well.
struct EnvCase {
  const char* expression;
  const char* type;
};

TEST(SandboxEnvironment, GlobalsAndMembersArePresentOrAbsentAsListed) {
  const EnvCase cases[] = {
      {"_VERSION", "string"},       {"assert", "function"},       {"error", "function"},
      {"getmetatable", "function"}, {"ipairs", "function"},       {"next", "function"},
      {"pairs", "function"},        {"pcall", "function"},        {"rawequal", "function"},
      {"rawget", "function"},       {"rawset", "function"},       {"select", "function"},
      {"setmetatable", "function"}, {"tonumber", "function"},     {"tostring", "function"},
      {"type", "function"},         {"unpack", "function"},       {"print", "function"},
      {"xpcall", "function"},       {"_G", "table"},              {"string.rep", "function"},
      {"string.gmatch", "function"}, {"string.gsub", "function"}, {"string.format", "function"},
      {"table.sort", "function"},   {"table.maxn", "function"},   {"math.huge", "number"},
      {"math.mod", "function"},     {"math.pi", "number"},
      {"load", "nil"},              {"loadstring", "nil"},        {"loadfile", "nil"},
      {"dofile", "nil"},            {"require", "nil"},           {"module", "nil"},
      {"collectgarbage", "nil"},    {"gcinfo", "nil"},            {"getfenv", "nil"},
      {"setfenv", "nil"},           {"newproxy", "nil"},          {"coroutine", "nil"},
      {"io", "nil"},                {"os", "nil"},                {"package", "nil"},
      {"debug", "nil"},             {"math.random", "nil"},       {"math.randomseed", "nil"},
      {"string.dump", "nil"},       {"table.setn", "nil"},
  };
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  for (const EnvCase& c : cases) {
    // type() turns an absent name into the text "nil", since reading an undefined global or table
    // field gives nil without an error. A missing library such as `io` is listed by itself,
    // because `io.open` would raise an error.
    const std::string body = std::string("seen = type(") + c.expression + ")";
    EXPECT_EQ(run_body(*sandbox, body), "ok") << c.expression;
    EXPECT_EQ(env_global(*sandbox, "seen"), c.type) << c.expression;
  }
  EXPECT_EQ(run_body(*sandbox, "seen = _VERSION"), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "Lua 5.1");
}

TEST(SandboxEnvironment, ReachingTheSystemIsACallOfNil) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  for (const char* call : {"os.execute('true')", "io.open('/etc/passwd')", "require('os')", "loadstring('x=1')",
                           "getfenv(0)", "debug.getregistry()", "collectgarbage()", "coroutine.create(print)",
                           "string.dump(print)", "package.loadlib('a', 'b')", "math.random()", "newproxy(true)"}) {
    const std::string outcome = run_body(*sandbox, call);
    // rfind with position 0 matches at the start alone, so the failure has to be a runtime error
    // and not a failed load. The checks below leave out the verb: `os.execute` fails on indexing
    // nil and `loadstring` on calling it.
    EXPECT_EQ(outcome.rfind("runtime error: ", 0), 0u) << call << ": " << outcome;
    EXPECT_NE(outcome.find("attempt to"), std::string::npos) << call << ": " << outcome;
    EXPECT_NE(outcome.find("a nil value"), std::string::npos) << call << ": " << outcome;
  }
}

TEST(SandboxEnvironment, PcallXpcallAndSortBehaveAsTheSandboxDefinesThem) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  // The inner pcall gets no arguments and raises an error, which the outer one catches. The
  // traceback is part of the message, so the check compares the beginning alone.
  EXPECT_EQ(run_body(*sandbox, "local ok, e = pcall(pcall); seen = tostring(ok) .. ' ' .. e"), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen").rfind("false not enough arguments to pcall\nstack traceback:", 0), 0u)
      << env_global(*sandbox, "seen");

  // select('#', ...) counts nil values too, so true, 1, nil and 3 give n = 4, which joins up as
  // "4true1nil3".
  EXPECT_EQ(run_body(*sandbox, R"(
    local function pack(...) return select('#', ...), ... end
    local n, ok, a, b, c = pack(xpcall(function() return 1, nil, 3 end, print))
    seen = n .. tostring(ok) .. a .. tostring(b) .. c)"), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "4true1nil3");

  // The first handler receives the raised table itself, not a text. The second raises an error of
  // its own, and a fixed message takes the place of its result.
  EXPECT_EQ(run_body(*sandbox, R"(
    local ok, v = xpcall(function() error({}) end, function(e) return 'handled ' .. type(e) end)
    local ok2, v2 = xpcall(function() error('x') end, function(e) error('again') end)
    seen = tostring(ok) .. ' ' .. v .. ' / ' .. tostring(ok2) .. ' ' .. v2)"), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "false handled table / false error in error handling");

  EXPECT_EQ(run_body(*sandbox, "local t = {3, 1, 2}; table.sort(t); seen = table.concat(t, ',')"), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "1,2,3");
  // The check stops at the phrase, because the order in which sort compares the elements decides
  // which type is named first.
  const std::string mixed = run_body(*sandbox, "table.sort({1, 'a', 2})");
  EXPECT_NE(mixed.find("attempt to compare"), std::string::npos) << mixed;
}

TEST(SandboxEnvironment, GlobalsStringMethodsAndStateCarryAcrossRuns) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  EXPECT_EQ(run_body(*sandbox, "seen = tostring(_G._G == _G and _G.print == print and _G.string == string)"), "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "true");
  EXPECT_EQ(run_body(*sandbox, "seen = ('abc'):upper() .. ('x'):rep(3) .. tostring(getmetatable('').__index == string)"),
            "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "ABCxxxtrue");
  // Each run_body loads a new plug-in, so a count of 2 shows that the environment outlives the
  // plug-in: 0 + 1, then 1 + 1.
  EXPECT_EQ(run_body(*sandbox, "kept = (kept or 0) + 1"), "ok");
  EXPECT_EQ(run_body(*sandbox, "kept = (kept or 0) + 1"), "ok");
  EXPECT_EQ(env_global(*sandbox, "kept"), "2");
  // A rewritten string metatable changes only the plug-in's own strings; print still works.
  EXPECT_EQ(run_body(*sandbox, "getmetatable('').__index = function() error('no') end; print('still', 1)"), "ok");
}

}  // namespace
}  // namespace orvane::server::plugins

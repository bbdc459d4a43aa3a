// Loading and running plug-ins: the contract, the error texts as plug-ins and outcomes see them,
// host failures, and every hostile fixture with the sandbox's state afterwards.
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/plugins/bridge/bridge_fixture.hpp"
#include "server/plugins/sandbox/sandbox_fixture.hpp"

namespace orvane::server::plugins {
namespace {

using testing::env_global;
using testing::load_outcome_text;
using testing::new_sandbox;
using testing::run_body;

// The default path shows up in messages as [string "p.lua"], so the expected texts below depend on
// it.
std::string load_text(Sandbox& sandbox, const std::string& text, const char* path = "p.lua") {
  return load_outcome_text(sandbox.load_plugin(text, path));
}

// The cases run in order on one sandbox, so a refused or aborted load must leave it able to load
// the next text. The row after the caught endless loop shows this: its outcome is its own runtime
// error, not the instruction limit recorded one load earlier. The first row has no return, so a
// bare table expression loads too, and a numeric code such as 5 is taken as the text "5".
TEST(SandboxLoad, TheContractAndItsMessages) {
  struct Case {
    const char* text;
    const char* outcome;
  } cases[] = {
      {"{ code = 'TBL', run = function() end }", "loaded TBL"},
      {"local p = { code = 5, run = print }\nreturn p", "loaded 5"},
      {"\xEF\xBB\xBFreturn { code = 'BOM', run = print }", "loaded BOM"},
      {"", "not a plugin: plugin must return a table, got nil"},
      {"return 42", "not a plugin: plugin must return a table, got integer"},
      {"return 1.5", "not a plugin: plugin must return a table, got number"},
      {"return 2^70", "not a plugin: plugin must return a table, got number"},
      {"return 'text'", "not a plugin: plugin must return a table, got string"},
      {"return print", "not a plugin: plugin must return a table, got function"},
      {"return {}", "not a plugin: plugin must have a 'code' field (string)"},
      {"return { code = {}, run = print }", "not a plugin: plugin must have a 'code' field (string)"},
      {"return { code = '\\255', run = print }", "not a plugin: plugin must have a 'code' field (string)"},
      {"return { code = 'X' }", "not a plugin: plugin must have a 'run' function"},
      {"return { code = 'X', run = 'run' }", "not a plugin: plugin must have a 'run' function"},
      {"return setmetatable({}, { __index = function(t, k) if k == 'code' then return 'IDX' end return print end })",
       "loaded IDX"},
      {"return setmetatable({ code = 'X' }, { __index = function() error('no') end })",
       "not a plugin: plugin must have a 'run' function"},
      {"return {", "failed: syntax error: [string \"p.lua\"]:1: unexpected symbol near '<eof>'"},
      {"\x1bLuaQ", "failed: syntax error: [string \"p.lua\"]: precompiled chunks are not loaded"},
      // A recorded abort overrides the contract's message.
      {"pcall(function() while true do end end) return 42", "failed: plugin exceeded the instruction limit (1000000)"},
      {"error('at load', 0)", "failed: runtime error: at load\nstack traceback:\n\t[C]: in function 'error'\n"
                              "\t[string \"p.lua\"]:1: in main chunk\n\t[C]: ?"},
  };
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  for (const Case& c : cases) EXPECT_EQ(load_text(*sandbox, c.text), c.outcome) << c.text;
  // The refusal names a long path exactly as Lua's own messages cut it.
  const char* long_path = "/a/very/long/path/to/some/plugin/folder/that/goes/on/and/on/through/more/folders/plugin.lua";
  // A single escape byte is enough to be refused as precompiled, while the unfinished table makes
  // Lua write its own syntax error for the same path.
  const std::string refused = load_text(*sandbox, "\x1b", long_path);
  const std::string lua_own = load_text(*sandbox, "return {", long_path);
  // Keeps the text up to and including the closing bracket, because the two messages part there:
  // the refusal goes on with ": ", Lua's error with ":1: ". If the marker were absent, npos + 1
  // would wrap to 0 and leave an empty id, which the last check of this test catches.
  const std::string refused_id = refused.substr(0, refused.find("]: ") + 1);
  EXPECT_EQ(lua_own.substr(0, refused_id.size()), refused_id) << refused << "\n" << lua_own;
  // Proves that the path was long enough to be cut; with a short one the comparison above would
  // pass without testing the cut.
  EXPECT_NE(refused_id.find("...\"]"), std::string::npos) << refused_id;
}

TEST(SandboxRun, ErrorTextsAsPluginCodeAndTheOutcomeSeeThem) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  const std::string raised = run_body(*sandbox, "error('broken')");
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // traceback is left open.
  EXPECT_EQ(raised.rfind("runtime error: [string \"test.lua\"]:2: broken\nstack traceback:\n\t[C]: in function 'error'\n", 0),
            0u)
      << raised;
  // A host error stands as raised, with its traceback and no second one.
  const std::string host = run_body(*sandbox, "string.find({}, 'a')");
  // Unlike the error raised by plug-in code above, an argument error from a host function carries
  // no "runtime error: " lead.
  EXPECT_EQ(host.rfind("bad argument #1 to 'find' (string expected, got table)\nstack traceback:\n\t[C]: in function 'find'", 0),
            0u)
      << host;
  // Equal first and last positions mean a single traceback. Both would also be equal if there were
  // none, but the prefix check above already demands one.
  EXPECT_EQ(host.find("stack traceback:", 20), host.rfind("stack traceback:"));
  // What pcall gives plug-in code: the host's string, and plain values unchanged.
  EXPECT_EQ(run_body(*sandbox, R"(
    local _, a = pcall(string.rep)
    local _, b = pcall(error, { 1 })
    local _, c = pcall(string.find, 'a', '%')
    seen = type(a) .. ' ' .. type(b) .. ' ' .. string.match(c, '^[^\n]*'))"),
            "ok");
  EXPECT_EQ(env_global(*sandbox, "seen"), "string table runtime error: malformed pattern (ends with '%')");
  // Outcomes override a valid result: the run returns after the limit was caught.
  EXPECT_EQ(run_body(*sandbox, "pcall(function() while true do end end) return 'fine'"),
            "plugin exceeded the instruction limit (1000000)");
}

// The bodies try to swallow the failure in a pcall, an xpcall handler, a nested gsub callback and
// a __tostring under print. In each the run must still end with the crash text.
TEST(SandboxRun, AHostFailureCrashesTheSandboxForGood) {
  for (const char* body : {
           "pcall(crash)",
           "xpcall(function() error('x') end, function() crash() end)",
           "pcall(string.gsub, 'a', 'a', function() return pcall(crash) end)",
           "print(setmetatable({}, { __tostring = function() crash() end }))",
       }) {
    // A crash is permanent, so each body needs a sandbox of its own.
    auto sandbox = new_sandbox();
    ASSERT_NE(sandbox, nullptr);
    testing::add_crashing_native(*sandbox);
    EXPECT_EQ(run_body(*sandbox, body), "plugin crashed its Lua VM: injected failure") << body;
    EXPECT_TRUE(sandbox->crashed);
    // The text is a valid plug-in, so the refusal can come only from the earlier crash.
    EXPECT_EQ(load_outcome_text(sandbox->load_plugin("return { code = 'X', run = print }", "p.lua")),
              "failed: plugin VM is unusable after a crash");
  }
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  testing::add_crashing_native(*sandbox);
  // The pcall hides the crash and a valid table is returned, yet the load must fail.
  EXPECT_EQ(load_text(*sandbox, "pcall(crash) return { code = 'X', run = print }"),
            "failed: plugin crashed its Lua VM: injected failure");
}

TEST(SandboxRun, RunsFromTwoThreadsAreServedOneAtATime) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  // The function reads the global count, loops 1000 times and only then writes it back.
  // Overlapping runs would read the same value and lose an increment, so the total would fall
  // short of 400.
  LoadOutcome outcome = sandbox->load_plugin(
      "return { code = 'C', run = function() local before = count or 0 for i = 1, 1000 do end count = before + 1 end }",
      "p.lua");
  // This points into outcome, and both threads run the same reference through it, so outcome must
  // live until they are joined.
  auto* loaded = std::get_if<Loaded>(&outcome);
  ASSERT_NE(loaded, nullptr);
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        // run gives a value only when it fails; an empty result is success.
        if (sandbox->run(loaded->run, PushRunArgument{})) failures++;
      }
    });
  }
  // Both threads must have finished before the count is read, or the total could be taken too
  // early.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // No run saw another's half-done update.
  EXPECT_EQ(env_global(*sandbox, "count"), "400");
}

// One outcome that a fixture states about itself in a Lua comment.
struct FixtureExpectation {
  std::string phase;  // "load" or "run"
  std::string how;    // "is", "begins" or "contains"
  std::string text;
};

// An expectation fits on one line, so its line breaks are written as a backslash and an n. The
// search goes on one past the inserted line feed. A literal backslash followed by n therefore
// cannot be expressed.
std::string unescaped_line_feeds(std::string text) {
  for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
    text.replace(at, 2, "\n");
  }
  return text;
}

// Reads the expectations from anywhere in the file. For example, "-- run begins: runtime error: x"
// gives phase "run", how "begins" and text "runtime error: x": the split is at the first ": "
// after the phase, so the text may hold more of them. Lines without that form are skipped.
std::vector<FixtureExpectation> fixture_expectations(const std::string& bytes) {
  std::vector<FixtureExpectation> out;
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    for (const char* phase : {"load", "run"}) {
      const std::string lead = std::string("-- ") + phase + " ";
      if (line.rfind(lead, 0) != 0) continue;
      const std::size_t colon = line.find(": ", lead.size());
      if (colon == std::string::npos) continue;
      out.push_back({phase, line.substr(lead.size(), colon - lead.size()), unescaped_line_feeds(line.substr(colon + 2))});
    }
  }
  return out;
}

// Checks the outcome against each expectation of the given phase, so several lines in a fixture
// must hold together. A word other than "is" or "begins" is treated as "contains". Those two
// looser checks show at most 400 bytes of the outcome on failure.
void expect_outcome(const std::string& name, const std::string& phase, const std::string& outcome,
                    const std::vector<FixtureExpectation>& expectations) {
  for (const FixtureExpectation& e : expectations) {
    if (e.phase != phase) continue;
    if (e.how == "is") {
      EXPECT_EQ(outcome, e.text) << name;
    } else if (e.how == "begins") {
      EXPECT_EQ(outcome.rfind(e.text, 0), 0u) << name << ": " << outcome.substr(0, 400);
    } else {
      EXPECT_NE(outcome.find(e.text), std::string::npos) << name << ": " << outcome.substr(0, 400);
    }
  }
}

// The steady clock is used because a change to the system time must not stretch or shrink the
// measured span.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each limited call ends within the time limit and one hook interval (with room for a loaded machine).
constexpr double kLimitedCallSeconds = 1.6;

// Loads one fixture and, unless it states a load outcome, runs it. A single "load" line means that
// the plug-in is not run, so "run" lines beside it are not checked.
void check_hostile_fixture(const std::filesystem::path& path) {
  // Binary mode keeps line ends and odd bytes as stored, since the same bytes are both parsed for
  // expectations and given to the sandbox.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = path.filename().string();
  const auto expectations = fixture_expectations(bytes);
  // Without this, a fixture with no expectation lines could load and run with its outcome
  // unchecked. The assertion leaves only this function, so the caller goes on to the next file.
  ASSERT_FALSE(expectations.empty()) << name << " names no outcome";
  const bool fails_to_load =
      std::any_of(expectations.begin(), expectations.end(), [](const auto& e) { return e.phase == "load"; });

  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  auto start = std::chrono::steady_clock::now();
  LoadOutcome loaded = sandbox->load_plugin(bytes, name);
  EXPECT_LT(seconds_since(start), kLimitedCallSeconds) << name;
  if (fails_to_load) {
    // Gives the message without the "failed: " or "not a plugin: " lead that load_outcome_text
    // adds, so fixtures state the bare text. A plug-in that loads against expectation shows up as
    // "loaded" and its code.
    const std::string text = std::visit(
        [](const auto& o) -> std::string {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, Loaded>) return "loaded " + o.code;
          else if constexpr (std::is_same_v<T, NotAPlugin>) return o.message;
          else return o.text;
        },
        loaded);
    expect_outcome(name, "load", text, expectations);
  } else {
    auto* plugin = std::get_if<Loaded>(&loaded);
    ASSERT_NE(plugin, nullptr) << name << ": " << load_outcome_text(loaded);
    const bridge::testing::BridgeFile empty_file("");
    // The clock restarts here, so load and run are each held to the bound separately.
    start = std::chrono::steady_clock::now();
    const auto failure = sandbox->run(plugin->run, empty_file.new_run());
    EXPECT_LT(seconds_since(start), kLimitedCallSeconds) << name;
    expect_outcome(name, "run", failure.value_or("ok"), expectations);
  }
  // Whatever happened, the sandbox serves the next plug-in.
  EXPECT_FALSE(sandbox->crashed) << name;
  EXPECT_EQ(run_body(*sandbox, "seen = 'after'"), "ok") << name;
  EXPECT_LE(sandbox->lua->host().in_use, kSandboxMemoryLimit) << name;
}

TEST(SandboxHostileFixtures, EachEndsInItsOutcomeOnAWorkerThread) {
  const std::filesystem::path folder = std::filesystem::path(ORVANE_FIXTURES_DIR) / "plugins" / "hostile";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".lua") files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting makes the sequence repeatable.
  std::sort(files.begin(), files.end());
  // A folder that is empty or has lost many fixtures must fail here instead of passing with little
  // tested.
  ASSERT_GE(files.size(), 40u);
  // Where check runs its files: the worker threads' stacks must hold the deep-recursion cases.
  tbb::task_arena arena(2);
  arena.execute([&] {
    for (const auto& path : files) check_hostile_fixture(path);
  });
}

}  // namespace
}  // namespace orvane::server::plugins

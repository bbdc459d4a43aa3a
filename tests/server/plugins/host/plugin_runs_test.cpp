// Running loaded plug-ins on files: which plug-ins run, what their runs yield, and the failure
// counting that disables a plug-in, each with its log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "server/plugins/bridge/bridge_fixture.hpp"
#include "server/plugins/load_plugins.hpp"
#include "server/plugins/query/query_file.hpp"
#include "server/plugins/run_loaded_plugins.hpp"
#include "server/plugins/sandbox/sandbox_fixture.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::plugins {
namespace {

namespace fs = std::filesystem;
using plugins::testing::take_log_records;

std::optional<std::string> runs_test_uri(std::string_view path) { return "file://" + std::string(path); }

// Plug-in files written into one configured root and loaded together, run on one small file.
class PluginRunStand {
 public:
  // The config file has to be there before configs_.load, and the plug-ins have to lie below the
  // same root. Loading is quiet and the log is emptied at the end, so a test sees the lines of its
  // runs alone. The plug-ins work on the two locals of file_: frame takes bytes 6 to 11, after the
  // six of "local ".
  explicit PluginRunStand(const std::vector<std::pair<std::string, std::string>>& files)
      : file_("local frame = CreateFrame('Frame')\nlocal count = 1\n") {
    root_.write(".orvanerc.json", "{}");
    configs_.load(root_.path());
    for (const auto& [name, text] : files) paths_.push_back(root_.write(name, text));
    loaded_ = load_plugins(paths_, configs_, false);
    take_log_records();
  }
  // Shared by the runs, so failure counts, the disabled state and Lua globals carry over from one
  // run to the next. An index here matches path(i) as long as every file loaded.
  std::vector<LoadedPlugin>& loaded() { return loaded_; }
  const fs::path& path(std::size_t i) const { return paths_[i]; }
  // One run over `file_name` with `plugin_paths` (every plug-in's path when not given).
  std::vector<PluginDiagnostic> run(const std::string& file_name, std::optional<std::vector<fs::path>> plugin_paths = {}) {
    // The text is the same on each run; just the name and the URI change. No list means all paths,
    // whereas an empty list is passed on as it is and names none.
    return run_loaded_plugins(loaded_, file_.file(), "file:///addon/" + file_name, file_name, plugin_paths.value_or(paths_),
                              runs_test_uri);
  }

 private:
  test::TempDir root_;
  engine::config::ConfigSet configs_;
  std::vector<fs::path> paths_;
  std::vector<LoadedPlugin> loaded_;
  query::testing::QueryFile file_;
};

// The code goes between single quotes and must hold none itself. The body gets lines of its own,
// so a Lua comment at its end can't swallow the closing "end".
std::string plugin_running(std::string_view code, std::string_view body) {
  return "return { code = '" + std::string(code) + "', run = function(ctx)\n" + std::string(body) + "\nend }\n";
}

// The log records since the last take, each cut at its first line: a run's error text goes on
// with the sandbox's traceback.
std::vector<std::string> take_first_lines() {
  std::vector<std::string> out = take_log_records();
  // Without a line break find gives npos, and substr then keeps the whole record.
  for (auto& line : out) line = line.substr(0, line.find('\n'));
  return out;
}

std::vector<std::string> messages(const std::vector<PluginDiagnostic>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.code + ":" + r.message);
  return out;
}

TEST(PluginRuns, ReportsInListOrderWithTheirCodesRangesAndSeverities) {
  PluginRunStand stand({{"a.lua", plugin_running("A", "ctx:warn({start = 6, ['end'] = 11}, ctx.file_name)\n"
                                                      "ctx:hint({start = 0, ['end'] = 1}, ctx.uri)")},
                        {"b.lua", plugin_running("SAME", "ctx:error({start = 1, ['end'] = 2}, 'b')")},
                        {"c.lua", plugin_running("SAME", "ctx:info({start = 3, ['end'] = 4}, 'c')")}});
  ASSERT_EQ(stand.loaded().size(), 3u);
  const auto records = stand.run("x.lua");
  // Reports come by plug-in in load order, and by call order within one. The last number is the
  // severity: error 1, warn 2, info 3, hint 4. Two plug-ins with one code both report.
  EXPECT_EQ(records, (std::vector<PluginDiagnostic>{{"A", "x.lua", 6, 11, 2},
                                                    {"A", "file:///addon/x.lua", 0, 1, 4},
                                                    {"SAME", "b", 1, 2, 1},
                                                    {"SAME", "c", 3, 4, 3}}));
  EXPECT_TRUE(take_log_records().empty());
}

TEST(PluginRuns, ChoosesByPathOncePerFile) {
  PluginRunStand stand({{"a.lua", plugin_running("A", "ctx:warn({start = 0, ['end'] = 0}, 'a')")},
                        {"sub/b.lua", plugin_running("B", "ctx:warn({start = 0, ['end'] = 0}, 'b')")}});
  const fs::path doubled = fs::path(stand.path(1).parent_path().string() + "//b.lua");
  struct Case {
    const char* name;
    std::vector<fs::path> list;
    std::vector<std::string> expected;
  };
  // The list filters but doesn't order or repeat: b, a, b gives A:a and then B:b, the order of
  // loading, once each. An unknown path gives no report and, by the check after the loop, no log
  // line.
  const std::vector<Case> cases = {
      {"none named", {}, {}},
      {"only b", {stand.path(1)}, {"B:b"}},
      {"named twice, list order does not matter", {stand.path(1), stand.path(0), stand.path(1)}, {"A:a", "B:b"}},
      {"doubled separators match", {doubled}, {"B:b"}},
      {"a path no plug-in loaded from", {stand.path(0).parent_path() / "never.lua"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(messages(stand.run("x.lua", c.list)), c.expected);
  }
  EXPECT_TRUE(take_log_records().empty());
}

// F reports 'lost' and then raises, and that report must not come out: a failed run loses what it
// had reported. OK must go on working beside it.
TEST(PluginRuns, FailingOnEveryFileWarnsFourTimesThenDisablesOnce) {
  PluginRunStand stand({{"f.lua", plugin_running("F", "ctx:warn({start = 0, ['end'] = 0}, 'lost')\nerror('boom\\27', 0)")},
                        {"ok.lua", plugin_running("OK", "ctx:warn({start = 0, ['end'] = 0}, 'fine')")}});
  std::vector<std::string> logged;
  // Seven files go past the limit of five: runs 1 to 4 give a warning, the fifth gives the error
  // line in its place, and runs 6 and 7 give nothing because F is disabled by then.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(messages(stand.run("f" + std::to_string(i) + ".lua")), std::vector<std::string>{"OK:fine"});
    for (auto& line : take_first_lines()) logged.push_back(line);
  }
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "[WARN  orvane_lsp::plugins] plugin 'F' failed on f1.lua: runtime error: boom\\x1b",
                        "[WARN  orvane_lsp::plugins] plugin 'F' failed on f2.lua: runtime error: boom\\x1b",
                        "[WARN  orvane_lsp::plugins] plugin 'F' failed on f3.lua: runtime error: boom\\x1b",
                        "[WARN  orvane_lsp::plugins] plugin 'F' failed on f4.lua: runtime error: boom\\x1b",
                        "[ERROR orvane_lsp::plugins] plugin 'F' disabled after 5 consecutive failures: runtime error: boom\\x1b",
                    }));
  EXPECT_TRUE(stand.loaded()[0].disabled());
  EXPECT_FALSE(stand.loaded()[1].disabled());
  // A disabled plug-in keeps its place and its code.
  EXPECT_EQ(plugin_codes(stand.loaded()), (std::vector<std::string_view>{"F", "OK"}));
}

// The limit counts failures in a row. Four, one success and four more make eight failures, past
// the limit of five, yet the plug-in still runs at the end.
TEST(PluginRuns, ASuccessResetsTheCount) {
  PluginRunStand stand(
      {{"p.lua", plugin_running("P", "if ctx.file_name ~= 'ok.lua' then error('bad', 0) end\n"
                                     "ctx:info({start = 0, ['end'] = 0}, 'ran')")}});
  for (const char* name : {"1", "2", "3", "4"}) stand.run(std::string(name) + ".lua");
  EXPECT_EQ(stand.loaded()[0].failures.load(), 4u);
  EXPECT_EQ(messages(stand.run("ok.lua")), std::vector<std::string>{"P:ran"});
  EXPECT_EQ(stand.loaded()[0].failures.load(), 0u);
  for (const char* name : {"5", "6", "7", "8"}) stand.run(std::string(name) + ".lua");
  EXPECT_EQ(messages(stand.run("ok.lua")), std::vector<std::string>{"P:ran"});
  const auto logged = take_log_records();
  // Eight warnings for eight failures; a disabling would show as an ERROR line and fail the check
  // on the prefix.
  EXPECT_EQ(logged.size(), 8u);
  for (const auto& line : logged) EXPECT_TRUE(line.starts_with("[WARN  orvane_lsp::plugins] plugin 'P' failed on ")) << line;
}

TEST(PluginRuns, ACrashDisablesAtOnce) {
  PluginRunStand stand({{"c.lua", plugin_running("C", "crash()")}});
  // The body looks up the global crash when run is called, so adding it after the load is early
  // enough, but it must come before the first run.
  plugins::testing::add_crashing_native(*stand.loaded()[0].sandbox);
  EXPECT_TRUE(stand.run("one.lua").empty());
  EXPECT_TRUE(stand.run("two.lua").empty());
  // One line for two runs: a crash doesn't wait for five failures, and two.lua adds nothing
  // because the plug-in is already disabled.
  EXPECT_EQ(take_log_records(), std::vector<std::string>{
                                    "[ERROR orvane_lsp::plugins] plugin 'C' disabled on one.lua: plugin crashed its Lua VM: "
                                    "injected failure"});
  EXPECT_TRUE(stand.loaded()[0].disabled());
}

// MANY goes three over the cap of 1000. The first 1000 reports are kept, so the last one starts at
// 1000, not 1003. THEN adds none: its report goes with the error that follows, which is why the
// total is exactly 1000.
TEST(PluginRuns, ReportCapAndReportsBeforeAnError) {
  PluginRunStand stand(
      {{"many.lua", plugin_running("MANY", "for i = 1, 1003 do ctx:hint({start = i, ['end'] = i}, 'm') end")},
       {"then_error.lua", plugin_running("THEN", "ctx:warn({start = 0, ['end'] = 0}, 'kept?')\nerror('late', 0)")}});
  const auto records = stand.run("big.lua");
  ASSERT_EQ(records.size(), 1000u);
  EXPECT_EQ(records.back().start, 1000u);
  EXPECT_EQ(take_first_lines(),
            (std::vector<std::string>{
                "[WARN  orvane_lsp::plugins] plugin 'MANY' emitted more than 1000 diagnostics on big.lua; dropped 3",
                "[WARN  orvane_lsp::plugins] plugin 'THEN' failed on big.lua: runtime error: late"}));
}

TEST(PluginRuns, ObjectsKeptInGlobalsHoldOnlyTheEndedRun) {
  // The first run keeps its context and a local object; the second uses them and fails with
  // the ended run's message. Neither keeps the file's snapshot past the call.
  PluginRunStand stand({{"keep.lua", plugin_running("KEEP",
                                                    "if kept == nil then kept = ctx; kept_locals = ctx:find_locals()\n"
                                                    "  ctx:info({start = 0, ['end'] = 0}, #kept_locals .. ' locals')\n"
                                                    "else local n = kept_locals[1].name end")}});
  // The two locals are frame and count. Globals live on between runs, so on the second file kept
  // is set and the script takes its else branch.
  EXPECT_EQ(messages(stand.run("first.lua")), std::vector<std::string>{"KEEP:2 locals"});
  EXPECT_TRUE(stand.run("second.lua").empty());
  const auto logged = take_log_records();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("plugin objects can only be used during the run(ctx) call that produced them"), std::string::npos)
      << logged[0];
}

TEST(PluginRuns, LongRunFailuresAreCut) {
  PluginRunStand stand({{"long.lua", plugin_running("LONG", "error(string.rep('y', 3000), 0)")}});
  stand.run("x.lua");
  const auto logged = take_log_records();
  ASSERT_EQ(logged.size(), 1u);
  // The limit counts the 15 bytes of "runtime error: " but not the text before it, so 2033 y's
  // remain.
  const std::string lead = "[WARN  orvane_lsp::plugins] plugin 'LONG' failed on x.lua: runtime error: ";
  EXPECT_TRUE(logged[0].starts_with(lead + std::string(2048 - 15, 'y') + "\xE2\x80\xA6 [")) << logged[0].substr(0, 200);
  EXPECT_TRUE(logged[0].ends_with(" more bytes]"));
}

}  // namespace
}  // namespace orvane::server::plugins

// test-query in process: the diagnostics' filters, the plug-in steps through a recording
// runtime, references, the analysis stop, and the errors that write no report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/test_query.hpp"
#include "cli/workspace_setup.hpp"
#include "platform/invariant.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// Plug-ins that "load" with fixed codes and report fixed results, recording what they saw.
struct RecordingPlugins final : QueryPlugins {
  // A test sets codes and reports before its query; the fields after them are filled by the calls
  // and read afterwards.
  std::vector<std::string> codes;
  std::vector<QueryPluginReport> reports;
  std::vector<fs::path> loaded_paths;
  std::vector<fs::path> run_paths;
  std::string file_name;
  std::vector<std::string> codes_seen_by_run;
  // Counts calls of run, so a test can tell a step that was skipped from one that ran and reported
  // nothing.
  int runs = 0;

  // Opens none of the paths, so a configuration may name plug-in files that do not exist. A second
  // call would overwrite the recorded paths.
  std::vector<std::string> load(const std::vector<fs::path>& paths, const engine::config::ConfigSet&) override {
    loaded_paths = paths;
    return codes;
  }
  std::vector<QueryPluginReport> run(const engine::analysis::FileAnalysis& analysis, const std::string&,
                                     const fs::path&, const std::string& name,
                                     const std::vector<fs::path>& plugin_paths) override {
    ++runs;
    run_paths = plugin_paths;
    file_name = name;
    // Copied during the call, because the analysis is only borrowed here and the test looks at the
    // codes after the query has ended.
    codes_seen_by_run = analysis.plugin_codes;
    return reports;
  }
};

// The result of one query in process: error is filled only when ok is false, while out and err
// hold what was written in either case.
struct QueryRun {
  bool ok = false;
  std::string error;
  std::string out;
  std::string err;
};

// Both captures start before the run and are collected right after it, before the result is looked
// at, so a failed query's output is kept too and no capture is left open for the next call. The
// analyser can be replaced to make the analysis itself fail.
QueryRun query(const std::string& location, QueryPlugins& plugins, const FileAnalyser& analyser = analyze_file) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const platform::Result<void> result = run_test_query(location, false, std::nullopt, plugins, analyser);
  QueryRun r;
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  r.ok = result.ok();
  if (!r.ok) r.error = result.failure().message;
  return r;
}

// For tests without plug-ins: the runtime passed in has no codes and no reports, so it adds
// nothing to the output.
QueryRun query(const std::string& location) {
  RecordingPlugins none;
  return query(location, none);
}

// Collects the text from each "diagnostic:" up to its line feed, in output order, so comparing the
// whole vector checks order and count as well as content. It searches the whole output, so the
// word inside another line would be picked up too.
std::vector<std::string> diagnostic_lines(const std::string& out) {
  std::vector<std::string> lines;
  for (std::size_t at = out.find("diagnostic:"); at != std::string::npos; at = out.find("diagnostic:", at + 1)) {
    lines.push_back(out.substr(at, out.find('\n', at) - at));
  }
  return lines;
}

TEST(TestQuery, WritesTheLocationLineAsParsedWithTheComputedOffset) {
  const test::TempDir dir;
  const fs::path file = dir.write("a.lua", "local one = 1\r\nlocal two = one\r\n");
  // One past "local two = one" is the carriage return; +2 is read as 2.
  const QueryRun r = query(file.string() + ":+2:16");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), file.string() + ":2:16 (offset 30)");
  // A line past the text shows its numbers as given and the text's end.
  const QueryRun past = query(file.string() + ":9:4294967295");
  ASSERT_TRUE(past.ok) << past.error;
  EXPECT_EQ(past.out.substr(0, past.out.find('\n')), file.string() + ":9:4294967295 (offset 32)");
}

TEST(TestQuery, ReferencesOfALocalAreSortedAsTexts) {
  const test::TempDir dir;
  std::string text = "local x = 1\n";
  for (int line = 2; line <= 12; ++line) text += line == 9 || line == 12 ? "print(x)\n" : "print(1)\n";
  const fs::path file = dir.write("refs.lua", text);
  const QueryRun r = query(file.string() + ":1:7");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.out.find("\nreferences: 12:7, 1:7, 9:7\n"), std::string::npos) << r.out;
  // The definition starts at the `local` statement, column 1, while the reference on the same line
  // is the name at column 7.
  EXPECT_NE(r.out.find("\ndefinition: local 1:1\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("definitions: "), std::string::npos) << r.out;

  const QueryRun nothing = query(file.string() + ":2:99");
  ASSERT_TRUE(nothing.ok) << nothing.error;
  EXPECT_NE(nothing.out.find("\nreferences: None\n"), std::string::npos) << nothing.out;
}

TEST(TestQuery, SyntaxErrorsIgnoreDisabledCodesButNotDirectives) {
  const test::TempDir dir;
  dir.write(".orvanerc.json", R"({ "diagnostics": { "disable": ["syntax", "undefined-global"] } })");
  const fs::path file = dir.write("broken.lua",
                                  "local a = = 1 ---@diagnostic disable-line: syntax\n"
                                  "local b = = 2\n"
                                  "print(missing_global)\n");
  const QueryRun r = query(file.string() + ":1:1");
  ASSERT_TRUE(r.ok) << r.error;
  // Line 1's errors are silenced; the rule lines stay, "undefined-global" aside.
  const std::vector<std::string> expected = {
      "diagnostic:2:expected expression after `=`", "diagnostic:2:unexpected token",
      "diagnostic:1:unused-local", "diagnostic:2:unused-local"};
  EXPECT_EQ(diagnostic_lines(r.out), expected) << r.out;
}

TEST(TestQuery, RuleDiagnosticsFollowTheConfigurationAndTheDirectives) {
  const test::TempDir dir;
  const std::string text =
      "first_missing()\n"
      "---@diagnostic disable-next-line: undefined-global\n"
      "second_missing()\n";
  const fs::path file = dir.write("rules.lua", text);
  const QueryRun on = query(file.string() + ":1:1");
  ASSERT_TRUE(on.ok) << on.error;
  EXPECT_EQ(diagnostic_lines(on.out), std::vector<std::string>{"diagnostic:1:undefined-global"}) << on.out;

  // Written between the two queries on an unchanged file, so the configuration alone explains why
  // the remaining diagnostic goes away.
  dir.write(".orvanerc.json", R"({ "diagnostics": { "disable": ["undefined-global"] } })");
  const QueryRun off = query(file.string() + ":1:1");
  ASSERT_TRUE(off.ok) << off.error;
  EXPECT_EQ(diagnostic_lines(off.out), std::vector<std::string>{}) << off.out;
}

TEST(TestQuery, PluginStepsRunOnlyWhenTheConfigurationNamesPlugins) {
  const test::TempDir dir;
  const fs::path file = dir.write("p.lua",
                                  "local a = 1\n"
                                  "---@diagnostic disable-next-line: quiet-code\n"
                                  "local b = a\n");
  {
    RecordingPlugins plugins;
    // A report is ready at offset 0, so "loud" would show up if the plug-ins ran without a
    // configuration that names them.
    plugins.reports = {{"loud", 0}};
    const QueryRun r = query(file.string() + ":1:7", plugins);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(plugins.runs, 0);
    EXPECT_TRUE(plugins.loaded_paths.empty());
    EXPECT_EQ(r.out.find("loud"), std::string::npos) << r.out;
  }

  // The names are relative; the paths expected below are joined to the directory of this
  // configuration and keep its order.
  dir.write(".orvanerc.json", R"({ "plugins": ["one.lua", "two.lua"], "diagnostics": { "disable": ["off-code"] } })");
  RecordingPlugins plugins;
  // The line feed in the second code checks the escaping: it must come out as \x0a, or one report
  // would spread over two lines.
  plugins.codes = {"quiet-code", "loud\ncode"};
  plugins.reports = {
      {"loud\ncode", 12},        // line 2
      {"quiet-code", 59},        // line 3, silenced by the directive on line 2
      {"off-code", 0},           // disabled by the configuration
      {"loud\ncode", 1ull << 40},  // past the text: its end, line 4
  };
  const QueryRun r = query(file.string() + ":1:7", plugins);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(plugins.runs, 1);
  EXPECT_EQ(plugins.loaded_paths, (std::vector<fs::path>{dir.path() / "one.lua", dir.path() / "two.lua"}));
  // The run must get the same paths as the load, in the same order.
  EXPECT_EQ(plugins.run_paths, plugins.loaded_paths);
  EXPECT_EQ(plugins.file_name, "p.lua");
  // The rules see the loaded codes, so the directive naming one is no unknown code.
  EXPECT_EQ(plugins.codes_seen_by_run, plugins.codes);
  // Rule lines first, then the plug-ins'.
  EXPECT_EQ(diagnostic_lines(r.out), (std::vector<std::string>{"diagnostic:3:unused-local", "diagnostic:2:loud\\x0acode",
                                                              "diagnostic:4:loud\\x0acode"}))
      << r.out;
}

TEST(TestQuery, AnAnalysisStopWritesNoReportAndNamesTheFile) {
  const test::TempDir dir;
  const fs::path file = dir.write("stop.lua", "local a = 1\n");
  RecordingPlugins plugins;
  // Stands in for the real analysis and breaks an invariant on its first statement; the return
  // after it only completes the declared return type.
  const FileAnalyser stopping = [](auto, auto, const auto&, const auto&) -> engine::analysis::FileAnalysis {
    platform::invariant(false, "broken on purpose");
    return {};
  };
  const QueryRun r = query(file.string() + ":1:1", plugins, stopping);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("broken on purpose"), std::string::npos) << r.error;
  // Standard output must stay empty, so not even the location line may be written before the
  // analysis has succeeded.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("PANIC: " + file.string()), std::string::npos) << r.err;
}

TEST(TestQuery, UnreadableFilesAndMalformedLocationsAreErrorsWithoutAReport) {
  const test::TempDir dir;
  // A little-endian UTF-16 byte order mark followed by "a=1". The literal is split because \xFE
  // would take the 'a' as a further hex digit and \0 would take the '1' as an octal one. The
  // length 8 is given because the text holds zero bytes.
  const fs::path utf16 = dir.write("wide.lua", std::string("\xFF\xFE" "a\0=\0" "1\0", 8));
  // A directory with a Lua name: the path exists, but it cannot be read as a file.
  fs::create_directories(dir.path() / "folder.lua");
  for (const std::string& location : {(dir.path() / "missing.lua").string() + ":1:1", utf16.string() + ":1:1",
                                      (dir.path() / "folder.lua").string() + ":1:1"}) {
    const QueryRun r = query(location);
    EXPECT_FALSE(r.ok) << location;
    // The wording is left open for these files; only the malformed locations below have one fixed
    // message.
    EXPECT_FALSE(r.error.empty()) << location;
    EXPECT_EQ(r.out, "") << location;
  }
  const fs::path file = dir.write("a.lua", "local a = 1\n");
  for (const std::string& location : {file.string() + ":0:1", file.string() + ":1", file.string() + ":1:x"}) {
    const QueryRun r = query(location);
    EXPECT_FALSE(r.ok) << location;
    EXPECT_EQ(r.error, "Expected FILE:LINE:COL (1-based)") << location;
    EXPECT_EQ(r.out, "") << location;
  }
}

}  // namespace
}  // namespace orvane::cli

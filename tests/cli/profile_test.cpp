// The profile command's parts in process: duration columns, report lines, the file order, the
// per-file timing with its progress line and failure guard, the slowest-first order and the
// edit simulation's ends.
#include "cli/profile.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/profile/edit_simulation.hpp"
#include "cli/profile/profile_duration.hpp"
#include "cli/profile/profile_report.hpp"
#include "cli/profile/profile_run.hpp"
#include "support/temp_dir.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The messages of the profile target's records in captured standard error, with their level.
Lines profile_records(const std::string& err) {
  Lines out;
  std::size_t start = 0;
  // A last line without a newline is read too: end becomes the size, and start then passes it and
  // ends the loop.
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    // The leading space and the closing bracket make the whole target match, so a longer target
    // that merely starts or ends the same way is left out.
    const std::string target = std::string(" ") + std::string(PROFILE_LOG_TARGET) + "] ";
    if (const auto at = line.find(target); line.starts_with("[") && at != std::string::npos) {
      // The level runs from after the bracket to the first space. In "[INFO  target] TOTAL" that
      // space is at 5, so four characters are taken and the result is "INFO: TOTAL".
      out.push_back(line.substr(1, line.find(' ') - 1) + ": " + line.substr(at + target.size()));
    }
    start = end + 1;
  }
  return out;
}

std::string read_all(std::FILE* f) {
  // The stream was just written to, so it has to be repositioned before reading; without this the
  // read would also start at the end.
  std::rewind(f);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  return out;
}

TEST(ProfileDuration, RightAlignedByCharacters) {
  // Width counts characters: "1.5" with its unit has five characters but six bytes, so a width of
  // 8 adds three spaces where counting bytes would add two. 999.96 ms rounds to 1000.0 and stays
  // in ms, so the unit is chosen before rounding.
  const struct {
    Nanos d;
    std::size_t width;
    const char* text;
  } cases[] = {
      {12'300'000ns, 8, "  12.3ms"},
      {1'500ns, 8, "   1.5\xC2\xB5s"},  // the micro sign is one character
      {0ns, 6, " 0.0ns"},
      {999'960'000ns, 6, "1000.0ms"},   // longer than the field: written whole
      {2s, 0, "2.0s"},
  };
  for (const auto& c : cases) EXPECT_EQ(profile_duration(c.d, c.width), c.text) << c.d.count();
}

TEST(ProfileReport, LabelsAndDurationsFormColumns) {
  ProfileTotals totals;
  // Halfway between 1.2 and 1.3 ms, and expected as 1.3ms. Formatting that rounds exact ties to
  // even would give 1.2 and fail.
  totals.parse = 1'250'000ns;
  totals.analysis = 40ms;
  totals.diagnostics_count = 7;
  totals.build_ir = 1ms;
  totals.resolve_types = 2ms;
  totals.into_result = 3'000ns;
  totals.diagnostics = 4ms;
  // The line built from this shows both durations and their sum: 1.0 + 12.3 = 13.3 ms.
  const FileTiming slow{"/a/x.lua", 1ms, 12'300'000ns};
  const Lines lines = {
      stubs_load_line(123'400'000ns, 3, 40),
      workspace_scan_line(5ms, 1, 2, 3),
      store_line(1s, 10, 20, 30),
      discovery_line(100us, 4),
      analyze_all_line(42ms, totals),
      breakdown_line(totals),
      rule_line(),
      total_line(1'500ms),
      slowest_header_line(),
      slowest_file_line(slow, "x.lua"),
      simulation_header_line(),
      class_scans_line(10us, "x.lua"),
      global_scans_line(1ms),
      layer_build_line(20ms),
      edit_cycle_line(3ms),
  };
  const Lines expected = {
      "stubs load:         123.4ms  (3 classes, 40 functions)",
      "workspace scan:       5.0ms  (1 classes, 2 aliases, 3 globals)",
      "PreResolvedGlobals:    1.0s  (10 syms, 20 funcs, 30 tables)",
      "file discovery:     100.0\xC2\xB5s  (4 .lua files)",
      "analyze all files:   42.0ms  (parse: 1.3ms, analysis: 40.0ms, 7 diagnostics)",
      "  breakdown: build_ir=1.0ms  resolve_types=2.0ms  into_result=3.0\xC2\xB5s  diagnostics=4.0ms",
      "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
      "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500",
      "TOTAL:                 1.5s",
      "Top 10 slowest files:",
      "   1.0ms + 12.3ms = 13.3ms  x.lua",
      "\u2500\u2500 Interactive edit simulation \u2500\u2500",
      "  scan_defclass+built_name:   10.0\xC2\xB5s avg (file: x.lua)",
      "  scan_globals+annotations:    1.0ms avg",
      "  build_on_stubs:             20.0ms avg",
      "  full edit cycle (no rebuild):    3.0ms avg",
  };
  // Compares entry by entry, so lines and expected must list the report lines in the same order.
  EXPECT_EQ(lines, expected);
}

TEST(ProfileOrder, PathsSortComponentByComponentByCodePoint) {
  // Comparing whole strings would put a-b.lua before a/b.lua, since "-" sorts below "/". By
  // components, "a" is a prefix of "a-b.lua" and comes first. The accented name goes last only if
  // its bytes count as unsigned.
  std::vector<fs::path> paths = {"/f/a-b.lua", "/f/a/b.lua", "/f/\xC3\xA9.lua", "/f/z.lua", "/f/B.lua", "/f/a.lua"};
  sort_profile_paths(paths);
  EXPECT_EQ(paths, (std::vector<fs::path>{"/f/B.lua", "/f/a/b.lua", "/f/a-b.lua", "/f/a.lua", "/f/z.lua",
                                          "/f/\xC3\xA9.lua"}));
}

TEST(ProfileOrder, SlowestFirstKeepsAnalysisOrderForEqualTotals) {
  // The totals are 2, 3, 2, 3 and 1 ms. The ties b and d, then a and c, must keep their given
  // order, which needs a stable sort.
  std::vector<FileTiming> timings = {
      {"a", 1ms, 1ms}, {"b", 3ms, 0ms}, {"c", 0ms, 2ms}, {"d", 2ms, 1ms}, {"e", 1ms, 0ms}};
  sort_slowest_first(timings);
  std::vector<std::string> order;
  for (const FileTiming& t : timings) order.push_back(t.path.string());
  EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c", "e"}));
}

// A folder with five files: a "#!" file and a UTF-16 one are skipped without a word.
struct FiveFiles {
  test::TempDir dir;
  std::vector<fs::path> paths;
  FiveFiles() {
    // The order here fixes the progress numbers: b.lua is 2 and d.lua is 4. The UTF-16 text is
    // built with its length, 12 bytes, because its zero bytes would otherwise end the string
    // early.
    paths = {dir.write("a.lua", "local a = 1\nlocal b = a + 1\n"),
             dir.write("b.lua", "#!/usr/bin/lua\nprint(1)\n"),
             dir.write("c.lua", "function Later(x) return x end\n"),
             dir.write("d.lua", std::string("\xFF\xFE" "l\0o\0c\0a\0l\0", 12)),
             dir.write("sub/e.lua", "local t = {}\nt.x = 1\n")};
  }
};

// Steps that give every completed file one diagnostic and stop in the resolution of "c.lua".
ProfileSteps one_diagnostic_steps_stopping_at_c() {
  ProfileSteps steps = production_profile_steps();
  // Copied before the member is replaced, so the new step calls the production one and not itself.
  const auto build = steps.build_ir;
  steps.build_ir = [build](std::shared_ptr<const syntax::SyntaxTree> tree, engine::analysis::StoreRef store,
                           const fs::path& path) {
    auto ctx = build(std::move(tree), std::move(store), path);
    // Thrown after the real build has finished but still inside the build step, so the file has
    // been parsed and no later step sees it.
    if (path.filename() == "c.lua") throw std::runtime_error("broken invariant");
    return ctx;
  };
  // One blank diagnostic per file makes the total equal the number of files that reach this step,
  // whatever the real rules would find.
  steps.run_diagnostics = [](const engine::analysis::FileAnalysis&, const syntax::SyntaxTree&) {
    return std::vector<engine::diagnostic_codes::Diagnostic>(1);
  };
  return steps;
}

TEST(ProfileFiles, ProgressLinesSkipUnreadableAndShebangFilesButCountThem) {
  const FiveFiles f;
  std::FILE* progress = std::tmpfile();
  ASSERT_NE(progress, nullptr);
  // Progress goes to its own stream, so standard error holds only log records and can be checked
  // to have none from the profiler.
  testing::internal::CaptureStderr();
  const ProfiledFiles out = profile_files(f.paths, f.dir.path(), workspace::empty_store(), production_profile_steps(),
                                          progress);
  const std::string err = testing::internal::GetCapturedStderr();
  // Numbers 2 and 4 are missing while the total stays 5: skipped files keep their position. Names
  // are relative to the folder, as sub/e.lua shows.
  EXPECT_EQ(read_all(progress), "\r  [1/5] a.lua\x1b[K\r  [3/5] c.lua\x1b[K\r  [5/5] sub/e.lua\x1b[K\n");
  std::fclose(progress);
  EXPECT_EQ(profile_records(err), Lines{}) << err;
  ASSERT_EQ(out.timings.size(), 3u);
  EXPECT_EQ(out.timings[0].path, f.paths[0]);
  EXPECT_EQ(out.timings[1].path, f.paths[2]);
  EXPECT_EQ(out.timings[2].path, f.paths[4]);
  // Summed again from the timings, so the totals must cover exactly the files listed there. Whole
  // nanoseconds make an exact comparison possible.
  Nanos parse{0}, analysis{0};
  for (const FileTiming& t : out.timings) {
    parse += t.parse;
    analysis += t.analysis;
  }
  EXPECT_EQ(out.totals.parse, parse);
  EXPECT_EQ(out.totals.analysis, analysis);
}

TEST(ProfileFiles, AStoppedAnalysisIsReportedAndLeftOutOfTheBreakdown) {
  const FiveFiles f;
  std::FILE* progress = std::tmpfile();
  ASSERT_NE(progress, nullptr);
  testing::internal::CaptureStderr();
  // The exception must not leave this call: c.lua yields one error record, and the run goes on to
  // sub/e.lua. With one diagnostic each from a.lua and sub/e.lua, the count is 2.
  const ProfiledFiles out =
      profile_files(f.paths, f.dir.path(), workspace::empty_store(), one_diagnostic_steps_stopping_at_c(), progress);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(progress);
  EXPECT_EQ(profile_records(err), Lines{"ERROR: PANIC: c.lua"}) << err;
  // The stopped file keeps its timing and counts in the parse and analysis totals.
  ASSERT_EQ(out.timings.size(), 3u);
  EXPECT_EQ(out.timings[1].path, f.paths[2]);
  EXPECT_EQ(out.totals.analysis, out.timings[0].analysis + out.timings[1].analysis + out.timings[2].analysis);
  // The files before and after it completed.
  EXPECT_EQ(out.totals.diagnostics_count, 2u);
}

TEST(ProfileFiles, NoFilesGivesOnlyTheNewline) {
  std::FILE* progress = std::tmpfile();
  ASSERT_NE(progress, nullptr);
  const ProfiledFiles out = profile_files({}, "/nowhere", workspace::empty_store(), production_profile_steps(), progress);
  // The closing newline doesn't depend on a progress line having been written.
  EXPECT_EQ(read_all(progress), "\n");
  std::fclose(progress);
  EXPECT_TRUE(out.timings.empty());
  EXPECT_EQ(out.totals.diagnostics_count, 0u);
}

// The records without their durations: "<level>: <label>" up to the padding before the first digit.
Lines labels_of(const Lines& records) {
  Lines out;
  for (const std::string& r : records) {
    // A record without digits is kept whole, as "ERROR: PANIC: slow.lua" is, because the search
    // then gives npos. A label with a digit of its own would be cut there.
    std::string label = r.substr(0, r.find_first_of("0123456789"));
    while (label.ends_with(' ')) label.pop_back();
    out.push_back(label);
  }
  return out;
}

// Holds the folder, the two scans and the inputs that refer to them, so a test can change the file
// or the steps before it calls run.
struct SimulationFixture {
  test::TempDir dir;
  engine::annotations::StubScanIndex stub_index;
  workspace::WorkspaceClassScan scan;
  EditSimulationInputs inputs;
  SimulationFixture() {
    inputs.file = dir.write("slow.lua", "local Frame = {}\nfunction Frame:Show() return self end\n");
    inputs.folder = dir.path();
    inputs.stub_store = workspace::empty_store();
    inputs.workspace_store = workspace::empty_store();
    // The inputs point at members of this same object. A copy of the fixture would still point
    // into the first one, so build it in place and keep it alive during run.
    inputs.stub_index = &stub_index;
    inputs.scan = &scan;
  }
  Lines run(const ProfileSteps& steps) const {
    // The capture starts just before the simulation and ends just after it, so records from the
    // setup don't mix in.
    testing::internal::CaptureStderr();
    edit_simulation(inputs, steps);
    return profile_records(testing::internal::GetCapturedStderr());
  }
};

TEST(EditSimulation, FourMeasurementsInOrder) {
  const SimulationFixture f;
  const Lines records = f.run(production_profile_steps());
  // Durations vary from run to run, so only the labels and their order are compared.
  EXPECT_EQ(labels_of(records), (Lines{"INFO:   scan_defclass+built_name:", "INFO:   scan_globals+annotations:",
                                       "INFO:   build_on_stubs:", "INFO:   full edit cycle (no rebuild):"}));
  ASSERT_FALSE(records.empty());
  EXPECT_TRUE(records[0].ends_with(" avg (file: slow.lua)")) << records[0];
}

TEST(EditSimulation, AFileGoneSinceItsAnalysisEndsWithAWarning) {
  SimulationFixture f;
  // Removed after the fixture wrote it, so the path in the inputs is valid in form but can no
  // longer be read.
  fs::remove(f.inputs.file);
  const Lines records = f.run(production_profile_steps());
  ASSERT_EQ(records.size(), 1u);
  // Only the start is compared, because the reason after the colon comes from the system and its
  // wording varies.
  EXPECT_TRUE(records[0].starts_with("WARN: cannot read slow.lua for the edit simulation: ")) << records[0];
}

TEST(EditSimulation, AStopLeavesOutTheRemainingLines) {
  const SimulationFixture f;
  ProfileSteps steps = production_profile_steps();
  // The build step still works, so its line is printed before this one throws. The error record
  // then stands where the full edit cycle line would be.
  steps.resolve_types = [](engine::analysis::AnalysisContext&) { throw std::runtime_error("broken invariant"); };
  const Lines records = f.run(steps);
  EXPECT_EQ(labels_of(records), (Lines{"INFO:   scan_defclass+built_name:", "INFO:   scan_globals+annotations:",
                                       "INFO:   build_on_stubs:", "ERROR: PANIC: slow.lua"}));
}

}  // namespace
}  // namespace orvane::cli

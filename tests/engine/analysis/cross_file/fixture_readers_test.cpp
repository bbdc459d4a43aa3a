// Readers of facts that other files of a workspace write: small Lua folders built into a
// workspace layer, one file analysed through the pipeline, the shown type of a probe checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/analysis/cross_file/scanned_workspace.hpp"
#include "engine/analysis/cross_file/thread_context_checks.hpp"

namespace orvane::engine::analysis::cross_file {
namespace {

namespace fs = std::filesystem;

fs::path fixture(std::string_view name) { return fs::path(ORVANE_FIXTURES_DIR) / "cross_file" / name; }

struct Probe {
  const char* name;
  const char* shown;
};

struct FixtureCase {
  const char* folder;
  const char* file;
  std::vector<Probe> probes;
  std::vector<std::string> dependencies;  // relative, sorted
};

std::ostream& operator<<(std::ostream& out, const FixtureCase& c) { return out << c.folder << "/" << c.file; }

const std::vector<FixtureCase> kCases = {
    {"global_function_returns", "Reader.lua", {{"probe", "{ muted: boolean, volume: number }"}}, {"Settings.lua"}},
    {"global_from_call", "Reader.lua", {{"probe", "{ name: string, size: number }"}}, {"Config.lua"}},
    {"class_fields_one_writer", "Reader.lua", {{"probe", "number"}}, {"Bags.lua", "Inventory.lua"}},
    {"class_fields_two_writers",
     "Reader.lua",
     {{"probe_bags", "number"}, {"probe_label", "string"}},
     {"Bags.lua", "Inventory.lua", "Labels.lua"}},
    // The layer writes both records into the field's one table, which then is settled: no
    // writer is asked, and `color` reads as set although one file leaves it out.
    {"record_merged_from_two_files", "Reader.lua", {{"probe", "{\n  color: string,\n  size: number\n}"}}, {}},
    // Unannotated methods get their function in the layer; their returns come from their file.
    {"methods_elsewhere",
     "Reader.lua",
     {{"probe_balance", "number"}, {"probe_owner", "string"}},
     {"BankMethods.lua"}},
    // Only the writer of the function read is a dependency, not the files behind it.
    {"two_file_cycle", "Reader.lua", {{"probe", "number"}}, {"Ping.lua"}},
    {"two_file_cycle", "Ping.lua", {{"probe", "number"}}, {"Pong.lua"}},
    {"three_file_cycle", "Reader.lua", {{"probe", "string"}}, {"First.lua"}},
    {"three_file_cycle", "Second.lua", {{"probe", "string"}}, {"Third.lua"}},
    // The same recursion within one file: its own global functions go through the same lookup.
    {"same_file_recursion", "Both.lua", {{"probe", "number"}}, {"Both.lua"}},
};

class CrossFileFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(CrossFileFixtures, ReadersSeeWhatOtherFilesWrite) {
  const FixtureCase& c = GetParam();
  const ScannedWorkspace ws(read_lua_folder(fixture(c.folder)));
  const std::optional<FileAnalysis> analysis = analyze_workspace_file(ws.store(), ws.path_of(c.file));
  ASSERT_TRUE(analysis);
  for (const Probe& probe : c.probes) EXPECT_EQ(displayed_type_of(*analysis, probe.name), probe.shown) << probe.name;
  EXPECT_EQ(dependency_files_below(*analysis, ws.folder()), c.dependencies);
  expect_thread_context_idle();
}

INSTANTIATE_TEST_SUITE_P(Folders, CrossFileFixtures, ::testing::ValuesIn(kCases));

// A writer file gone from disk after the workspace was built gives its readers nothing, and
// the global another file assigned from it stays unknown too.
TEST(CrossFileWriters, AWriterRemovedFromDiskAnswersNothing) {
  const ScannedWorkspace ws(read_lua_folder(fixture("failing_writer")));
  fs::remove(ws.path_of("Writer.lua"));
  ::testing::internal::CaptureStderr();
  const std::optional<FileAnalysis> analysis = analyze_workspace_file(ws.store(), ws.path_of("Reader.lua"));
  // Not a failure of the writer's analysis: nothing is logged.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(analysis);
  EXPECT_EQ(displayed_type_of(*analysis, "probe"), "<none>");
  EXPECT_EQ(displayed_type_of(*analysis, "probe_kept"), "<none>");
  expect_thread_context_idle();
}

}  // namespace
}  // namespace orvane::engine::analysis::cross_file

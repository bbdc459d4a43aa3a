// The crossfile-types command through the real binary on two small add-ons: the golden report
// with and without the access listing, thread-count independence, the folder checks, an empty
// folder and a standard output that cannot be written.
// Set ORVANE_UPDATE_GOLDEN=1 to rewrite the golden reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kCrossfileFixtures = fs::path(ORVANE_FIXTURES_DIR) / "crossfile";

std::string read_crossfile_golden(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fixture folder's absolute path differs between checkouts: it is written as <fixtures>.
std::string with_fixture_placeholder(std::string text) {
  const std::string folder = kCrossfileFixtures.string();
  for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
    text.replace(at, folder.size(), "<fixtures>");
  }
  return text;
}

void expect_crossfile_golden(const std::string& name, const std::string& actual) {
  const fs::path golden = kCrossfileFixtures / name;
  const std::string shown = with_fixture_placeholder(actual);
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << shown;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; run with ORVANE_UPDATE_GOLDEN=1 to write it";
  EXPECT_EQ(shown, read_crossfile_golden(golden)) << "differs from " << golden;
}

test::ProcessResult run_crossfile(std::vector<std::string> args, std::string threads = "4") {
  args.insert(args.begin(), "crossfile-types");
  return test::run_orvane_ls(std::move(args), {.env = {{"ORVANE_LS_THREADS", threads}}, .timeout_seconds = 120});
}

std::vector<std::string> fixture_folders() {
  return {(kCrossfileFixtures / "a").string(), (kCrossfileFixtures / "b").string()};
}

TEST(CrossfileCommand, ReportOfTwoAddons) {
  const test::ProcessResult r = run_crossfile(fixture_folders());
  ASSERT_EQ(r.status, 0) << r.err;
  expect_crossfile_golden("report.golden", r.out);
}

TEST(CrossfileCommand, AccessListingComesBeforeEachSummary) {
  std::vector<std::string> args = fixture_folders();
  args.push_back("--accesses");
  const test::ProcessResult r = run_crossfile(args);
  ASSERT_EQ(r.status, 0) << r.err;
  expect_crossfile_golden("accesses.golden", r.out);
}

TEST(CrossfileCommand, SameOutputOnOneAndEightThreads) {
  std::vector<std::string> args = fixture_folders();
  args.push_back("--accesses");
  const test::ProcessResult one = run_crossfile(args, "1");
  const test::ProcessResult eight = run_crossfile(args, "8");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, eight.out);
}

TEST(CrossfileCommand, AMissingFolderStopsBeforeAnyOutput) {
  test::TempDir dir;
  const std::string missing = (dir.path() / "missing").string();
  const test::ProcessResult r = run_crossfile({fixture_folders()[0], missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Not a directory: " + missing), std::string::npos) << r.err;

  const fs::path file = dir.write("plain.lua", "x = 1\n");
  EXPECT_EQ(run_crossfile({file.string()}).status, 1);
}

TEST(CrossfileCommand, EmptyFolderAndUnreadableFiles) {
  test::TempDir dir;
  const fs::path empty = dir.path() / "empty";
  fs::create_directories(empty);
  const fs::path odd = dir.path() / "odd";
  // Saved as UTF-16, and a script: both count as files and give nothing.
  dir.write("odd/wide.lua", std::string("\xFF\xFE" "x\0=\0" "1\0", 8));
  dir.write("odd/tool.lua", "#!/usr/bin/lua\nValue = 1\n");
  dir.write("odd/deep.lua", "Value = " + std::string(20000, '(') + "1" + std::string(20000, ')') + "\n");

  std::vector<std::string> args{empty.string(), odd.string(), "--accesses"};
  const test::ProcessResult r = run_crossfile(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string empty_summary = "\n" + empty.string() +
                                    ": 0 global and field accesses in 0 files; 0 of them on 0 paths used by more "
                                    "than one file, 0 of which disagree\n";
  EXPECT_EQ(r.out.substr(0, empty_summary.size()), empty_summary);
  EXPECT_NE(r.out.find("\n" + odd.string() + ": "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" in 3 files; "), std::string::npos) << r.out;
}

// A report that fits the buffer fails at the last write, a long one on the way; neither is
// lost without a failed status.
TEST(CrossfileCommand, AWriteFailureEndsWithStatusOne) {
  for (const int copies : {1, 12}) {
    std::string command = std::string("exec '") + ORVANE_LS_BINARY + "' crossfile-types";
    for (int i = 0; i < copies; ++i) command += " '" + fixture_folders()[0] + "'";
    command += " --accesses > /dev/full";
    const test::ProcessResult r = test::run_process({"/bin/sh", "-c", command}, {.timeout_seconds = 120});
    EXPECT_EQ(r.status, 1) << copies;
    EXPECT_EQ(r.err.rfind("Error: failed to write to standard output", 0), 0u) << copies << ": " << r.err;
  }
}

}  // namespace
}  // namespace orvane::cli

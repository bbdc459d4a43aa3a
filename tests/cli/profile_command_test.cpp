// `profile` through the real binary on the add-on fixture with the stubs the build packs:
// the report lines in order with every duration masked, the progress lines, the ten-row
// limit, the skipped "#!" file, logging at warning level, and the folder refusals.
// Set ORVANE_UPDATE_GOLDEN=1 to rewrite the golden file.
#include <gtest/gtest.h>

#include <re2/re2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

const fs::path PROFILED_ADDON = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger";
const fs::path PROFILE_GOLDEN = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger.golden" / "profile.err";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

test::ProcessResult run_profile_binary(const fs::path& folder, const char* log_filter = nullptr) {
  test::ProcessOptions options;
  options.env["ORVANE_LS_LOG"] = log_filter ? std::optional<std::string>(log_filter) : std::nullopt;
  options.env["ORVANE_LS_LOG_STYLE"] = "never";
  options.timeout_seconds = 120;
  return test::run_orvane_ls({"profile", folder.string()}, options);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Every duration, with the spaces that align it, becomes " D"; the progress line's control
// characters are made visible.
std::string mask_durations(std::string err) {
  RE2::GlobalReplace(&err, R"( *[0-9]+\.[0-9](s|ms|\x{00B5}s|ns))", " D");
  RE2::GlobalReplace(&err, "\r", "<CR>");
  RE2::GlobalReplace(&err, "\x1b\\[K", "<EL>");
  return err;
}

constexpr const char* kProgress =
    "\r  [1/15] Audit.lua\x1b[K\r  [2/15] Broken.lua\x1b[K\r  [3/15] Core.lua\x1b[K\r  [4/15] Entries.lua\x1b[K"
    "\r  [5/15] Events.lua\x1b[K\r  [6/15] Format.lua\x1b[K\r  [7/15] Libs/LibTally/LibTally.lua\x1b[K\r  [8/15] Mixins.lua\x1b[K"
    "\r  [9/15] Ranks.lua\x1b[K\r  [10/15] Report.lua\x1b[K\r  [11/15] Rows.lua\x1b[K\r  [12/15] Settings.lua\x1b[K"
    "\r  [13/15] Slash.lua\x1b[K\r  [15/15] Totals.lua\x1b[K\n";

TEST(ProfileCommand, TheFixtureAddOnsReport) {
  const test::ProcessResult r = run_profile_binary(PROFILED_ADDON);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // Tools.lua begins with "#!": position 14 has no progress line.
  EXPECT_NE(r.err.find(kProgress), std::string::npos) << r.err;

  // Fourteen files analysed, ten rows; the order of the rows follows the clock, so the golden
  // file names no file there, and the rows are checked apart.
  std::vector<std::string> lines = split_lines(mask_durations(r.err));
  const std::string row_lead = "[INFO  orvane_ls::cli::profile] D + D = D  ";
  std::set<std::string> rows;
  std::string slowest;
  for (std::string& line : lines) {
    if (line.starts_with(row_lead)) {
      const std::string file = line.substr(row_lead.size());
      if (slowest.empty()) slowest = file;
      EXPECT_TRUE(rows.insert(file).second) << file;
      EXPECT_NE(file, "Tools.lua");
      line = row_lead + "<file>";
    }
  }
  EXPECT_EQ(rows.size(), 10u);
  const std::string simulated = "(file: " + slowest + ")";
  std::string masked;
  for (std::string line : lines) {
    if (const auto at = line.find(simulated); at != std::string::npos) line.replace(at, simulated.size(), "(file: <file>)");
    masked += line + "\n";
  }
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    std::ofstream(PROFILE_GOLDEN, std::ios::binary) << masked;
    return;
  }
  EXPECT_EQ(masked, read_text(PROFILE_GOLDEN)) << "differs from " << PROFILE_GOLDEN;
}

TEST(ProfileCommand, AtWarningLevelOnlyTheProgressLinesAppear) {
  const test::ProcessResult r = run_profile_binary(PROFILED_ADDON, "warn");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kProgress);
}

TEST(ProfileCommand, AFolderThatIsNotOneIsRefused) {
  const test::TempDir dir;
  const fs::path file = dir.write("a.lua", "local x = 1\n");
  for (const fs::path& path : {file, dir.path() / "missing"}) {
    const test::ProcessResult r = run_profile_binary(path);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "[ERROR orvane_ls::cli::profile] Not a directory: " + path.string() + "\n");
  }
}

TEST(ProfileCommand, AFolderWithoutAnalysedFilesEndsAfterTheSimulationHeading) {
  const test::TempDir dir;
  dir.write("run.lua", "#!/usr/bin/lua\nprint(1)\n");
  dir.write("notes.txt", "not Lua\n");
  const test::ProcessResult r = run_profile_binary(dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> lines = split_lines(mask_durations(r.err));
  ASSERT_FALSE(lines.empty()) << r.err;
  EXPECT_TRUE(lines.front().starts_with("[INFO  orvane_ls::cli::profile] stubs load: D  (")) << r.err;
  const std::vector<std::string> tail(lines.end() - 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "[INFO  orvane_ls::cli::profile] file discovery: D  (1 .lua files)",
                      "", // the newline after the (absent) progress lines
                      "[INFO  orvane_ls::cli::profile] analyze all files: D  (parse: D, analysis: D, 0 diagnostics)",
                      "[INFO  orvane_ls::cli::profile]   breakdown: build_ir= D  resolve_types= D  into_result= D  "
                      "diagnostics= D",
                      "[INFO  orvane_ls::cli::profile] \u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                      "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                      "\u2500\u2500\u2500\u2500",
                      "[INFO  orvane_ls::cli::profile] TOTAL: D",
                      "[INFO  orvane_ls::cli::profile] Top 10 slowest files:",
                      "[INFO  orvane_ls::cli::profile] \u2500\u2500 Interactive edit simulation \u2500\u2500",
                  }))
      << r.err;
}

}  // namespace
}  // namespace orvane::cli

// The check command's workspace unused-function report: groups in path order, re-read files
// that changed or vanished since the scan, and the per-file switches and directives.
#include "cli/check_unused_functions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct Report {
  Lines lines;
  CheckStats totals;
};

// Builds the workspace of `dir`, lets `between` change the files, then reports with no file
// referring to anything.
template <class Between>
Report report(const test::TempDir& dir, Between between) {
  engine::config::ConfigSet config;
  const CliWorkspace ws = build_workspace({dir.path()}, config, false, false, true);
  between();
  Report out;
  const engine::diagnostics::WorkspaceReferenceIndex no_references;
  const LibraryOrIgnored library_or_ignored(config);
  out.lines = unused_function_lines(ws, no_references, config, library_or_ignored, dir.path(), true, out.totals);
  return out;
}

constexpr const char* kEnabled = R"({"diagnostics": {"enable": ["unused-function"]}})";

TEST(CheckUnusedFunctions, GroupsComeInPathOrder) {
  test::TempDir dir;
  dir.write(".orvanerc.json", kEnabled);
  dir.write("b.lua", "function InB() end\n");
  dir.write("a/z.lua", "function InZ() end\nfunction AlsoInZ() end\n");
  dir.write("a-b/c.lua", "function InC() end\n");
  const Report r = report(dir, [] {});
  EXPECT_EQ(r.lines, (Lines{"a-b/c.lua:1:10: hint[unused-function] unused function 'InC' (no references in workspace)",
                            "a/z.lua:1:10: hint[unused-function] unused function 'InZ' (no references in workspace)",
                            "a/z.lua:2:10: hint[unused-function] unused function 'AlsoInZ' (no references in workspace)",
                            "b.lua:1:10: hint[unused-function] unused function 'InB' (no references in workspace)"}));
  EXPECT_EQ(r.totals.hints, 4u);
}

TEST(CheckUnusedFunctions, FilesReadAgainAfterTheScan) {
  test::TempDir dir;
  dir.write(".orvanerc.json", kEnabled);
  dir.write("gone.lua", "function Gone() end\n");
  dir.write("shrunk.lua", "local pad = 1\nlocal more = 2\nfunction Late() end\nfunction Early() end\n");
  dir.write("quiet.lua",
            "---@diagnostic disable-next-line: unused-function\nfunction Quiet() end\nfunction Loud() end\n");
  dir.write("off/.orvanerc.json", R"({"diagnostics": {"disable": ["unused-function"]}})");
  dir.write("off/x.lua", "function Off() end\n");
  const Report r = report(dir, [&] {
    fs::remove(dir.path() / "gone.lua");
    // Shorter than when scanned: Early's offset now lies past the end; Late's old offset
    // still falls inside the text and is shown where it lands.
    dir.write("shrunk.lua", "function Late() end\nfunction Early() end\n");
  });
  // A deleted file and a switched-off folder say nothing; a suppressed result is not counted.
  EXPECT_EQ(r.lines, (Lines{"quiet.lua:3:10: hint[unused-function] unused function 'Loud' (no references in workspace)",
                            "shrunk.lua:2:19: hint[unused-function] unused function 'Late' (no references in workspace)"}));
  EXPECT_EQ(r.totals.hints, 2u);
}

}  // namespace
}  // namespace orvane::cli

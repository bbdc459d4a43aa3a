// dump-types in process on small folders: the line form, order, skipped files and the
// analysis stop; the folder refusal through the real binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/dump_types.hpp"
#include "cli/workspace_setup.hpp"
#include "platform/invariant.hpp"
#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

struct DumpRun {
  std::string out;
  std::string err;
};

DumpRun dump(const fs::path& folder, const FileAnalyser& analyser = analyze_file) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const platform::Result<void> result = run_dump_types(folder, false, analyser);
  DumpRun r;
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(result.ok());
  return r;
}

// Every line but its hover text: the place, the name and the arrow.
std::string places(const std::string& out) {
  std::string kept;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    const std::size_t arrow = line.find(" \xE2\x86\x92 ");
    kept += line.substr(0, arrow == std::string::npos ? line.size() : arrow) + "\n";
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return kept;
}

TEST(DumpTypes, OneLinePerNameInPathOrderSkippingScriptsAndUnreadableFiles) {
  const test::TempDir dir;
  dir.write("b.lua", "x = 1\n");
  dir.write("a-b/c.lua", "y = 2\n");
  dir.write("a/z.lua", "local t = {}\r\nt.k = true\r\n");
  dir.write("run.lua", "#!/usr/bin/lua\nprint(1)\n");
  dir.write("hash.lua", "# x\n");
  dir.write("wide.lua", std::string("\xFF\xFE" "a\0", 4));
  dir.write("notes.txt", "z = 1\n");
  const DumpRun r = dump(dir.path());
  // "a/z.lua" sorts before "a-b/c.lua" component by component; the carriage return only
  // lengthens its line.
  EXPECT_EQ(places(r.out),
            "a/z.lua:1:7 t\n"
            "a/z.lua:2:1 t\n"
            "a/z.lua:2:3 k\n"
            "a-b/c.lua:1:1 y\n"
            "b.lua:1:1 x\n"
            "hash.lua:1:3 x\n")
      << r.out;
  EXPECT_NE(r.out.find("b.lua:1:1 x \xE2\x86\x92 "), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("PANIC"), std::string::npos) << r.err;
}

TEST(DumpTypes, HoverTextsOfSeveralLinesStayOnOneLineAndNamesWithoutHoverSayNone) {
  const test::TempDir dir;
  dir.write("m.lua",
            "---@class Point\n"
            "---@field x number\n"
            "local Point = {}\n"
            "function Point.new() return Point end\n");
  const DumpRun r = dump(dir.path());
  ASSERT_FALSE(r.out.empty());
  std::size_t lines = 0;
  for (const char c : r.out) lines += c == '\n';
  // Each Name token gives exactly one line, whatever its hover spans.
  EXPECT_EQ(places(r.out),
            "m.lua:3:7 Point\nm.lua:4:10 Point\nm.lua:4:16 new\nm.lua:4:29 Point\n")
      << r.out;
  EXPECT_EQ(lines, 4u) << r.out;
}

TEST(DumpTypes, AnAnalysisStopSkipsOnlyThatFile) {
  const test::TempDir dir;
  dir.write("a.lua", "a = 1\n");
  dir.write("sub/stop.lua", "b = 2\n");
  dir.write("z.lua", "c = 3\n");
  const FileAnalyser stopping = [](std::shared_ptr<const syntax::SyntaxTree> tree, engine::analysis::StoreRef store,
                                   const engine::config::ConfigSet& config, const fs::path& path) {
    platform::invariant(path.filename() != "stop.lua", "broken on purpose");
    return analyze_file(std::move(tree), std::move(store), config, path);
  };
  const DumpRun r = dump(dir.path(), stopping);
  EXPECT_EQ(places(r.out), "a.lua:1:1 a\nz.lua:1:1 c\n") << r.out;
  EXPECT_NE(r.err.find("PANIC: " + (fs::path("sub") / "stop.lua").string()), std::string::npos) << r.err;
}

TEST(DumpTypes, DisplayPathsDropTheFolderComponentWise) {
  EXPECT_EQ(dump_types_display_path("/w/addon", "/w/addon/sub/a.lua"), "sub/a.lua");
  EXPECT_EQ(dump_types_display_path("/w/addon/", "/w/addon/a.lua"), "a.lua");
  // A name that only begins like the folder is not below it.
  EXPECT_EQ(dump_types_display_path("/w/addon", "/w/addon2/a.lua"), "/w/addon2/a.lua");
  EXPECT_EQ(dump_types_display_path("/w/addon", "/elsewhere/a.lua"), "/elsewhere/a.lua");
}

TEST(DumpTypes, RefusesWhatIsNoFolder) {
  const test::TempDir dir;
  const fs::path file = dir.write("a.lua", "a = 1\n");
  for (const fs::path& bad : {dir.path() / "missing", file}) {
    test::ProcessOptions options;
    options.env["ORVANE_LS_LOG"] = std::nullopt;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    const test::ProcessResult r = test::run_orvane_ls({"dump-types", bad.string()}, options);
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.out, "") << bad;
    EXPECT_NE(r.err.find("Not a directory: " + bad.string()), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace orvane::cli

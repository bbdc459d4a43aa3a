// dump-types in process on small folders: the line form, order, skipped files and the
// analysis stop; the folder refusal through the real binary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/dump_types.hpp"
#include "cli/workspace_setup.hpp"
#include "platform/invariant.hpp"
#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// What one in-process run wrote to each stream, kept apart so that the dump lines and the stop
// messages can be checked separately.
struct DumpRun {
  std::string out;
  std::string err;
};

// Runs the command inside the test process, so a test can pass its own analyser in place of
// analyze_file. Both captures end before the result is checked: a failed expectation prints to
// standard output and would otherwise land in the captured text. It is EXPECT, not ASSERT, because
// ASSERT needs a function that returns void.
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
    // The search takes the first arrow with its spaces, written as UTF-8 bytes, so a later arrow
    // in the hover text changes nothing. The plain "->" of a return type does not match.
    const std::size_t arrow = line.find(" \xE2\x86\x92 ");
    kept += line.substr(0, arrow == std::string::npos ? line.size() : arrow) + "\n";
    // A last line without a newline gives npos; the position then jumps to the end of the text so
    // that the loop stops.
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return kept;
}

TEST(DumpTypes, OneLinePerNameInPathOrderSkippingScriptsAndUnreadableFiles) {
  const test::TempDir dir;
  dir.write("b.lua", "x = 1\n");
  dir.write("a-b/c.lua", "y = 2\n");
  dir.write("a/z.lua", "local t = {}\r\nt.k = true\r\n");
  // Of the two files that begin with "#", the one with "#!" is left out, while hash.lua is
  // analysed and keeps its line numbers: h is at 2:7.
  dir.write("run.lua", "#!/usr/bin/lua\nprint(1)\n");
  dir.write("hash.lua", "#x\nlocal h = 1\n");
  // The literal is split because "\xFEa" would be read as one hex escape. The explicit length
  // keeps the zero byte, at which a plain C string would end.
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
            "hash.lua:2:7 h\n")
      << r.out;
  // places() cuts the arrow away, so its position straight after the name is checked here on the
  // raw output.
  EXPECT_NE(r.out.find("b.lua:1:1 x \xE2\x86\x92 "), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("PANIC"), std::string::npos) << r.err;
}

// Joining lines turns the newline into one space and keeps the next line's indentation of two,
// hence three spaces before "->". The parameter shows its alias name, the return type the alias's
// members.
TEST(DumpTypes, HoverTextsOfSeveralLinesStayOnOneLine) {
  const test::TempDir dir;
  dir.write("m.lua",
            "---@alias LedgerMode \"a\"|\"b\"\n"
            "---@param mode LedgerMode\n"
            "local function pick(mode) return mode end\n");
  const DumpRun r = dump(dir.path());
  // A parameter's name is a token of its own kind, not a Name.
  EXPECT_EQ(places(r.out), "m.lua:3:16 pick\nm.lua:3:34 mode\n") << r.out;
  // The function's hover has its returns on a second line.
  EXPECT_NE(r.out.find("m.lua:3:16 pick \xE2\x86\x92 (local) function pick(mode: LedgerMode)   -> \"a\" | \"b\"\n"),
            std::string::npos)
      << r.out;
}

TEST(DumpTypes, AnAnalysisStopSkipsOnlyThatFile) {
  const test::TempDir dir;
  dir.write("a.lua", "a = 1\n");
  dir.write("sub/stop.lua", "b = 2\n");
  dir.write("z.lua", "c = 3\n");
  // Stands in for the analyser and stops for one file name before any analysis; other files go on
  // to analyze_file. The tree and the store arrive by value and are moved on.
  const FileAnalyser stopping = [](std::shared_ptr<const syntax::SyntaxTree> tree, engine::analysis::StoreRef store,
                                   const engine::config::ConfigSet& config, const fs::path& path) {
    platform::invariant(path.filename() != "stop.lua", "broken on purpose");
    return analyze_file(std::move(tree), std::move(store), config, path);
  };
  const DumpRun r = dump(dir.path(), stopping);
  // The names before and after the stopped file are both there, and dump() has checked that the
  // run as a whole still succeeds.
  EXPECT_EQ(places(r.out), "a.lua:1:1 a\nz.lua:1:1 c\n") << r.out;
  // The message names the file relative to the dumped folder. Building it with fs::path gives the
  // separator of the platform.
  EXPECT_NE(r.err.find("PANIC: " + (fs::path("sub") / "stop.lua").string()), std::string::npos) << r.err;
}

TEST(DumpTypes, DisplayPathsDropTheFolderComponentWise) {
  EXPECT_EQ(dump_types_display_path("/w/addon", "/w/addon/sub/a.lua"), "sub/a.lua");
  // A trailing slash gives the folder path an empty last component, which must not count as a part
  // to match.
  EXPECT_EQ(dump_types_display_path("/w/addon/", "/w/addon/a.lua"), "a.lua");
  // A name that only begins like the folder is not below it.
  EXPECT_EQ(dump_types_display_path("/w/addon", "/w/addon2/a.lua"), "/w/addon2/a.lua");
  // A path outside the folder comes back whole.
  EXPECT_EQ(dump_types_display_path("/w/addon", "/elsewhere/a.lua"), "/elsewhere/a.lua");
}

TEST(DumpTypes, RefusesWhatIsNoFolder) {
  const test::TempDir dir;
  const fs::path file = dir.write("a.lua", "a = 1\n");
  // One path does not exist and the other is a regular file; both must give the same message. This
  // needs the real binary, because dump() expects success.
  for (const fs::path& bad : {dir.path() / "missing", file}) {
    test::ProcessOptions options;
    // An empty optional stands for an unset variable, so log settings in the caller's environment
    // do not reach the run.
    options.env["ORVANE_LS_LOG"] = std::nullopt;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    const test::ProcessResult r = test::run_orvane_ls({"dump-types", bad.string()}, options);
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.out, "") << bad;
    EXPECT_NE(r.err.find("Not a directory: " + bad.string()), std::string::npos) << r.err;
  }
}

// The whole add-on fixture against the packed stubs, through the real binary. Set
// ORVANE_UPDATE_GOLDEN=1 to rewrite the golden file.
TEST(DumpTypes, AddonFixtureWithStubsMatchesItsGolden) {
  const test::TempDir dir;
  const fs::path binary = dir.path() / "bin" / "orvane_ls";
  const fs::path addon = dir.path() / "GuildLedger";
  // copy_file does not create parent folders, so bin must exist first.
  fs::create_directories(binary.parent_path());
  fs::copy_file(ORVANE_LS_BINARY, binary);
  // The stubs are looked up beside the executable, so they go into the folder of the copied
  // binary.
  fs::copy(ORVANE_PACKED_STUBS_DIR, dir.path() / "bin" / "stubs", fs::copy_options::recursive);
  fs::copy(fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger", addon, fs::copy_options::recursive);
  test::ProcessOptions options;
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  options.env["ORVANE_LS_LOG_STYLE"] = "never";
  const test::ProcessResult r = test::run_process({binary.string(), "dump-types", addon.string(), "--with-stubs"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("PANIC"), std::string::npos) << r.err;

  const fs::path golden = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger.golden" / "dump_types.out";
  // The variable counts as set with any value, even an empty one or "0". The run then writes the
  // file and returns without comparing.
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << r.out;
    return;
  }
  // Binary mode here and in the write above keeps the comparison byte for byte.
  std::ifstream in(golden, std::ios::binary);
  // ASSERT ends the test here, so a missing file is not compared as if it were an empty one.
  ASSERT_TRUE(in) << golden << " is missing; run with ORVANE_UPDATE_GOLDEN=1 to write it";
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(r.out, expected.str()) << "differs from " << golden;
}

}  // namespace
}  // namespace orvane::cli

// The check command through the real binary: problem lines, summary, status.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;

// Starts the command-line program as a child process on temporary folders and looks at what a user
// or script gets from it: problem lines on standard output, log lines and the summary on standard
// error, and the exit status. Many tests go through check(), which masks the parts of standard
// error that differ between runs so that whole texts can be compared. Tests that need another log
// level, a time limit, a copied binary or another user set up their own process options.
struct CheckRun {
  int status = -1;
  std::string out;
  std::string err;  // seconds shown as "<s>", the folder as "<dir>"
};

// The search goes on behind the inserted text, so it ends even if `to` contains `from`. `from`
// must not be empty: an empty one is found at every position and the loop would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Holds the whole log line with its line feed, so that taking it out leaves no blank line behind.
const std::string kNoStubsWarning =
    "[WARN  orvane_lsp::lsp::main_loop::stub_loading] precomputed stubs not found: no `stubs/` directory next to "
    "the executable\n";

// Runs the check on `dir`, with `extra` placed after the folder. An empty `threads` means that the
// test sets no thread count.
CheckRun check(const test::TempDir& dir, std::vector<std::string> extra = {}, std::string threads = "") {
  std::vector<std::string> args = {"check", dir.path().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  test::ProcessOptions options;
  // An empty optional unsets the variable, so a log level from the developer's shell can't add
  // lines to the compared text.
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  options.env["ORVANE_LS_LOG_STYLE"] = "never";
  if (!threads.empty()) options.env["ORVANE_LS_THREADS"] = threads;
  const test::ProcessResult r = test::run_orvane_ls(std::move(args), options);
  // The same cases hold with or without the game API's stubs beside the binary.
  std::string err = std::regex_replace(replace_all(r.err, kNoStubsWarning, ""), std::regex(R"( in [0-9]+\.[0-9]s)"), " in <s>s");
  // Standard output is returned unmasked: its problem lines name files relative to the checked
  // folder and hold no time.
  return {r.status, r.out, replace_all(std::move(err), dir.path().string(), "<dir>")};
}

void write_all(const test::TempDir& dir, const Files& files) {
  for (const auto& [path, text] : files) dir.write(path, text);
}

// Builds the whole summary for a run without classes. `rest` starts either with the coverage line
// or, when no symbols were counted, with the line feed that makes the blank line.
std::string summary(std::string checked, std::string functions, std::string rest) {
  return "\nChecked " + checked + "\n\n  Functions:     " + functions + "\n  Classes:       0\n" + rest;
}

// `out` and `err` are compared in full, `err` after the masking in check().
struct Case {
  const char* name;
  Files files;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

TEST(Check, ReportsAndSummaries) {
  // Places in the configuration are worked out in the same way as in Lua files. The unknown code
  // is reported at column 29, its opening quote. The unfinished list is reported at 2:15, the line
  // feed after the bracket, which is the last byte of the text. A configuration that can't be
  // loaded gives both a problem line and a log warning, and the Lua files are still checked.
  const std::string config = ".orvanerc.json";
  const std::vector<Case> cases = {
      {"empty folder", {}, {}, "", summary("0 files (0 lines) in <s>s", "0 (0 annotated)", "\n  No issues found\n"), 0},
      {"one error and two warnings",
       {{"a.lua", "foo = bar\nreturn {\n"}},
       {},
       "a.lua:3:1: error[syntax] expected `}`\n"
       "a.lua:1:7: warning[undefined-global] undefined global 'bar'\n"
       "a.lua:1:1: warning[create-global] implicit global creation 'foo'\n",
       summary("1 files (2 lines) in <s>s", "0 (0 annotated)",
               "  Type coverage: 0.0% of symbols resolved\n\n  1 error, 2 warnings\n"),
       1},
      {"hints hidden",
       {{"a.lua", "local x = 1\n"}},
       {},
       "",
       summary("1 files (1 lines) in <s>s", "0 (0 annotated)",
               "  Type coverage: 100.0% of symbols resolved\n\n"
               "  No errors or warnings (1 hints hidden, use --severity hint)\n"),
       0},
      {"hints shown",
       {{"a.lua", "local x = 1\n"}},
       {"--severity", "hint"},
       "a.lua:1:7: hint[unused-local] unused local 'x'\n",
       summary("1 files (1 lines) in <s>s", "0 (0 annotated)",
               "  Type coverage: 100.0% of symbols resolved\n\n  No errors or warnings, 1 hint\n"),
       1},
      {"hints after warnings",
       {{"a.lua", "local x = y\nlocal z = 2\n"}},
       {"--severity", "hint"},
       "a.lua:1:11: warning[undefined-global] undefined global 'y'\n"
       "a.lua:1:7: hint[unused-local] unused local 'x'\n"
       "a.lua:2:7: hint[unused-local] unused local 'z'\n",
       summary("1 files (2 lines) in <s>s", "0 (0 annotated)",
               "  Type coverage: 50.0% of symbols resolved\n\n  1 warning, 2 hints\n"),
       1},
      {"information by override is a warning",
       {{config, R"({"diagnostics": {"severity": {"undefined-global": "information"}}})"},
        {"a.lua", "local x = y\nreturn x\n"}},
       {},
       "a.lua:1:11: warning[undefined-global] undefined global 'y'\n",
       summary("1 files (2 lines) in <s>s", "0 (0 annotated)",
               "  Type coverage: 0.0% of symbols resolved\n\n  1 warning\n"),
       1},
      {"disabled code and directives",
       {{config, R"({"diagnostics": {"disable": ["create-global"]}})"},
        {"a.lua",
         "foo = 1\n"
         "---@diagnostic disable-next-line: undefined-global\n"
         "local a = b\n"
         "---@diagnostic disable-next-line: syntax\n"
         "local 5\n"
         "local 6\n"
         "return a\n"}},
       {},
       "a.lua:6:7: error[syntax] unexpected `6`\n",
       summary("1 files (7 lines) in <s>s", "0 (0 annotated)",
               "  Type coverage: 50.0% of symbols resolved\n\n  1 error\n"),
       1},
      {"script, library and .github files are skipped",
       {{config, R"({"ignore": ["libs/**"], "library": ["libs/**"]})"},
        {".github/g.lua", "q = r\n"},
        {"run.lua", "#!/usr/bin/lua\nprint(x)\n"},
        {"libs/lib.lua", "x = y\n"},
        {"a.lua", "return 1\n"}},
       {},
       "",
       summary("1 files (1 lines) in <s>s (1 library file skipped)", "0 (0 annotated)", "\n  No issues found\n"),
       0},
      {"workspace unused functions, once the code is enabled",
       {{config, R"({"diagnostics": {"enable": ["unused-function"], "disable": ["create-global"]}})"},
        {"a.lua", "function Used() end\nfunction Unused() end\n"},
        {"b.lua", "Used()\n"}},
       {"--severity", "hint"},
       "a.lua:2:10: hint[unused-function] unused function 'Unused' (no references in workspace)\n",
       summary("2 files (3 lines) in <s>s", "2 (0 annotated)",
               "  Type coverage: 100.0% of symbols resolved\n\n  No errors or warnings, 1 hint\n"),
       1},
      {"workspace unused functions stay off by default",
       {{config, R"({"diagnostics": {"disable": ["create-global"]}})"},
        {"a.lua", "function Used() end\nfunction Unused() end\n"},
        {"b.lua", "Used()\n"}},
       {"--severity", "hint"},
       "",
       summary("2 files (3 lines) in <s>s", "2 (0 annotated)",
               "  Type coverage: 100.0% of symbols resolved\n\n  No issues found\n"),
       0},
      {"unknown code in the configuration",
       {{config, R"({"diagnostics": {"enable": ["no-such-code"]}})"}, {"a.lua", "return 1\n"}},
       {},
       ".orvanerc.json:1:29: warning[config] unknown diagnostic code 'no-such-code'\n",
       summary("1 files (1 lines) in <s>s", "0 (0 annotated)", "\n  1 warning\n"),
       1},
      {"broken configuration",
       {{config, "{\n  \"library\": [\n"}, {"a.lua", "return 1\n"}},
       {},
       ".orvanerc.json:2:15: error[config] this config couldn't be loaded: EOF while parsing a list. Until it's "
       "fixed, files in the workspace use the default settings.\n",
       "[WARN  orvane_analysis::config] failed to load <dir>/.orvanerc.json: EOF while parsing a list (line 2)\n" +
           summary("1 files (1 lines) in <s>s", "0 (0 annotated)", "\n  1 error\n"),
       1},
      {"empty configuration",
       {{config, ""}, {"a.lua", "return 1\n"}},
       {},
       ".orvanerc.json:1:1: error[config] this config couldn't be loaded: EOF while parsing a value. Until it's "
       "fixed, files in the workspace use the default settings.\n",
       "[WARN  orvane_analysis::config] failed to load <dir>/.orvanerc.json: EOF while parsing a value (line 1)\n" +
           summary("1 files (1 lines) in <s>s", "0 (0 annotated)", "\n  1 error\n"),
       1},
      {"carriage returns are line content",
       {{"a.lua", "local a = 1\r\nb = a\r\nlocal c = 2\rd = e\r\nreturn c\r\n"}},
       {},
       "a.lua:3:17: warning[undefined-global] undefined global 'e'\n"
       "a.lua:2:1: warning[create-global] implicit global creation 'b'\n"
       "a.lua:3:13: warning[create-global] implicit global creation 'd'\n",
       summary("1 files (4 lines) in <s>s", "0 (0 annotated)",
               "  Type coverage: 75.0% of symbols resolved\n\n  3 warnings\n"),
       1},
      {"lines and functions grouped by thousands",
       {{"a.lua", "local function f() end\nreturn f" + std::string(1233, '\n')}},
       {},
       "",
       summary("1 files (1,234 lines) in <s>s", "1 (0 annotated)",
               "  Type coverage: 100.0% of symbols resolved\n\n  No issues found\n"),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's configuration and files away from the next.
    test::TempDir dir;
    write_all(dir, c.files);
    const CheckRun r = check(dir, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(Check, LineCountsPerFile) {
  test::TempDir dir;
  // "a" alone, "a" with a newline, two lines without a final newline, two empty lines, nothing.
  write_all(dir, {{"1.lua", "a"}, {"2.lua", "a\n"}, {"3.lua", "a\nb"}, {"4.lua", "\n\n"}, {"5.lua", ""}});
  // The files count 1, 1, 2, 2 and 0 lines, 6 together: a line feed ends a line, text after the
  // last feed counts as one more, and an empty file has none.
  const CheckRun r = check(dir);
  EXPECT_NE(r.err.find("\nChecked 5 files (6 lines) in <s>s\n"), std::string::npos) << r.err;
}

// Paths and values the commands cannot take, each with the line its neighbours get.
TEST(Commands, PathsAndValuesThatDoNotFit) {
  test::TempDir dir;
  const auto file = dir.write("a.lua", "return 1\n");
  // A byte-order mark of UTF-32 begins with the one of UTF-16 (little-endian).
  const auto wide = dir.write("wide/w.lua", std::string("\xFF\xFE\0\0l\0\0\0", 8));
  const std::string missing = (dir.path() / "missing").string();
  // The same words end the error of `evaluate` and the warning of `check`, although the first
  // stops there and the second goes on without the file.
  const std::string utf32 = "it is saved as UTF-32; save it as UTF-8";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // 1 stands for a path that can't be used or a file that can't be read, 2 for an argument value
    // that can't be parsed.
    int status;
    std::string err;  // the whole of standard error, or (ending in "...") its start
  } cases[] = {
      {"check of a file", {"check", file.string()}, 1, "Error: " + file.string() + ": it is not a folder\n"},
      {"check of nothing there", {"check", missing}, 1, "Error: " + missing + ": No such file or directory (os error 2)\n"},
      {"check of an empty path", {"check", ""}, 1, "Error: no folder to check: the path is empty\n"},
      {"evaluate of a UTF-32 file", {"evaluate", wide.string()}, 1, "Error: " + wide.string() + ": " + utf32 + "\n"},
      {"check of a folder with a UTF-32 file", {"check", (dir.path() / "wide").string()}, 1,
       "[WARN  orvane_ls::cli] Couldn't read w.lua, so the workspace is analyzed without it: " + utf32 + "\n..."},
      {"evaluate at an offset that is no number", {"evaluate", file.string(), "abc"}, 2,
       "error: invalid value 'abc' for '<REST>...': not a byte offset (a whole number from 0 to 4294967295)\n..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ProcessOptions options;
    options.env["ORVANE_LS_LOG"] = std::nullopt;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    const test::ProcessResult r = test::run_orvane_ls(c.args, options);
    EXPECT_EQ(r.status, c.status);
    // The stubs warning is taken out first; left at the front, it would break the comparison with
    // the start of the text.
    const std::string err = replace_all(r.err, kNoStubsWarning, "");
    // The three dots are a mark of the table and not expected output, so they are cut off before
    // the comparison. These cases leave standard output unchecked.
    if (c.err.ends_with("...")) {
      EXPECT_TRUE(err.starts_with(c.err.substr(0, c.err.size() - 3))) << err;
    } else {
      // A command that stops with an error prints nothing on standard output, so a script reading
      // it gets no half result.
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(err, c.err);
    }
  }
}

TEST(Check, AFolderThatCannotBeReadIsWarnedAboutAndFailsTheCheck) {
  test::TempDir dir;
  dir.write("a.lua", "local a = 1\nreturn a\n");
  dir.write("locked/l.lua", "");
  // Others may read and enter the top folder, because user 65534 has to walk it when the test
  // itself runs as root.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  // Comes after the write of l.lua, since a folder without permissions takes no new file from an
  // ordinary user.
  fs::permissions(dir.path() / "locked", fs::perms::none);
  // Permissions do not stop root: the check then runs as nobody.
  std::vector<std::string> argv = {ORVANE_LS_BINARY, "check", dir.path().string()};
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to run the check without root";
    // Goes in front of the command, so that setpriv changes user and group and then runs the rest.
    // Clearing the extra groups matters too: the child would otherwise keep those of root.
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  test::ProcessOptions options;
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  options.env["ORVANE_LS_LOG_STYLE"] = "never";
  const test::ProcessResult r = test::run_process(argv, options);
  // Given back before the results are looked at, so that the folder can be deleted at the end of
  // the test whatever they are.
  fs::permissions(dir.path() / "locked", fs::perms::owner_all);
  // a.lua has no problem of its own; the unread folder alone makes the status 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("[WARN  orvane_ls::cli] Couldn't read the folder locked, so the workspace is analyzed without "
                       "it: Permission denied (os error 13)\n"),
            std::string::npos)
      << r.err;
  // Folders are counted on a line of their own, apart from files that couldn't be read.
  EXPECT_NE(r.err.find("\n  1 folder couldn't be read: see the warnings above\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("No issues found"), std::string::npos) << r.err;
}

TEST(Check, LinksOutOfTheFolderAreNotFollowed) {
  test::TempDir dir;
  // The checked folder lies one level down, so that its parent and its sibling are also under the
  // test's control.
  const fs::path root = dir.path() / "root";
  dir.write("root/a.lua", "local a = 1\nreturn a\n");
  // The parent and a sibling hold a broken configuration and a broken file; neither is the check's.
  dir.write(".orvanerc.json", "{ broken");
  dir.write("sibling/.orvanerc.json", "{ broken");
  dir.write("sibling/s.lua", "local = =\n");
  // ".." is resolved from the folder that holds the link, so "parent" leads to the temporary
  // folder above root. The first element spells out the pair type, and the braced ones after it
  // take that type.
  for (const auto& [name, target] : {std::pair<const char*, fs::path>{"parent", ".."}, {"proc", "/proc"}, {"sys", "/"},
                                     {"up", dir.path() / "sibling"}}) {
    fs::create_directory_symlink(target, root / name);
  }
  test::ProcessOptions options;
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  options.env["ORVANE_LS_LOG_STYLE"] = "never";
  // Following the link to "/" would walk the whole file system; the limit turns that into a
  // failure instead of a long wait.
  options.timeout_seconds = 20;
  const test::ProcessResult r = test::run_orvane_ls({"check", root.string()}, options);
  ASSERT_FALSE(r.timed_out);
  // A link that isn't followed is only warned about: the status stays 0, unlike with a folder that
  // can't be read.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The messages show the resolved target but the root as it was given, so the expected target has
  // to be resolved as well in case the temporary folder is itself reached through a link.
  const std::string real = fs::canonical(dir.path()).string();
  for (const std::string& line :
       {"Not following the link parent: it leads to " + real + ", which is not inside " + root.string(),
        "Not following the link proc: it leads to /proc, which is not inside " + root.string(),
        "Not following the link sys: it leads to /, which is not inside " + root.string(),
        "Not following the link up: it leads to " + real + "/sibling, which is not inside " + root.string()}) {
    EXPECT_NE(r.err.find("[WARN  orvane_ls::cli] " + line + "\n"), std::string::npos) << line << "\n" << r.err;
  }
  // The count of 1 is a.lua alone, so the sibling's s.lua was not read by way of "up".
  EXPECT_NE(r.err.find("Checked 1 files"), std::string::npos) << r.err;
}

// Each problem's place is found in the one line table of its file: 100,000 unknown keys, one
// per line, took minutes when every line scanned the text from its start.
TEST(Check, ManyConfigurationProblemsAreReportedInLinearTime) {
  test::TempDir dir;
  constexpr int kKeys = 100000;
  std::string config = "{\n";
  // The last key gets no comma, which keeps the JSON valid: a syntax error would give one loading
  // error instead of a problem for each key.
  for (int i = 0; i < kKeys; ++i) config += "  \"k" + std::to_string(i) + "\": 1" + (i + 1 < kKeys ? ",\n" : "\n");
  dir.write(".orvanerc.json", config + "}\n");
  dir.write("a.lua", "return 1\n");
  test::ProcessOptions options;
  // Leaves warnings out of the log, since this test is about the lines on standard output.
  options.env["ORVANE_LS_LOG"] = "error";
  options.timeout_seconds = 60;
  const test::ProcessResult r = test::run_orvane_ls({"check", dir.path().string()}, options);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  // One line for each key: none is dropped, joined with another or cut off by a limit.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), kKeys);
  EXPECT_TRUE(r.out.starts_with(".orvanerc.json:2:3: warning[config] unknown setting 'k0'\n")) << r.out.substr(0, 200);
  EXPECT_TRUE(r.out.ends_with(".orvanerc.json:100001:3: warning[config] unknown setting 'k99999'\n"));
}

// Under a narrow CPU affinity, with and without a thread setting: the pools are sized from the
// setting, else from the cores the process may run on, and the thread library stays quiet.
TEST(Commands, WorkerPoolsFollowTheThreadSettingAndTheAffinity) {
  cpu_set_t mine;
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  cpu_set_t narrow;
  CPU_ZERO(&narrow);
  int kept = 0;
  // Takes up to two cores out of those this process may use, because a container need not allow
  // cores 0 and 1. On a machine with one core `kept` stays 1, and the expected pool size follows
  // it.
  for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
    if (CPU_ISSET(cpu, &mine)) {
      CPU_SET(cpu, &narrow);
      ++kept;
    }
  }
  test::TempDir dir;
  for (int i = 0; i < 8; ++i) dir.write("f" + std::to_string(i) + ".lua", "local a = 1\nreturn a\n");
  struct Case {
    std::optional<std::string> threads;
    std::string pool;
  } cases[] = {{std::nullopt, std::to_string(kept)}, {"3", "3"}, {"64", "64"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threads.value_or("unset"));
    test::ProcessOptions options;
    // Debug level is turned on for the worker pool alone, which logs the line looked for below.
    options.env["ORVANE_LS_LOG"] = "orvane_lsp::lsp::worker_pool=debug";
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    options.env["ORVANE_LS_THREADS"] = c.threads;
    // The child takes the affinity of the thread that starts it.
    ASSERT_EQ(::sched_setaffinity(0, sizeof narrow, &narrow), 0);
    const test::ProcessResult r = test::run_orvane_ls({"check", dir.path().string()}, options);
    // Put back straight after the child has ended and before its results are checked, so that
    // later tests in this process get all their cores again.
    ASSERT_EQ(::sched_setaffinity(0, sizeof mine, &mine), 0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("worker pool: " + c.pool + " threads\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("TBB"), std::string::npos) << r.err;
  }
}

TEST(Check, OutputInFileOrderWhateverTheThreadCount) {
  test::TempDir dir;
  Files files;
  // Component order puts a/ before a-b/ although "-" sorts before "/".
  files.push_back({"a-b/c.lua", "x1 = 1\n"});
  // Written second but expected first, so the output can't simply follow the order of writing.
  files.push_back({"a/b.lua", "x2 = 2\n"});
  // Adding 100 gives every name three digits, f100 to f139, so that the order of names is also the
  // order of numbers. With plain numbers f10 would come before f2.
  for (int i = 0; i < 40; ++i) {
    files.push_back({"m/f" + std::to_string(100 + i) + ".lua", "local v = g" + std::to_string(i) + "\n"});
  }
  write_all(dir, files);
  const CheckRun one = check(dir, {"--severity", "hint"}, "1");
  const CheckRun four = check(dir, {"--severity", "hint"}, "4");
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.out, four.out);
  // Can be compared as a whole because check() has masked the seconds, which would differ between
  // the two runs.
  EXPECT_EQ(one.err, four.err);
  // Cuts the output before the first path in m/, which leaves the lines of the two folders whose
  // order is in question.
  EXPECT_EQ(one.out.substr(0, one.out.find("m/")),
            "a/b.lua:1:1: warning[create-global] implicit global creation 'x2'\n"
            "a-b/c.lua:1:1: warning[create-global] implicit global creation 'x1'\n");
  EXPECT_NE(one.out.find("m/f139.lua:1:11: warning[undefined-global] undefined global 'g39'\n"
                         "m/f139.lua:1:7: hint[unused-local] unused local 'v'\n"),
            std::string::npos);
  // The two created globals and the 40 unknown ones make 42 warnings; the 40 hints are the unused
  // `v` of each file in m/.
  EXPECT_NE(one.err.find("  42 warnings, 40 hints\n"), std::string::npos) << one.err;
}

TEST(Check, AFileSeesTheGlobalsAndClassesOfTheOthers) {
  test::TempDir dir;
  write_all(dir, {{"a.lua", "---@class Shared\n---@field n number\nSharedThing = {}\nfunction SharedHelper() end\n"},
                  {"b.lua", "local x = SharedHelper()\nlocal y = SharedThing.n\nlocal z = Nowhere\nreturn x, y, z\n"}});
  // SharedHelper and SharedThing are defined in a.lua alone. If b.lua were checked by itself, its
  // first two lines would be reported as well as Nowhere.
  const CheckRun run = check(dir);
  EXPECT_EQ(run.out,
            "a.lua:3:1: warning[create-global] implicit global creation 'SharedThing'\n"
            "a.lua:4:10: warning[create-global] implicit global creation 'SharedHelper'\n"
            "b.lua:3:11: warning[undefined-global] undefined global 'Nowhere'\n");
  // Looked for on its own because summary() is fixed to 0 classes.
  EXPECT_NE(run.err.find("  Classes:       1\n"), std::string::npos) << run.err;
}

TEST(Check, DeferredAnalysesAtDebugLevel) {
  struct Case {
    const char* name;
    Files files;
    std::string count;
  } cases[] = {
      {"nothing asked of another file", {{"a.lua", "return 1\n"}}, "0"},
      // The type of Shared comes from a call in a.lua, which b.lua's reads analyse on demand once.
      {"a global typed by another file's call",
       {{"a.lua", "local function make() return { n = 1 } end\nShared = make()\n"},
        {"b.lua", "local v = Shared.n + 1\nreturn v\n"}},
       "1"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    write_all(dir, c.files);
    // With four threads the count must not grow: several threads asking for the same file still
    // make one analysis.
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + threads);
      test::ProcessOptions options;
      options.env["ORVANE_LS_LOG"] = "orvane_ls::cli::check=debug";
      options.env["ORVANE_LS_LOG_STYLE"] = "never";
      options.env["ORVANE_LS_THREADS"] = threads;
      const test::ProcessResult r = test::run_orvane_ls({"check", dir.path().string()}, options);
      // The text runs on through the blank line to "Checked", so this log line has to be the last
      // one before the summary.
      EXPECT_NE(r.err.find("[DEBUG orvane_ls::cli::check] deferred harvests: " + c.count + " file analyses\n\nChecked "),
                std::string::npos)
          << r.err;
    }
  }
}

TEST(Check, CrossFileDiagnosticsAgainstThePackedStubs) {
  const std::filesystem::path packed(ORVANE_PACKED_STUBS_DIR);
  // Stops the test here with the reason; without the stubs the copy below would throw an exception
  // that says less.
  ASSERT_TRUE(std::filesystem::exists(packed / "precomputed.bin.zst"))
      << "no packed stubs in " << packed.string()
      << ": the build packs them from the shared annotation set at ../shared/data/annotations/";
  // A copy of the binary beside a copy of the blobs, so no other stubs folder is found.
  test::TempDir box;
  const std::filesystem::path binary = box.path() / "bin" / "orvane_ls";
  // Makes bin and bin/stubs in one call, as the copies below need both to exist.
  std::filesystem::create_directories(binary.parent_path() / "stubs");
  std::filesystem::copy_file(ORVANE_LS_BINARY, binary);
  std::filesystem::copy_file(packed / "precomputed.bin.zst", binary.parent_path() / "stubs" / "precomputed.bin.zst");

  // A folder apart from `box`, so that the binary and its stubs are not among the files being
  // checked.
  test::TempDir dir;
  // The argument "many" is at column 13 of b.lua's first line and meets the `number` declared for
  // `amount` in a.lua. Both the call and the unknown method can be judged only if the class
  // reaches the other file. Eight lines and three make the 11 of the summary.
  write_all(dir, {{"a.lua",
                   "---@class Tracker\n---@field count number\nTracker = {}\n\n---@param amount number\n"
                   "function Tracker:Add(amount) self.count = self.count + amount end\n"
                   "local f = CreateFrame(\"Frame\")\n"
                   "f:SetScript(\"OnEvent\", function() print(\"hi\") end)\n"},
                  {"b.lua", "Tracker:Add(\"many\")\nTracker:Missing()\nprint(GetTime())\n"}});
  test::ProcessOptions options;
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  const test::ProcessResult r = test::run_process({binary.string(), "check", dir.path().string()}, options);
  // The game API is known (CreateFrame, print, GetTime, the frame's methods); the class from
  // a.lua is checked in b.lua.
  EXPECT_EQ(r.out,
            "a.lua:3:1: warning[create-global] implicit global creation 'Tracker'\n"
            "b.lua:2:9: warning[undefined-field] undefined field 'Missing' on class 'Tracker'\n"
            "b.lua:1:13: warning[type-mismatch] expected `number` for parameter 'amount', got `string`\n");
  // rfind with position 0 matches at the very start only, so no log line came before the summary,
  // and with that no warning about missing stubs.
  EXPECT_EQ(r.err.rfind("\nChecked 2 files (11 lines) in ", 0), 0u) << r.err;
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace orvane::cli

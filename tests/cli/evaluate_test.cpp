// The evaluate command through the real binary: tree dump, syntax report, read failures.
#include <gtest/gtest.h>

#include <string>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

using test::run_orvane_ls;

// The report with the digits of the parse and analysis times removed.
std::string without_time(std::string out) {
  for (const std::string label : {"syntax: ", "variables: "}) {
    const std::size_t at = out.find("\n" + label);
    if (at == std::string::npos) continue;
    const std::size_t eol = out.find('\n', at + 1);
    out.replace(at + 1, eol - at - 1, label + "<time>");
  }
  return out;
}

TEST(Evaluate, EmptyFile) {
  test::TempDir dir;
  auto r = run_orvane_ls({"evaluate", dir.write("empty.lua", "").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(without_time(r.out),
            "Node: Block, 4294967295..0\nsyntax: <time>\nno syntax errors\nSymbols:\nFunctions:\nTables:\n"
            "variables: <time>\n");
}

TEST(Evaluate, IrDumpFollowsTheSyntaxReport) {
  test::TempDir dir;
  auto r = run_orvane_ls({"evaluate", dir.write("loop.lua", "for i = 1, 2 do end\n").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t report = r.out.find("no syntax errors\n");
  ASSERT_NE(report, std::string::npos) << r.out;
  EXPECT_EQ(without_time(r.out.substr(report - 1)),
            "\nno syntax errors\n"
            "Symbols:\n"
            "    Name(\"i\") (scope_idx: ScopeIndex(1)):\n"
            "        def: DefNode { start: 0, end: 19, node_id: Some(NodeId(1)) }, source: Some(ExprId(2)), "
            "resolved: Some(Number)\n"
            "Functions:\n"
            "Tables:\n"
            "variables: <time>\n");
}

// No stubs beside the binary: asking for them ends the report after the syntax report.
TEST(Evaluate, WithStubsEndsAfterTheSyntaxReport) {
  test::TempDir dir;
  auto r = run_orvane_ls({"evaluate", dir.write("a.lua", "x = 1\n").string(), "--with-stubs"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(r.out.size() - 17), "no syntax errors\n");
  EXPECT_EQ(r.err,
            "[ERROR orvane_lsp::lsp::main_loop::stub_loading] Fatal: precomputed stubs not found: no `stubs/` "
            "directory next to the executable\n");
}

TEST(Evaluate, TreeWithEscapesAndErrors) {
  test::TempDir dir;
  auto r = run_orvane_ls({"evaluate", dir.write("a.lua", "x =\t'\"\\\\'\nlocal 5\n").string(), "12"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(without_time(r.out),
            "Node: Block, 0..17\n"
            "  Node: AssignStatement, 0..9\n"
            "    Node: VariableList, 0..1\n"
            "      Node: NameRef, 0..1\n"
            "        Name, 0..1, \"x\"\n"
            "      Whitespace, 1..2, \" \"\n"
            "    Assign, 2..3, \"=\"\n"
            "    Node: ExpressionList, 4..9\n"
            "      Whitespace, 3..4, \"\\t\"\n"
            "      Node: Literal, 4..9\n"
            "        String, 4..9, \"'\\\"\\\\\\\\'\"\n"
            "      Newline, 9..10, \"\\n\"\n"
            "  LocalKeyword, 10..15, \"local\"\n"
            "  Whitespace, 15..16, \" \"\n"
            "  Number, 16..17, \"5\"\n"
            "  Newline, 17..18, \"\\n\"\n"
            "syntax: <time>\n"
            "1 syntax error(s):\n"
            "  2:7-2:8: unexpected `5`\n"
            "Symbols:\n"
            "    Name(\"x\") (scope_idx: ScopeIndex(0)):\n"
            "        def: DefNode { start: 0, end: 9, node_id: Some(NodeId(3)) }, source: Some(ExprId(0)), "
            "resolved: Some(String(None))\n"
            "Functions:\n"
            "Tables:\n"
            "variables: <time>\n");
}

TEST(Evaluate, DeepNestingPrints) {
  test::TempDir dir;
  std::string text = "x = ";
  for (int i = 0; i < 3000; ++i) text += "{";
  for (int i = 0; i < 3000; ++i) text += "}";
  auto r = run_orvane_ls({"evaluate", dir.write("deep.lua", text).string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("expression nested too deeply to analyze; it is not analyzed"), std::string::npos);
}

// A few kilobytes whose dump is about a hundred megabytes: the deepest lines are
// thousands of spaces long.
std::string deeply_nested_functions() {
  std::string text;
  for (int i = 0; i < 6000; ++i) text += "function f() ";
  for (int i = 0; i < 6000; ++i) text += "end ";
  return text;
}

TEST(Evaluate, DumpFarLargerThanMemoryLimitStreams) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot hold the sanitizer's shadow memory";
#endif
  test::TempDir dir;
  const std::string file = dir.write("deep.lua", deeply_nested_functions()).string();
  // 120 MB of address space: room for the program and the tree, not for the dump.
  const auto r = test::run_process({"/bin/sh", "-c",
                                    "ulimit -v 120000 && { \"$0\" evaluate \"$1\"; echo \"status $?\" >&2; } | wc -c",
                                    ORVANE_LS_BINARY, file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(std::stoull(r.out), 90'000'000ull) << r.out;
  EXPECT_EQ(r.err, "status 0\n");
}

TEST(Evaluate, WriteFailuresEndTheReportWithStatusOne) {
  test::TempDir dir;
  const std::string file = dir.write("deep.lua", deeply_nested_functions()).string();
  struct Case {
    std::string script;  // $0 is the binary, $1 the file
    std::string err;
  };
  const Case cases[] = {
      {"\"$0\" evaluate \"$1\" > /dev/full; echo \"status $?\" >&2",
       "Error: cannot write to standard output: No space left on device\nstatus 1\n"},
      // The reader leaves after one byte; the rest of the dump is not made.
      {"{ \"$0\" evaluate \"$1\"; echo \"status $?\" >&2; } | head -c 1 > /dev/null",
       "Error: cannot write to standard output: Broken pipe\nstatus 1\n"},
  };
  for (const Case& c : cases) {
    test::ProcessOptions options;
    options.timeout_seconds = 20;
    const auto r = test::run_process({"/bin/sh", "-c", c.script, ORVANE_LS_BINARY, file}, options);
    EXPECT_FALSE(r.timed_out) << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

TEST(Evaluate, ReadFailuresPrintNothing) {
  test::TempDir dir;
  const std::string utf16 = dir.write("u.lua", std::string("\xFF\xFEx\0", 4)).string();
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {(dir.path() / "missing.lua").string(), "No such file or directory"},
      {dir.path().string(), "it is not a regular file"},
      {utf16, "it is saved as UTF-16; save it as UTF-8"},
  };
  for (const Case& c : cases) {
    auto r = run_orvane_ls({"evaluate", c.path});
    EXPECT_EQ(r.status, 1) << c.path;
    EXPECT_EQ(r.out, "") << c.path;
    EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace orvane::cli

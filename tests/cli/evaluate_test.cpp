// The evaluate command through the real binary: tree dump, syntax report, IR, semantic
// diagnostics, read failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

using test::run_orvane_ls;

// The report with the digits of the parse and analysis times removed.
std::string without_time(std::string out) {
  for (const std::string label : {"syntax: ", "variables: "}) {
    // The label is looked for only after a newline, so a text cut out of a report must begin with
    // the newline before its first timed line.
    const std::size_t at = out.find("\n" + label);
    if (at == std::string::npos) continue;
    const std::size_t eol = out.find('\n', at + 1);
    // Replaces from the label up to the line's end and keeps both newlines. For "\nsyntax: 5\n"
    // the result is "\nsyntax: <time>\n".
    out.replace(at + 1, eol - at - 1, label + "<time>");
  }
  return out;
}

// With no tokens in the block, its range prints with a start above its end. The headings of the
// symbol dump still appear, with nothing below them.
TEST(Evaluate, EmptyFile) {
  test::TempDir dir;
  auto r = run_orvane_ls({"evaluate", dir.write("empty.lua", "").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(without_time(r.out),
            "Node: Block, 4294967295..0\nsyntax: <time>\nno syntax errors\nSymbols:\nFunctions:\nTables:\n"
            "variables: <time>\nno semantic diagnostics\n");
}

TEST(Evaluate, IrDumpFollowsTheSyntaxReport) {
  test::TempDir dir;
  auto r = run_orvane_ls({"evaluate", dir.write("loop.lua", "for i = 1, 2 do end\n").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t report = r.out.find("no syntax errors\n");
  // ASSERT must come before the cut below: with npos the substr would throw instead of giving a
  // readable failure.
  ASSERT_NE(report, std::string::npos) << r.out;
  // The cut starts one character early, at the newline, which shows that the message begins a
  // line. Offsets count from 0 and columns from 1, both with an exclusive end: 0 to 19 is printed
  // as 1:1-1:20.
  EXPECT_EQ(without_time(r.out.substr(report - 1)),
            "\nno syntax errors\n"
            "Symbols:\n"
            "    Name(\"i\") (scope_idx: ScopeIndex(1)):\n"
            "        def: DefNode { start: 0, end: 19, node_id: Some(NodeId(1)) }, source: Some(ExprId(2)), "
            "resolved: Some(Number)\n"
            "Functions:\n"
            "Tables:\n"
            "variables: <time>\n"
            "1 semantic diagnostic(s):\n"
            "  1:1-1:20: [empty-block] empty block\n");
}

// A copy of the binary where no stubs folder lies beside it or above it.
std::string binary_without_stubs(const test::TempDir& dir) {
  // The built binary may have stubs beside it, so the tests that need a failed load run a copy in
  // the temporary folder. The returned path is valid only while the caller keeps that folder
  // alive.
  const std::filesystem::path copy = dir.path() / "bin" / "orvane_ls";
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy_file(ORVANE_LS_BINARY, copy);
  return copy.string();
}

// No stubs beside the binary: asking for them ends the report after the syntax report.
TEST(Evaluate, WithStubsEndsAfterTheSyntaxReport) {
  test::TempDir dir;
  auto r = test::run_process(
      {binary_without_stubs(dir), "evaluate", dir.write("a.lua", "x = 1\n").string(), "--with-stubs"});
  EXPECT_EQ(r.status, 1);
  // "no syntax errors\n" is 17 characters long. Comparing just the end of the output shows that no
  // symbol dump follows.
  EXPECT_EQ(r.out.substr(r.out.size() - 17), "no syntax errors\n");
  EXPECT_EQ(r.err,
            "[ERROR orvane_lsp::lsp::main_loop::stub_loading] Fatal: precomputed stubs not found: no `stubs/` "
            "directory next to the executable\n");
}

// The tree and the syntax report are out before the store is chosen; the failed load ends
// the process after them.
TEST(Evaluate, FailedStubLoadKeepsTheWholeEarlierReport) {
  // The offset argument "0" leaves no trace in the output, since queries come after the stub load.
  // The final newline is a token of the argument list but does not widen its range, which stays
  // 1..2; the missing bracket is reported after that newline, at 2:1.
  test::TempDir dir;
  auto r = test::run_process(
      {binary_without_stubs(dir), "evaluate", dir.write("a.lua", "f(\n").string(), "--with-stubs", "0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(without_time(r.out),
            "Node: Block, 0..2\n"
            "  Node: FunctionCall, 0..2\n"
            "    Node: NameRef, 0..1\n"
            "      Name, 0..1, \"f\"\n"
            "    Node: ArgumentList, 1..2\n"
            "      LeftBracket, 1..2, \"(\"\n"
            "      Newline, 2..3, \"\\n\"\n"
            "syntax: <time>\n"
            "1 syntax error(s):\n"
            "  2:1-2:1: expected `)`\n");
  // Only the start of the message is compared here; its full text is pinned by the test above.
  EXPECT_EQ(r.err.rfind("[ERROR orvane_lsp::lsp::main_loop::stub_loading] Fatal: ", 0), 0u) << r.err;
}

// Leading blanks are listed inside a node but lie outside its range: the tab at 3..4 stands under
// an expression list of 4..9. The tokens of the broken statement hang directly under the block.
// The text of each token is escaped, so the string's quote and two backslashes appear with
// backslashes added. Offset 12 falls inside "local", where there is no definition.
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
            "variables: <time>\n"
            "1 semantic diagnostic(s):\n"
            "  1:1-1:2: [create-global] implicit global creation 'x'\n"
            "definition_at(12): None\n");
}

// The report from the analysis time on: every diagnostic the runner returns, in its order,
// with 1-based line:column ranges (lines end at "\n" only, columns count bytes).
TEST(Evaluate, SemanticDiagnosticsEndTheReport) {
  // The tail is compared whole, so the order of the diagnostics counts too. They are not sorted by
  // position: in the CRLF case 2:19 comes before 1:7.
  struct Case {
    std::string name;
    std::string text;
    std::string tail;
  };
  const Case cases[] = {
      {"two undefined globals", "print(y)\n",
       "variables: <time>\n"
       "2 semantic diagnostic(s):\n"
       "  1:1-1:6: [undefined-global] undefined global 'print'\n"
       "  1:7-1:8: [undefined-global] undefined global 'y'\n"},
      // Directives are the commands' filter, not the runner's: evaluate shows what they hide.
      {"directive not applied", "---@diagnostic disable-next-line: undefined-global\nprint(1)\n",
       "variables: <time>\n"
       "1 semantic diagnostic(s):\n"
       "  2:1-2:6: [undefined-global] undefined global 'print'\n"},
      // The carriage return belongs to its line; the two-byte character counts two columns.
      {"CRLF and a multi-byte character", "local a\r\nlocal s = '\xC3\xA9' .. t\r\n",
       "variables: <time>\n"
       "4 semantic diagnostic(s):\n"
       "  1:7-1:8: [unknown-local-type] local 'a' has an unknown type\n"
       "  2:19-2:20: [undefined-global] undefined global 't'\n"
       "  1:7-1:8: [unused-local] unused local 'a'\n"
       "  2:7-2:8: [unused-local] unused local 's'\n"},
      // A syntax error does not stop the analysis of the rest.
      {"annotated call with a syntax error", "---@param n number\nlocal function g(n) return n end\ng(\"a\", 2\n",
       "variables: <time>\n"
       "3 semantic diagnostic(s):\n"
       "  3:8-3:9: [redundant-parameter] expected at most 1 argument(s) but got 2\n"
       "  2:7-2:15: [incomplete-signature-doc] function returns a value but has no '@return' annotation\n"
       "  3:3-3:6: [type-mismatch] expected `number` for parameter 'n', got `string`\n"},
      {"no final newline", "local x = 1",
       "variables: <time>\n"
       "1 semantic diagnostic(s):\n"
       "  1:7-1:8: [unused-local] unused local 'x'\n"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so no case sees the file of another.
    test::TempDir dir;
    auto r = run_orvane_ls({"evaluate", dir.write("a.lua", c.text).string()});
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    const std::size_t tail = r.out.find("\nvariables: ");
    ASSERT_NE(tail, std::string::npos) << c.name << "\n" << r.out;
    // The cut keeps the leading newline because without_time needs it to find the label; substr(1)
    // drops it again before the comparison.
    EXPECT_EQ(without_time(r.out.substr(tail)).substr(1), c.tail) << c.name;
  }
}

// Tables nested 3000 deep must be parsed and printed with status 0, although the analysis declines
// them with a message. Just that message is searched for, as the dump itself is long.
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
  // 6000 openings of 13 bytes and as many closings of 4 make 102,000 bytes of source. Every
  // function sits inside the one before it, and the indentation grows with the depth, so the dump
  // grows with the square of the count.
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
  // The limit is set in the shell and passes to the programs it starts; if it cannot be set,
  // nothing after it runs. The dump goes through a pipe to be counted, so the binary's status is
  // sent to standard error.
  const std::string file = dir.write("deep.lua", deeply_nested_functions()).string();
  // 120 MB of address space: room for the program and the tree, not for the dump.
  const auto r = test::run_process({"/bin/sh", "-c",
                                    "ulimit -v 120000 && { \"$0\" evaluate \"$1\"; echo \"status $?\" >&2; } | wc -c",
                                    ORVANE_LS_BINARY, file});
  // This is the status of the pipeline, which is that of wc; the binary's own status is in the
  // "status 0" line checked below.
  EXPECT_EQ(r.status, 0) << r.err;
  // wc may put blanks before its number; stoull skips them.
  EXPECT_GT(std::stoull(r.out), 90'000'000ull) << r.out;
  EXPECT_EQ(r.err, "status 0\n");
}

// The dump must be far larger than a pipe holds, or all of it could be written before the reader
// leaves and no write would fail. The second case also needs the write to return an error: if
// SIGPIPE ended the process, there would be neither message nor status 1.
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
    // A program that went on producing the dump after a failed write could run for long; the limit
    // turns that into a failure.
    options.timeout_seconds = 20;
    const auto r = test::run_process({"/bin/sh", "-c", c.script, ORVANE_LS_BINARY, file}, options);
    EXPECT_FALSE(r.timed_out) << c.script;
    // The shell's own status says nothing about the binary, so its status is read from the line
    // the script echoes.
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

// What follows the diagnostics for the offset arguments of a file.
std::string query_lines(const std::string& text, const std::vector<std::string>& offsets) {
  test::TempDir dir;
  std::vector<std::string> args = {"evaluate", dir.write("q.lua", text).string()};
  args.insert(args.end(), offsets.begin(), offsets.end());
  auto r = run_orvane_ls(args);
  EXPECT_EQ(r.status, 0) << r.err;
  // The phrase matches both "no semantic diagnostics" and "2 semantic diagnostic(s):". The tree
  // dump before it shows the source's tokens, so the texts passed in must not contain the phrase.
  const std::size_t diagnostics = r.out.find("semantic diagnostic");
  // Without the phrase the whole output comes back under a marker, so the failed comparison shows
  // what was printed.
  if (diagnostics == std::string::npos) return "<no report>\n" + r.out;
  std::size_t tail = r.out.find('\n', diagnostics) + 1;
  // Past the diagnostic lines, which start with two spaces.
  while (tail < r.out.size() && r.out.compare(tail, 2, "  ") == 0) tail = r.out.find('\n', tail) + 1;
  // The loop stopped at the first line that is not indented, so the indented lines of signature
  // help, which come later, are kept. With no query lines the result is empty.
  return r.out.substr(tail);
}

// Gives the byte offset of the first match as a command line argument. Markers therefore take in
// enough of the following text to be the first match: in "local count = 1\ncount =
// 2\nprint(count)\n", "count)" gives 32, while "count" alone would give 6.
std::string offset_of(const std::string& text, const std::string& marker, std::size_t after = 0) {
  const std::size_t at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return std::to_string(at + after);
}

TEST(Evaluate, SignatureHelpAtTheOffset) {
  const std::string add =
      "---Adds two numbers.\n---@param a number the first\n---@param b number\n---@return number\n"
      "local function add(a, b) return a + b end\nlocal s = add(1, 2)\n";
  const std::string second_argument = offset_of(add, "2)");
  // A number literal has no definition and no hover, so just the None line and the signature help
  // appear. Parameters are numbered from 0, which makes the second argument "param 1".
  EXPECT_EQ(query_lines(add, {second_argument}),
            "definition_at(" + second_argument + "): None\n"
            "signature_help_at(" + second_argument + "):\n"
            "  [0] fun(a: number, b: number): number <-- active\n"
            "      doc: Adds two numbers.\n"
            "      param 0: a: number\n"
            "      param 1: b: number <-- active param\n");

  // Only the documentation's first line; the active parameter is marked in every signature.
  const std::string overloaded =
      "---Sets a value.\n---More about it.\n---@overload fun(a: string, b: string, c: string)\n"
      "local function set(a) end\nset(1, 2, 3)\n";
  // The third argument is parameter 2. The function's own signature has one parameter and so gets
  // no mark, and the overload that takes three is the active one. The documentation stays with the
  // first signature.
  const std::string third_argument = offset_of(overloaded, "3)");
  EXPECT_EQ(query_lines(overloaded, {third_argument}),
            "definition_at(" + third_argument + "): None\n"
            "signature_help_at(" + third_argument + "):\n"
            "  [0] fun(a)\n"
            "      doc: Sets a value.  \n"
            "      param 0: a\n"
            "  [1] fun(a: string, b: string, c: string) <-- active\n"
            "      param 0: a: string\n"
            "      param 1: b: string\n"
            "      param 2: c: string <-- active param\n");
}

// The first target of go-to-definition: a range of the file, a place in a stub file, or None.
TEST(Evaluate, DefinitionAtTheOffset) {
  const std::string text = "local count = 1\ncount = 2\nprint(count)\n";
  const std::string use = offset_of(text, "count)");
  // The definition is the whole first declaration, bytes 0 to 15, while the hover shows the value
  // assigned last before the use, 2.
  EXPECT_EQ(query_lines(text, {use}), "definition_at(" + use + "): local TextRange { start: 0, end: 15 }\n"
                                      "hover_at(" + use + "): (local) count: number = 2\n");
  // The marker includes the newline to name the literal of the second line; a literal leads
  // nowhere and has no hover line.
  EXPECT_EQ(query_lines(text, {offset_of(text, "2\n")}), "definition_at(" + offset_of(text, "2\n") + "): None\n");

  test::TempDir dir;
  const std::string stubbed = "local f = CreateFrame('Frame')\n";
  auto r = run_orvane_ls({"evaluate", dir.write("s.lua", stubbed).string(), "--with-stubs", offset_of(stubbed, "CreateFrame")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t line = r.out.find("definition_at(" + offset_of(stubbed, "CreateFrame") + "): external ");
  // The output is searched from this position on, so the test has to end here if the line is
  // missing.
  ASSERT_NE(line, std::string::npos) << r.out;
  // Cut to this one line, so that the checks below cannot match text further down. They ask for a
  // Lua file and a range, not for the exact place, which depends on the stubs.
  const std::string rest = r.out.substr(line, r.out.find('\n', line) - line);
  EXPECT_NE(rest.find(".lua:"), std::string::npos) << rest;
  EXPECT_NE(rest.find(".."), std::string::npos) << rest;
}

// The first offset argument alone is asked; where nothing answers, or past the end of the
// text, the definition line says None and no other query line is printed.
TEST(Evaluate, OffsetsWhereNothingAnswers) {
  const std::string text = "local function f(a) end\nf(1)\n";
  const std::string in_call = offset_of(text, "1)");
  const auto none_at = [](const std::string& offset) { return "definition_at(" + offset + "): None\n"; };
  const std::string expected =
      none_at(in_call) + "signature_help_at(" + in_call + "):\n  [0] fun(a) <-- active\n      param 0: a <-- active param\n";
  // The bracket and the argument are part of the marker because "f(" alone would first match the
  // declaration. Here the call starts at 24 and its argument is at 26.
  const std::string callee = offset_of(text, "f(1");
  struct Case {
    const char* what;
    std::vector<std::string> offsets;
    std::string lines;
  };
  // A plus sign is accepted and dropped: "+26" is answered as definition_at(26). The text has 29
  // bytes, so 29 is its end, the first offset without a character. Without an offset argument no
  // query line is printed at all.
  const Case cases[] = {
      {"in the call", {in_call}, expected},
      {"with a plus sign", {"+" + in_call}, expected},
      {"only the first of two", {in_call, "0"}, expected},
      {"the first of two answers nothing", {"0", in_call}, none_at("0")},
      {"outside any call", {"0"}, none_at("0")},
      {"on the callee's name", {callee},
       "definition_at(" + callee + "): local TextRange { start: 0, end: 23 }\nhover_at(" + callee +
           "): (local) function f(a)\n"},
      {"at the end of the text", {std::to_string(text.size())}, none_at(std::to_string(text.size()))},
      {"far past the end", {"4294967295"}, none_at("4294967295")},
      {"no offset", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(query_lines(text, c.offsets), c.lines) << c.what;
}

// The hover text follows signature help; its documentation, when there is some, follows
// on a line of its own after "  doc: ".
TEST(Evaluate, HoverAtTheOffset) {
  const std::string add =
      "---Adds two numbers.\n---@param a number the first\n---@param b number\n---@return number\n"
      "local function add(a, b) return a + b end\nlocal s = add(1, 2)\n";
  // "add(1" matches the call; "add(" would find the declaration first.
  const std::string callee = offset_of(add, "add(1");
  // The four documentation lines take 87 bytes, so the definition's range starts at "local" and
  // leaves them out. In the documentation only the parameter with a description gets a line; b has
  // none.
  EXPECT_EQ(query_lines(add, {callee}),
            "definition_at(" + callee + "): local TextRange { start: 87, end: 128 }\n"
            "hover_at(" + callee + "): (local) function add(a: number, b: number)\n  -> number\n"
            "  doc: Adds two numbers.\n\n@*param* `a` \u2014 the first\n");

  // The type of p comes from its annotation, and the field's type from the class. The class's
  // field line also has an x, but not one followed by a bracket, so the marker finds the use.
  const std::string typed = "---@class Point\n---@field x number\nlocal P = {}\n---@type Point\nlocal p\nprint(p.x)\n";
  const std::string field = offset_of(typed, "x)");
  const std::string lines = query_lines(typed, {field});
  EXPECT_NE(lines.find("hover_at(" + field + "): (field) x: number\n"), std::string::npos) << lines;
  // The field has no documentation, so the doc line must be left out and not printed empty.
  EXPECT_EQ(lines.find("  doc: "), std::string::npos) << lines;
}

// With the packed stubs beside a copy of the binary, a game-API global hovers with its
// signature and documentation.
TEST(Evaluate, HoverAtTheOffsetWithStubs) {
  test::TempDir dir;
  const std::filesystem::path packed = ORVANE_PACKED_STUBS_DIR;
  // The packed data may be absent from a build; the test is then skipped, not failed.
  if (!std::filesystem::exists(packed / "precomputed.bin.zst")) GTEST_SKIP() << "no packed stubs in " << packed;
  const std::string binary = binary_without_stubs(dir);
  // The helper made the bin folder with nothing but the binary in it; adding stubs there makes
  // these the ones the run finds.
  std::filesystem::copy(packed, dir.path() / "bin" / "stubs", std::filesystem::copy_options::recursive);
  const std::string text = "local f = CreateFrame('Frame')\n";
  const std::string offset = offset_of(text, "CreateFrame");
  auto r = test::run_process({binary, "evaluate", dir.write("s.lua", text).string(), "--with-stubs", offset});
  EXPECT_EQ(r.status, 0) << r.err;
  // The signature is broken over several lines, with the first parameter on a line of its own. The
  // leading newline ties the match to the start of a line.
  const std::size_t hover = r.out.find("\nhover_at(" + offset + "): (global) function CreateFrame(\n  frameType: ");
  ASSERT_NE(hover, std::string::npos) << r.out;
  // The search starts at the hover, so a doc line of the signature help above it cannot satisfy
  // the check.
  EXPECT_NE(r.out.find("\n  doc: Creates a widget", hover), std::string::npos) << r.out.substr(hover);
}

TEST(Evaluate, ReadFailuresPrintNothing) {
  test::TempDir dir;
  // The length is given because the text holds a zero byte. Unlike "a", "x" is no hex digit, so
  // the escape ends before it and the literal need not be split.
  const std::string utf16 = dir.write("u.lua", std::string("\xFF\xFEx\0", 4)).string();
  struct Case {
    std::string path;
    std::string message;
  };
  // A missing path, a folder and a file with a UTF-16 byte order mark each have their own message.
  const Case cases[] = {
      {(dir.path() / "missing.lua").string(), "No such file or directory"},
      {dir.path().string(), "it is not a regular file"},
      {utf16, "it is saved as UTF-16; save it as UTF-8"},
  };
  for (const Case& c : cases) {
    auto r = run_orvane_ls({"evaluate", c.path});
    EXPECT_EQ(r.status, 1) << c.path;
    // The file has to be read and accepted before the first line of the report is written, or part
    // of it would appear here.
    EXPECT_EQ(r.out, "") << c.path;
    EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace orvane::cli

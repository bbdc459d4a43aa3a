// The path-access report over small add-ons through the real pipeline: a namespace table
// written in one file and read in another, globals, constructor keys, and the reasons of
// accesses without a path.
#include "engine/analysis/queries/path_accesses.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/analysis/cross_file/scanned_workspace.hpp"
#include "engine/analysis/deferred/global_lookups.hpp"
#include "engine/analysis/queries/access_paths/table_path_maps.hpp"

namespace orvane::engine::analysis::cross_file {
namespace {

using queries::PathAccess;

// Writes the root and then each segment behind a dot: a named table `Store` with segments a, b, c
// gives "<Store>.a.b.c", and a global without segments is its bare name. An outcome without a path
// gives its reason in parentheses.
std::string report_path_text(const queries::PathOutcome& outcome) {
  if (!outcome.path) {
    // Indexed by the reason's numeric value, so the strings must stay in the order of the
    // enumerators, and a new reason needs its string here.
    static const char* const reasons[] = {"untyped", "file-local", "built-in", "unnamed"};
    return std::string("(") + reasons[static_cast<int>(outcome.reason)] + ")";
  }
  std::string out;
  switch (outcome.path->root.kind) {
    case model::PathRoot::Kind::Namespace:
      out = "<ns>";
      break;
    case model::PathRoot::Kind::Global:
      out = outcome.path->root.name;
      break;
    case model::PathRoot::Kind::NamedTable:
      out = "<" + outcome.path->root.name + ">";
      break;
  }
  for (const std::string& segment : outcome.path->segments) out += "." + segment;
  return out;
}

// "line:col name W|R path type" per entry.
std::vector<std::string> report_of(const ScannedWorkspace& ws, const std::string& file) {
  const std::optional<FileAnalysis> analysis = analyze_workspace_file(ws.store(), ws.path_of(file));
  // The ASSERT macros need a function returning void, so the expectation records the failure and
  // the line below leaves with an empty report before the tree is dereferenced.
  EXPECT_TRUE(analysis && analysis->tree);
  if (!analysis || !analysis->tree) return {};
  const syntax::SyntaxTree& tree = *analysis->tree;
  const std::vector<PathAccess> report = queries::path_accesses_report(
      *analysis, tree, queries::store_table_paths(*ws.store()), deferred::deferred_type_for_path_access);
  std::vector<std::string> out;
  TextSize previous = 0;
  for (const PathAccess& access : report) {
    // Equal offsets pass; only a step backwards fails. The check sits here so that every test that
    // asks for a report also tests its order.
    EXPECT_LE(previous, access.offset) << "ordered by offset";
    previous = access.offset;
    std::size_t line = 0, column = 0;
    // Lines and columns both count from zero, in bytes. In "local _, ns = ...\nns.cfg" the newline
    // is byte 17 and `cfg` starts at byte 21, which gives 1:3. The scan restarts for each entry,
    // which is affordable for sources of this size.
    for (std::size_t i = 0; i < access.offset; ++i) {
      if (tree.source()[i] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    // The name is read from the source at the entry's offset, so an offset that misses the start
    // of a name shows up as a wrong or empty word. The cast matters because `std::isalnum` is
    // undefined for negative char values.
    std::size_t end = access.offset;
    while (end < tree.source().size() && (std::isalnum(static_cast<unsigned char>(tree.source()[end])) || tree.source()[end] == '_')) ++end;
    out.push_back(std::to_string(line) + ":" + std::to_string(column) + " " +
                  std::string(tree.source().substr(access.offset, end - access.offset)) + " " +
                  (access.is_write ? "W " : "R ") + report_path_text(access.outcome) + " " + access.type_text);
  }
  return out;
}

// Both files take the table from the second value of `...`, and the shared root "<ns>" shows that
// their paths meet. The locals `ns` and `n` get no entries of their own.
TEST(PathAccessesReport, NamespaceWrittenInOneFileReadInAnother) {
  const ScannedWorkspace ws({
      {"Config.lua", "local _, ns = ...\nns.cfg = { size = 1, name = \"a\" }\nfunction ns.reset() end\nCounter = 0\n"},
      {"Reader.lua", "local _, ns = ...\nlocal n = ns.cfg.size\nprint(ns.cfg.name, Counter)\nCounter = n\n"},
  });
  EXPECT_EQ(report_of(ws, "Config.lua"),
            (std::vector<std::string>{"1:3 cfg W <ns>.cfg {\u2026}", "1:11 size W <ns>.cfg.size number",
                                      "1:21 name W <ns>.cfg.name string", "2:12 reset W <ns>.reset fun()",
                                      "3:0 Counter W Counter number"}));
  // The IR's field reads and the token pass interleave; each name gives one entry.
  EXPECT_EQ(report_of(ws, "Reader.lua"),
            (std::vector<std::string>{"1:13 cfg R <ns>.cfg {\u2026}", "1:17 size R <ns>.cfg.size number",
                                      "2:0 print R print fun(...: any)", "2:9 cfg R <ns>.cfg {\u2026}",
                                      "2:13 name R <ns>.cfg.name string", "2:19 Counter R Counter number",
                                      "3:0 Counter W Counter number"}));
}

// Entries follow source order, so the reads of the receivers come before the write they lead to.
// `function Store.a.go()` acts like an assignment: it reads `Store` and `a` and writes `go`.
TEST(PathAccessesReport, WritesReadsAndReasons) {
  const ScannedWorkspace ws(std::vector<LuaSource>{
      {"Main.lua",
       "---@class Store\n---@field prices table<string, number>\nStore = {}\n"
       "Store.prices = { apple = \"x\", pear = 2 }\n"
       "Store.a = {}\nStore.a.b = {}\nStore.a.b.c = 1\n"
       "function Store.a.go() end\n"
       "local s = \"text\"\nlocal up = s.upper\n"
       "local t = {}\nlocal v = t.missing\n"
       "_ = 1\n"},
  });
  // A map-like declared field gives each constructor key its element type, whatever the
  // value; `a.b.c = 1` reads `a` and `b` and writes `c`; a string receiver is built in, an
  // unnamed local table file-local; the global "_" gives no entry.
  EXPECT_EQ(report_of(ws, "Main.lua"),
            (std::vector<std::string>{
                "2:0 Store W Store Store", "3:0 Store R Store Store", "3:6 prices W <Store>.prices table<string, number>",
                "3:17 apple W <Store>.prices.apple number", "3:30 pear W <Store>.prices.pear number",
                "4:0 Store R Store Store", "4:6 a W <Store>.a {\u2026}", "5:0 Store R Store Store",
                "5:6 a R <Store>.a {\u2026}", "5:8 b W <Store>.a.b {\u2026}", "6:0 Store R Store Store",
                "6:6 a R <Store>.a {\u2026}", "6:8 b R <Store>.a.b {\u2026}", "6:10 c W <Store>.a.b.c number",
                "7:9 Store R Store Store", "7:15 a R <Store>.a {\u2026}", "7:17 go W <Store>.a.go fun()",
                "9:13 upper R (built-in) ?", "11:12 missing R (file-local) ?"}));
}

// The deep file opens 3000 nested constructors and closes none. Its entries are not compared: the
// point is that analysis and report return, with the checks inside `report_of` still applying.
TEST(PathAccessesReport, BrokenAndDeepInputReportWhatParses) {
  std::string deep = "X = ";
  for (int i = 0; i < 3000; ++i) deep += "{ a = ";
  const ScannedWorkspace ws(std::vector<LuaSource>{
      {"Broken.lua", "Foo = (\nfunction Foo.bar(\nlocal t = { k = \n"},
      {"Deep.lua", deep + "\n"},
  });
  const std::vector<std::string> broken = report_of(ws, "Broken.lua");
  // Stops the test here when the report is empty, since `front()` on an empty vector is undefined.
  ASSERT_FALSE(broken.empty());
  // Only the first entry is pinned, so the test does not depend on what the parser recovers after
  // the unclosed parenthesis. The "?" shows that an access can have a path and still no known
  // type.
  EXPECT_EQ(broken.front(), "0:0 Foo W Foo ?");
  (void)report_of(ws, "Deep.lua");
}

// The three fields differ only in their declared type, and each constructor holds a number, so a
// reported `string` can only come from the declaration.
TEST(PathAccessesReport, ConstructorKeysTakeTheElementTypeOfMapLikeFields) {
  // A number key written out (`table<number, T>`) is map-like too; an array type is not, so
  // its constructor keys keep their own values' types.
  const ScannedWorkspace ws(std::vector<LuaSource>{
      {"Inv.lua",
       "---@class Inv\n---@field byName table<string, string>\n---@field byId table<number, string>\n"
       "---@field list string[]\nInv = {}\n"
       "Inv.byName = { a = 1 }\nInv.byId = { b = 2 }\nInv.list = { c = 3 }\n"},
  });
  // Keeps the writes below the three fields and drops the rest, such as the reads of `Inv` before
  // each dot. The prefix "by" covers both `byName` and `byId` with their keys.
  std::vector<std::string> keys;
  for (const std::string& line : report_of(ws, "Inv.lua"))
    if (line.find(" W <Inv>.by") != std::string::npos || line.find(" W <Inv>.list") != std::string::npos)
      keys.push_back(line);
  // `a = 1` and `b = 2` report the declared element type `string`, while `c = 3` under `string[]`
  // stays `number`.
  EXPECT_EQ(keys, (std::vector<std::string>{"5:4 byName W <Inv>.byName table<string, string>",
                                            "5:15 a W <Inv>.byName.a string",
                                            "6:4 byId W <Inv>.byId table<number, string>",
                                            "6:13 b W <Inv>.byId.b string", "7:4 list W <Inv>.list string[]",
                                            "7:13 c W <Inv>.list.c number"}));
}

}  // namespace
}  // namespace orvane::engine::analysis::cross_file

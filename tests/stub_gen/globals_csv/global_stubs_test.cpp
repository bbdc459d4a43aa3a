// CSV lines and tables, Lua string escapes, the name filter, and the three global
// stub texts with their precedence and count lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/globals_csv/csv_table.hpp"
#include "stub_gen/globals_csv/global_stubs.hpp"
#include "stub_gen/globals_csv/unlisted_names.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

using CsvFields = std::vector<std::string>;

TEST(CsvLine, QuotedFieldsTrailingCommasAndStrayText) {
  // A trailing comma adds no field, so X, gives one field, but a leading or doubled comma gives an
  // empty one, and an empty line gives a single empty field. A closing quote ends its field, so
  // text directly after it starts a new one: "ab"cd,ef gives three. A quote in the middle of an
  // unquoted field is an ordinary character, and an unclosed quote runs to the end of the line.
  const std::vector<std::pair<std::string, CsvFields>> cases = {
      {R"(X,"a,b")", {"X", "a,b"}},
      {R"(X,"say ""hi""")", {"X", "say \"hi\""}},
      {R"(X,"open)", {"X", "open"}},
      {"X,", {"X"}},
      {",X", {"", "X"}},
      {R"("ab"cd,ef)", {"ab", "cd", "ef"}},
      {"", {""}},
      {R"(a"b,c)", {"a\"b", "c"}},
      {R"("x",)", {"x"}},
      {"a,,b", {"a", "", "b"}},
  };
  for (const auto& [line, fields] : cases) EXPECT_EQ(parse_csv_line(line), fields) << line;
}

TEST(CsvTable, LineEndingsEmptyLinesShortRowsAndMissingColumns) {
  // The columns are asked for in the opposite order to the header, and the rows follow the
  // request. Row 2 has no third field and gets an empty text. The last line has no line feed, so
  // its carriage return is not part of a line ending and stays in the value.
  platform::Result<CsvRows> rows =
      read_csv_columns("ID,Name,Text\r\n1,A,one\r\n\n2,B\n3,C,\"x\r", "T", {"Text", "Name"});
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows.value(), (CsvRows{{"one", "A"}, {"", "B"}, {"x\r", "C"}}));
  // A wholly empty text is a success without rows, not a missing column. Callers can therefore
  // pass an empty table.
  EXPECT_TRUE(read_csv_columns("", "T", {"Name"}).value().empty());
  EXPECT_TRUE(read_csv_columns("Name\n", "T", {"Name"}).value().empty());

  // Header names are compared byte for byte: a byte order mark or a leading space stays part of
  // the name and makes it differ from Name. The message quotes the names with quotes, backslashes
  // and tabs escaped.
  const std::vector<std::pair<std::string, std::string>> missing = {
      {"ID,Tag", R"(T CSV missing 'Name' column (got: ["ID", "Tag"]))"},
      {"\xEF\xBB\xBFName,Text", "T CSV missing 'Name' column (got: [\"\xEF\xBB\xBFName\", \"Text\"])"},
      {"\"a\"\"b\",c\\d,\"e\tf\"", R"(T CSV missing 'Name' column (got: ["a\"b", "c\\d", "e\tf"]))"},
      {" Name", R"(T CSV missing 'Name' column (got: [" Name"]))"},
  };
  for (const auto& [header, message] : missing) {
    platform::Result<CsvRows> failed = read_csv_columns(header + "\nx\n", "T", {"Name"});
    ASSERT_FALSE(failed.ok()) << header;
    EXPECT_EQ(failed.failure().message, message);
  }
}

TEST(LuaStringEscape, ControlsQuotesAndBackslashes) {
  // Escapes that are already written, such as \n or \", pass through unchanged, while a backslash
  // that starts none of them is doubled. Three backslashes become four: the first two are a
  // finished pair, and the third stands alone and is doubled.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\tb\nc\rd", R"(a\tb\nc\rd)"},
      {"say \"hi\"", R"(say \"hi\")"},
      {R"(kept \n \" \\ \r \t)", R"(kept \n \" \\ \r \t)"},
      {R"(lone \x)", R"(lone \\x)"},
      {"end \\", R"(end \\)"},
      {R"(\\\)", R"(\\\\)"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(escape_lua_string(text), escaped) << text;
}

TEST(UnlistedGlobalName, InNeitherSet) {
  EXPECT_TRUE(is_unlisted_global_name({}, {}, "A"));
  EXPECT_FALSE(is_unlisted_global_name({"A"}, {}, "A"));
  EXPECT_FALSE(is_unlisted_global_name({}, {"A"}, "A"));
  EXPECT_TRUE(is_unlisted_global_name({"B"}, {"C"}, "A"));
  // The comparison is case-sensitive, so "a" does not cover "A".
  EXPECT_TRUE(is_unlisted_global_name({"a"}, {}, "A"));
}

// The captured log travels with the result, so a test can check the count lines and the texts of
// the same run.
struct GlobalStubsRun {
  platform::Result<GlobalStubTexts> texts;
  std::string log;
};

GlobalStubsRun run_global_stubs(const test::TempDir& dir, const NameSet& candidates, const NumericConstants& numbers,
                                GlobalCsvData csv) {
  testing::internal::CaptureStderr();
  // Names already declared are read from the folders under dir, so a test writes its files there
  // before calling this.
  platform::Result<GlobalStubTexts> texts =
      generate_global_stubs(candidates, numbers, dir.path() / "combined",
                            {dir.path() / "Annotations", dir.path() / "overrides"}, csv);
  return {std::move(texts), testing::internal::GetCapturedStderr()};
}

const std::string HEADER_STRINGS = "---@meta _\n-- WoW global string constants (auto-generated from wago.tools build 1.2.3)\n\n";
const std::string HEADER_VARIABLES =
    "---@meta _\n-- WoW global variables (auto-generated from BlizzardInterfaceResources)\n\n";
const std::string HEADER_COLORS = "---@meta _\n-- WoW global color constants (auto-generated from wago.tools GlobalColor DB2)\n\n";

TEST(GlobalStubs, ThreeFilesWithTheirPrecedenceAndCounts) {
  test::TempDir dir;
  // Each of the three names blocks an entry in a different output: a string, a colour and a plain
  // variable.
  dir.write("combined/Declared.lua", "DECLARED_STRING = 1\nDECLARED_COLOR = 2\nfunction DeclaredVar() end\n");
  dir.write("Annotations/Core/Taken.annotated.lua", "---@class TAKEN_CODE\n");
  // The generated files of an earlier run declare nothing.
  dir.write("overrides/GlobalStrings.lua", "ACCEPT = \"old\"\n");
  // Among the strings, 1ST, A-B, the empty name and the name with a leading space are not Lua
  // identifiers and are dropped. Among the colours, 0xff, a value with a leading space, an empty
  // value and anything above 2147483647 are dropped, while +255 is accepted.
  const GlobalCsvData csv{
      "1.2.3",
      "ID,BaseTag,TagText_lang,Flags\r\n"
      "1,ACCEPT,Accept,0\r\n"
      "2,QUOTE,\"Say \"\"hi\"\"\",0\n"
      "\n"
      "3,1ST,digit,0\n"
      "4,A-B,hyphen,0\n"
      "5,,empty,0\n"
      "6,_a1,\"tab\tcr\rlone\\x\",0\n"
      "7,DUP,first,0\n"
      "8,DUP,second,0\n"
      "9,DECLARED_STRING,hidden,0\n"
      "10, SPACED,x,0\n"
      "11,MULTI,\"a\rb\",0\n"
      "12,BOTH,colour name,0\n"
      "13,LATE_CODE,code name,0\n",
      "ID,LuaConstantName,Color\n"
      "1,WHITE,-1\n"
      "2,RED,16711680\n"
      "3,BLUE,+255\n"
      "4,HEX,0xff\n"
      "5,BLANK, 5\n"
      "6,EMPTY,\n"
      "7,BIG,2147483648\n"
      "8,SMALL,-2147483648\n"
      "9,BOTH,1\n"
      "10,DECLARED_COLOR,65280\n"
      "11,TAKEN,0\n"
      "12,LATE,4278190335\n"
      "13,LATE,16776960\n"
      "14,AAA,-16777216\n"
      "15,LATE,1\n"};
  // Strings and colours take precedence over plain variables, so ACCEPT and RED are not repeated
  // there. BOTH is a string as well as a colour and is written once, as a string; BOTH_CODE still
  // counts as a colour's code name and is left out of the variables.
  const NameSet candidates = {"PlainVar", "NumVar", "NegVar", "ACCEPT", "RED", "RED_CODE", "HEX_CODE",
                              "DeclaredVar", "weird-name", "BOTH", "BOTH_CODE"};
  // A known number becomes the value in the stub, and other variables are written as nil with type
  // any. ACCEPT has a number too, but the string table claims the name first.
  const NumericConstants numbers = {{"NumVar", 3}, {"NegVar", -7}, {"ACCEPT", 9}};
  GlobalStubsRun run = run_global_stubs(dir, candidates, numbers, csv);
  ASSERT_TRUE(run.texts.ok()) << run.texts.failure().message;
  const GlobalStubTexts& texts = run.texts.value();
  // For a repeated name the last row wins, so DUP is "second". The order is by byte value, which
  // puts _a1 after the upper-case names. A bare carriage return inside a value ends up as \n, as
  // in MULTI.
  EXPECT_EQ(texts.global_strings, HEADER_STRINGS +
                                      "ACCEPT = \"Accept\"\n"
                                      "BOTH = \"colour name\"\n"
                                      "DUP = \"second\"\n"
                                      "LATE_CODE = \"code name\"\n"
                                      "MULTI = \"a\\nb\"\n"
                                      "QUOTE = \"Say \\\"hi\\\"\"\n"
                                      "_a1 = \"tab\\tcr\\nlone\\\\x\"\n");
  // HEX_CODE is no colour's code name, so it stays a plain global.
  EXPECT_EQ(texts.global_variables, HEADER_VARIABLES +
                                        "---@type any\nHEX_CODE = nil\n"
                                        "NegVar = -7\n"
                                        "NumVar = 3\n"
                                        "---@type any\nPlainVar = nil\n"
                                        "---@type any\nweird-name = nil\n");
  // The code is |cff followed by the low 24 bits as six hex digits: 16711680 is 0xFF0000 and gives
  // ff0000, and -1 has all bits set and gives ffffff. The colour and its code are filtered
  // separately, so DECLARED_COLOR keeps only its code, and TAKEN and LATE keep only the colour. Of
  // the three LATE rows the first is out of range, and the other two are both written.
  EXPECT_EQ(texts.global_colors, HEADER_COLORS +
                                     "---@type colorRGBA\nAAA = nil\n---@type string\nAAA_CODE = \"|cff000000\"\n"
                                     "---@type colorRGBA\nBLUE = nil\n---@type string\nBLUE_CODE = \"|cff0000ff\"\n"
                                     "---@type string\nDECLARED_COLOR_CODE = \"|cff00ff00\"\n"
                                     "---@type colorRGBA\nLATE = nil\n"
                                     "---@type colorRGBA\nLATE = nil\n"
                                     "---@type colorRGBA\nRED = nil\n---@type string\nRED_CODE = \"|cffff0000\"\n"
                                     "---@type colorRGBA\nSMALL = nil\n---@type string\nSMALL_CODE = \"|cff000000\"\n"
                                     "---@type colorRGBA\nTAKEN = nil\n"
                                     "---@type colorRGBA\nWHITE = nil\n---@type string\nWHITE_CODE = \"|cffffffff\"\n");
  const std::string target = "[INFO  orvane_stub_gen::stub_gen::globals_csv] ";
  // The total of 10 counts the rows with a usable value, LATE twice. BOTH is left out because it
  // is a string, which leaves 9; DECLARED_COLOR still counts through its code. DUP counts once
  // among the 7 strings.
  const std::string expected_log = target + "  GlobalColors: 9 emitted (10 total in DB2)\n" + target +
                                   "  GlobalStrings: 7 constants\n" + target + "  GlobalVariables: 5 globals\n";
  // The three lines must follow each other in this order, but other log lines may stand before or
  // after them.
  EXPECT_NE(run.log.find(expected_log), std::string::npos) << run.log;
}

TEST(GlobalStubs, EmptyTablesGiveTheHeadersAndFilterNothing) {
  test::TempDir dir;
  // With both tables empty, no string or colour claims a name, so X goes through as a plain
  // variable.
  GlobalStubsRun run = run_global_stubs(dir, {"X"}, {}, {"7", "", ""});
  ASSERT_TRUE(run.texts.ok());
  EXPECT_EQ(run.texts.value().global_strings,
            "---@meta _\n-- WoW global string constants (auto-generated from wago.tools build 7)\n\n");
  EXPECT_EQ(run.texts.value().global_variables, HEADER_VARIABLES + "---@type any\nX = nil\n");
  EXPECT_EQ(run.texts.value().global_colors, HEADER_COLORS);
}

TEST(GlobalStubs, AMissingColumnStopsWithTheStringsCheckedFirst) {
  test::TempDir dir;
  // In the second case both tables lack a column, and the strings error is the one reported. In
  // the third the strings text is empty, which is allowed, so the check goes on to the colours.
  const std::vector<std::pair<GlobalCsvData, std::string>> cases = {
      {{"1", "ID,Tag\n1,A\n", "ID,Name\n"}, R"(GlobalStrings CSV missing 'BaseTag' column (got: ["ID", "Tag"]))"},
      {{"1", "BaseTag\n", "ID\n"}, R"(GlobalStrings CSV missing 'TagText_lang' column (got: ["BaseTag"]))"},
      {{"1", "", "ID,Color\n"}, R"(GlobalColor CSV missing 'LuaConstantName' column (got: ["ID", "Color"]))"},
      {{"1", "BaseTag,TagText_lang\n", "LuaConstantName\n"},
       R"(GlobalColor CSV missing 'Color' column (got: ["LuaConstantName"]))"},
  };
  for (const auto& [csv, message] : cases) {
    GlobalStubsRun run = run_global_stubs(dir, {}, {}, csv);
    ASSERT_FALSE(run.texts.ok()) << message;
    EXPECT_EQ(run.texts.failure().message, message);
    // A failed run stops before the strings count line is logged.
    EXPECT_EQ(run.log.find("GlobalStrings:"), std::string::npos);
  }
}

}  // namespace
}  // namespace orvane::stub_gen

// The documentation constants and enumerations, the UI code's globals and functions, the
// LuaEnum categories, whole-match collection and upper snake case.
#include <gtest/gtest.h>

#include <string>

#include "stub_gen/classic/doc_constants.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Checks the text scanners that feed the classic stubs with constants, enumerations and global
// names. Temporary files hold valid records next to near misses, so each rule shows both what is
// kept and what is dropped. Files are walked in sorted order and a later one replaces an earlier
// one, so the file names in these tests matter. Two smaller helpers, whole-match collection and
// the conversion to upper snake case, are checked at the end.
const fs::path kEnumDocsFolder = "Interface/AddOns/Blizzard_APIDocumentationGenerated";

// Joins kind and value so that one comparison covers both, and gives a visible marker for a
// missing name instead of throwing as at() would.
std::string scanned_kind_and_value(const ScannedConstants& constants, const std::string& name) {
  auto found = constants.find(name);
  return found == constants.end() ? "<none>" : found->second.kind + " " + found->second.value;
}

TEST(DocEnumerations, ConstantsAndEnumerationsLaterFileWins) {
  test::TempDir dir;
  // The near misses differ from MAX_X in one point each: an unaccepted type, a mixed-case name, or
  // Type before Name. Extra commas after a value are cut, so "5,," gives 5. Huge does not fit in
  // 64 bits and is skipped alone, leaving One and Minus in place.
  dir.write(kEnumDocsFolder / "a.lua",
            "Tables =\n{\n"
            "\t{ Name = \"MAX_X\", Type = \"number\", Value = 10 },\n"
            "\t{ Name = \"CSTR_X\", Type = \"cstring\", Value = 1 },\n"
            "\t{ Name = \"MaxX\", Type = \"number\", Value = 2 },\n"
            "\t{ Type = \"number\", Name = \"ORDER_X\", Value = 3 },\n"
            "\t{ Name = \"COMMA_X\", Type = \"number\", Value = 5,, },\n"
            "\t{ Name = \"STR_X\", Type = \"string\", Value = \"hi\" },\n"
            "\t{\n\t\tName = \"Kind\",\n\t\tType = \"Enumeration\",\n\t\tFields =\n\t\t{\n"
            "\t\t\t{ Name = \"One\", Type = \"Kind\", EnumValue = 1 },\n"
            "\t\t\t{ Name = \"Huge\", Type = \"Kind\", EnumValue = 99999999999999999999 },\n"
            "\t\t\t{ Name = \"Minus\", Type = \"Kind\", EnumValue = -2 },\n"
            "\t\t},\n\t},\n"
            "\t{\n\t\tName = \"Shared\",\n\t\tType = \"Enumeration\",\n\t\tFields =\n\t\t{\n"
            "\t\t\t{ Name = \"FromA\", EnumValue = 1 },\n\t\t},\n\t},\n"
            "}\n");
  // Shared is replaced as a whole, not merged, so FromA is gone and only FromB remains. The
  // records are found without the surrounding Tables block.
  dir.write(kEnumDocsFolder / "b.lua",
            "\t{\n\t\tName = \"Shared\",\n\t\tType = \"Enumeration\",\n\t\tFields =\n\t\t{\n"
            "\t\t\t{ Name = \"FromB\", EnumValue = 2 },\n\t\t},\n\t},\n"
            "\t{ Name = \"MAX_X\", Type = \"number\", Value = 11 },\n");
  // The extension is compared with case, so this file is not read.
  dir.write(kEnumDocsFolder / "c.LUA", "\t{ Name = \"UPPER_EXT\", Type = \"number\", Value = 1 },\n");
  DocEnumerations scanned = parse_doc_enumerations(dir.path());
  EXPECT_EQ(scanned_kind_and_value(scanned.constants, "MAX_X"), "number 11");
  EXPECT_EQ(scanned_kind_and_value(scanned.constants, "COMMA_X"), "number 5");
  EXPECT_EQ(scanned_kind_and_value(scanned.constants, "STR_X"), "string \"hi\"");
  for (const char* dropped : {"CSTR_X", "MaxX", "ORDER_X", "UPPER_EXT"}) {
    EXPECT_EQ(scanned_kind_and_value(scanned.constants, dropped), "<none>") << dropped;
  }
  EXPECT_EQ(scanned.enums.at("Kind"), (std::vector<std::pair<std::string, std::int64_t>>{{"One", 1}, {"Minus", -2}}));
  EXPECT_EQ(scanned.enums.at("Shared"), (std::vector<std::pair<std::string, std::int64_t>>{{"FromB", 2}}));

  // A missing checkout gives an empty result, not an exception.
  EXPECT_TRUE(parse_doc_enumerations(dir.path() / "missing").enums.empty());
}

// Only definitions at the very start of a line count, which keeps out indented and local ones. The
// kind is guessed from the value text, and nil or a function gives no constant at all.
TEST(FrameXmlGlobals, EveryLineClassAndFunctionNames) {
  test::TempDir dir;
  // A final semicolon is cut, but the one inside "a; b" stays. A trailing comment is kept, so "5
  // -- five" does not read as a number and its kind is any; 0xZZ ends up the same way. X and ab
  // are too short to be taken, while abc is long enough.
  dir.write("Interface/FrameXML/A.lua",
            "EXAMPLE_LIMIT = 0x1F;\n"
            "EXAMPLE_TABLE = { 1, 2 }\n"
            "EXAMPLE_TEXT = \"a; b\";\n"
            "EXAMPLE_ENUM = Enum.Example.Value\n"
            "EXAMPLE_NIL = nil\n"
            "EXAMPLE_FUNC = function() end\n"
            "EXAMPLE_OTHER = OTHER_NAME\n"
            "EXAMPLE_WORD = abc\n"
            "EXAMPLE_FLOAT = -1.5e3\n"
            "EXAMPLE_INF = INF\n"
            "EXAMPLE_BOOL = false\n"
            "EXAMPLE_COMMENTED = 5 -- five\n"
            "EXAMPLE_NEGHEX = -0x10\n"
            "EXAMPLE_BADHEX = 0xZZ\n"
            "  INDENTED = 1\n"
            "local LOCAL_ONE = 1\n"
            "X = 1\n"
            "function ab() end\n"
            "function abc() end\n"
            "function T.member() end\n"
            "local function localOne() end\n"
            "function   Spaced_Name (x) end\n");
  dir.write("Interface/B.lua", "EXAMPLE_LIMIT = 2\r\n");
  // The byte 0xFF is not valid UTF-8, and it rules out the whole file, including the plain lines
  // after it.
  dir.write("Interface/C.lua", "\xff\nBAD_UTF8 = 1\nfunction BadUtf8() end\n");
  FrameXmlGlobals scanned = scan_framexml_global_functions(dir.path());
  const std::pair<const char*, const char*> expected[] = {
      {"EXAMPLE_LIMIT", "number 0x1F"},  // FrameXML/A.lua is walked after B.lua, so it wins
      {"EXAMPLE_TABLE", "table { 1, 2 }"},
      {"EXAMPLE_TEXT", "string \"a; b\""},
      {"EXAMPLE_ENUM", "number Enum.Example.Value"},
      {"EXAMPLE_NIL", "<none>"},
      {"EXAMPLE_FUNC", "<none>"},
      {"EXAMPLE_OTHER", "any OTHER_NAME"},
      {"EXAMPLE_WORD", "any abc"},
      {"EXAMPLE_FLOAT", "number -1.5e3"},
      {"EXAMPLE_INF", "number INF"},
      {"EXAMPLE_BOOL", "boolean false"},
      {"EXAMPLE_COMMENTED", "any 5 -- five"},
      {"EXAMPLE_NEGHEX", "number -0x10"},
      {"EXAMPLE_BADHEX", "any 0xZZ"},
      {"INDENTED", "<none>"},
      {"LOCAL_ONE", "<none>"},
      {"X", "<none>"},
      {"BAD_UTF8", "<none>"},
  };
  for (const auto& [name, kind] : expected) EXPECT_EQ(scanned_kind_and_value(scanned.constants, name), kind) << name;
  // Comparing the full set also proves that the member function, the local one and the two-letter
  // one were left out. Extra blanks around a name are allowed.
  EXPECT_EQ(scanned.functions, (NameSet{"Spaced_Name", "abc"}));
}

// The last member has no comma after it and must still be read. Members keep their values as pairs
// in a list.
TEST(LuaEnumCategories, TabIndentedTablesWithTheirLogLine) {
  testing::internal::CaptureStderr();
  EnumTables enums = parse_lua_enum_categories("Enum = {\n\tItemQuality = {\n\t\tPoor = 0,\n\t\tCommon = 1\n\t},\n}\n");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(enums.at("ItemQuality"), (std::vector<std::pair<std::string, std::int64_t>>{{"Poor", 0}, {"Common", 1}}));
  EXPECT_NE(log.find("  LuaEnum.lua: 1 Enum.* categories"), std::string::npos) << log;
}

// The result is a set, so the repeated LE_ONE appears once. An unreadable file simply gives no
// names.
TEST(CollectPatternMatches, WholeMatchesOfAReadableFile) {
  test::TempDir dir;
  fs::path file = dir.write("a.lua", "LE_ONE LE_TWO x LE_ONE");
  platform::Regex pattern(R"re(LE_\w+)re");
  EXPECT_EQ(collect_pattern_matches(pattern, file), (NameSet{"LE_ONE", "LE_TWO"}));
  EXPECT_TRUE(collect_pattern_matches(pattern, dir.path() / "missing.lua").empty());
}

// In a run of capitals the break goes before the last one, so UIParent becomes UI_PARENT. A digit
// stays with the word before it, giving ITEM2_SLOT. The accented small letter is left as it is,
// but a break is still put before the accented capital.
TEST(UpperSnakeCase, Examples) {
  const std::pair<const char*, const char*> cases[] = {
      {"ItemQuality", "ITEM_QUALITY"}, {"UIParentFrame", "UI_PARENT_FRAME"}, {"Item2Slot", "ITEM2_SLOT"},
      {"already_snake", "ALREADY_SNAKE"}, {"", ""}, {"\u00E9t\u00C9", "\u00E9T_\u00C9"},
  };
  for (const auto& [name, snake] : cases) EXPECT_EQ(to_upper_snake_case(name), snake) << name;
}

}  // namespace
}  // namespace orvane::stub_gen

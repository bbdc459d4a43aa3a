// The sub-table reader, the LuaEnum.lua constants and the Constants.lua and BlizzardEnums.lua writers.
#include <gtest/gtest.h>

#include <string>

#include "stub_gen/blizzard/constants_enums.hpp"

namespace orvane::stub_gen {
namespace {

// ItemQuality lies in the Enum block and must not turn up among the constants. LAST_SHADE has no
// comma behind it and is not read, and EmptyOne has no fields, so it gets no table.
const char* const kLuaEnum =
    "Enum =\n{\n\tItemQuality = {\n\t\tPoor = 0,\n\t},\n}\n"
    "Constants = {\n"
    "\tExampleColors = {\n"
    "\t\tMAX_SHADES = 12,\n"
    "\t\tDEFAULT_NAME = \"plain\",\n"
    "\t\tENABLED = true,\n"
    "\t\tLAST_SHADE = 11\n"
    "\t},\n"
    "\tEmptyOne = {\n"
    "\t},\n"
    "}\n";

TEST(LuaEnumConstants, WorkedExample) {
  testing::internal::CaptureStderr();
  // Both steps log to stderr, so the capture spans the reader and the writer.
  ConstantTables constants = parse_lua_enum_constants(kLuaEnum);
  std::string text = write_constants_stub(constants);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text,
            "---@meta _\n"
            "\n"
            "---@class Constants\n"
            "---@field ExampleColors Constants.ExampleColors\n"
            "Constants = {}\n"
            "\n"
            "---@class Constants.ExampleColors\n"
            "---@field MAX_SHADES number\n"
            "---@field DEFAULT_NAME string\n"
            "---@field ENABLED boolean\n"
            "\n");
  EXPECT_NE(log.find("  Constants: 1 sub-tables"), std::string::npos) << log;
  // Three fields, not four, because LAST_SHADE was not read.
  EXPECT_NE(log.find("  Constants stubs: 1 sub-tables, 3 total fields"), std::string::npos) << log;
  // Without any table the class and the empty Constants table are still written.
  EXPECT_EQ(write_constants_stub({}), "---@meta _\n\n---@class Constants\nConstants = {}\n\n");
}

TEST(LuaEnumConstants, MissingOrUnclosedBlockWarns) {
  struct Case {
    const char* text;
    const char* warning;
  };
  // The block header needs a line break before it, so a text that starts with "Constants" has no
  // block. The closing brace must also begin a line, which is why "Constants = {}" counts as
  // unclosed.
  for (const Case& c : {Case{"Constants = {\n\tA = {\n\t\tX = 1,\n\t},\n}\n", "No Constants block found in LuaEnum.lua"},
                        Case{"\nConstants = {\n\tA = {\n\t\tX = 1,\n", "Could not find closing brace for Constants block"},
                        Case{"\nConstants = {}", "Could not find closing brace for Constants block"}}) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(parse_lua_enum_constants(c.text).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.warning), std::string::npos) << c.text;
  }
}

TEST(LuaEnumConstants, FieldTypesCommaRuleAndReplacement) {
  // A second sub-table of the same name replaces the first, so OLD is gone and not merged. A value
  // that is neither a string nor a boolean is typed number, even the name OTHER_CONSTANT. "C"
  // loses its only field to the comma rule and vanishes, and "Spaces" is passed over because it is
  // indented with blanks instead of a tab.
  ConstantTables constants = parse_lua_enum_constants(
      "\nConstants = {\n"
      "\tA = {\n\t\tOLD = 1,\n\t},\n"
      "\tB = {\n\t\tS = \"a, b\",\n\t\tREF = OTHER_CONSTANT,\n\t\tNEG = -2,\n\t\tF = false,\n\t\tLAST = 3\n\t},\n"
      "\tA = {\n\t\tNEW = 2,\n\t},\n"
      "\tC = {\n\t\tONLY = 1\n\t},\n"
      "  Spaces = {\n\t\tX = 1,\n\t},\n"
      "}\n");
  EXPECT_EQ(constants, (ConstantTables{{"A", {{"NEW", "number"}}},
                                       {"B", {{"S", "string"}, {"REF", "number"}, {"NEG", "number"}, {"F", "boolean"}}}}));
}

TEST(LuaSubTables, IntegerRuleDropsWhatIsNoSigned64BitValue) {
  // The first group is the member name, the second the text handed to lua_integer_value. A member
  // for which that returns nothing is dropped, and the rest of its table stays.
  platform::Regex member(R"re((\w+)\s*=\s*(-?\d+))re");
  auto tables = parse_lua_sub_tables<std::int64_t>(
      "\tE = {\n\t\tA = -5,\n\t\tBig = 9223372036854775808,\n\t\tMax = 9223372036854775807,\n"
      "\t\tNested = { Inner = 1 },\n\t}\n\tEmpty = {}\n\tOpen = {\n\t\tX = 1,\n",
      member, lua_integer_value);
  // "Empty" has no members and "Open" never closes, so only "E" remains.
  ASSERT_EQ(tables.size(), 1u);
  // Big is INT64_MAX + 1 and falls out. The member pattern is searched through the whole body, so
  // Inner is picked up from the nested table, while Nested itself has no number as its value.
  EXPECT_EQ(tables.at("E"), (std::vector<std::pair<std::string, std::int64_t>>{
                                {"A", -5}, {"Max", INT64_MAX}, {"Inner", 1}}));
  // The whole text must be an integer, so neither an exponent nor a lone sign will do.
  EXPECT_FALSE(lua_integer_value("1e3"));
  EXPECT_FALSE(lua_integer_value("-"));
  EXPECT_EQ(lua_integer_value("+7"), 7);
  // The lowest value has a magnitude one above INT64_MAX, so it can't be read as a positive number
  // and negated.
  EXPECT_EQ(lua_integer_value("-9223372036854775808"), INT64_MIN);
}

TEST(BlizzardEnumsStub, WorkedExampleExclusionsAndByteOrder) {
  EnumTables enums{{"ExampleKind", {{"First", 0}, {"Second", 1}, {"Negative", -1}}}};
  testing::internal::CaptureStderr();
  std::string text = write_blizzard_enums_stub(enums, {});
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text,
            "---@meta _\n"
            "Enum = {}\n"
            "\n"
            "---@enum Enum.ExampleKind\n"
            "Enum.ExampleKind = {First = 0, Second = 1, Negative = -1}\n"
            "\n"
            "-- Bare name aliases for enum types\n"
            "---@alias ExampleKind Enum.ExampleKind\n"
            "\n");
  EXPECT_NE(log.find("  BlizzardEnums: 1 enum types generated"), std::string::npos) << log;

  // "Enum.Gone" removes the enum together with its alias, "BareKnown" only the alias, and "Enum"
  // does not stop the "Enum = {}" line. Byte order puts "b" behind "BareKnown", and an enum
  // without members is still written, as {}.
  EnumTables more{{"b", {}}, {"A", {{"X", 1}}}, {"Gone", {{"Y", 2}}}, {"BareKnown", {{"Z", 3}}}};
  EXPECT_EQ(write_blizzard_enums_stub(more, {"Enum.Gone", "BareKnown", "Enum"}),
            "---@meta _\nEnum = {}\n\n"
            "---@enum Enum.A\nEnum.A = {X = 1}\n\n"
            "---@enum Enum.BareKnown\nEnum.BareKnown = {Z = 3}\n\n"
            "---@enum Enum.b\nEnum.b = {}\n\n"
            "-- Bare name aliases for enum types\n"
            "---@alias A Enum.A\n"
            "---@alias b Enum.b\n"
            "\n");
}

}  // namespace
}  // namespace orvane::stub_gen

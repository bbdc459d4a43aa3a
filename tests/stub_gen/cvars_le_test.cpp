// The CVar alias text from live CVars.lua and the LE_ constants of LuaEnum.lua.
#include <gtest/gtest.h>

#include <string>

#include "stub_gen/resource_server.hpp"
#include "stub_gen/sources/cvars_le.hpp"

namespace orvane::stub_gen {
namespace {

// Turns Lua text into two outputs: an alias that lists the CVar names found in brackets, and a map
// of LE_ constants built from the enumeration tables. The alias text comes from a local test
// server, so the retry path runs without the real network, while the LE_ cases pass their text
// directly. Duplicates and malformed names are dropped without an error in both.
TEST(CVarAlias, EachBracketedNameOnceInByteOrder) {
  test_resources::ResourceServer resources;
  // A name counts only in double quotes, without blanks inside, and followed by an equals sign,
  // whether or not a blank comes before it. Capitals sort first, so Sound_Volume stands before
  // autoLootDefault.
  resources.serve("live", "CVars.lua",
                  "local CVars = {\n"
                  "\t[\"autoLootDefault\"] = {\n\t\t\"0\",\n\t},\n"
                  "\t[\"Sound_Volume\"]= { \"1\" },\n"
                  "\t[\"autoLootDefault\"] = { \"again\" },\n"
                  "\t[\"with space\"] = {},\n"
                  "\t[\"noEquals\"],\n"
                  "\t['single'] = {},\n"
                  "}\n");
  testing::internal::CaptureStderr();
  const std::string text = fetch_cvars(resources.sources, resources.commits, resources.settings);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text,
            "---@meta _\n"
            "---@alias CVar string\n"
            "---|\"Sound_Volume\"\n"
            "---|\"autoLootDefault\"\n");
  EXPECT_NE(log.find("[INFO  orvane_stub_gen::stub_gen::sources]   CVars: 2 CVar names generated\n"),
            std::string::npos)
      << log;
  // Text without names still gives the two header lines, unlike a failed download, which gives no
  // text at all.
  EXPECT_EQ(cvar_alias_stub_text("return {}\n"), "---@meta _\n---@alias CVar string\n");
}

TEST(CVarAlias, AFailedDownloadGivesTheEmptyTextAfterFourTries) {
  test_resources::ResourceServer resources;
  resources.serve("live", "CVars.lua", "down", 500);
  testing::internal::CaptureStderr();
  const std::string text = fetch_cvars(resources.sources, resources.commits, resources.settings);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "");
  // Four tries have three waits between them; nothing is waited for after the last one.
  EXPECT_EQ(resources.waits.size(), 3u);
  const std::string url = resources.server.url(resources.target("live", "CVars.lua"));
  EXPECT_NE(log.find("[ERROR orvane_stub_gen::stub_gen::sources] FAILED to fetch CVars.lua: " + url),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("(tried 4 times) — CVar alias will be empty\n"), std::string::npos) << log;
}

// A name is LE_, the table and the member, both in upper snake case. A nested table adds its
// members to the outer one without its own name, so DeepValue becomes LE_ITEM_QUALITY_DEEP_VALUE.
// The literal 7 beats the 0 of Poor. Huge does not fit in 64 bits and is dropped, while Max is the
// largest value that does.
TEST(LeConstants, TabIndentedTablesGiveUpperSnakeNamesAndLiteralLinesWin) {
  const LeConstants values = harvest_le_constants(
      "Enum = {\n"
      "\tItemQuality = {\n\t\tPoor = 0,\n\t\tCommon = 1,\n\t\tNested = {\n\t\t\tDeepValue = 3,\n\t\t},\n\t},\n"
      "\tSigned = { Minus = -1, Huge = 99999999999999999999, Max = 9223372036854775807 },\n"
      "\tEmpty = {},\n"
      "}\n"
      // A table opened at the start of a line is not read.
      "NoTab = {\n  ShouldNot = 5,\n}\n"
      "LE_ITEM_QUALITY_POOR = 7\n"
      "  LE_INDENTED = 8\n"
      "LE_lower = 9\n");
  const LeConstants expected = {{"LE_ITEM_QUALITY_POOR", 7},
                                {"LE_ITEM_QUALITY_COMMON", 1},
                                {"LE_ITEM_QUALITY_DEEP_VALUE", 3},
                                {"LE_SIGNED_MINUS", -1},
                                {"LE_SIGNED_MAX", 9223372036854775807}};
  EXPECT_EQ(values, expected);
}

// A table is read only when its braces balance. Otherwise the search goes on just behind its
// opening brace, so cut text must neither loop nor read past the end. Literal LE_ lines need no
// table and accept an equals sign without blanks.
TEST(LeConstants, UnbalancedAndCutTextsResumeAfterTheOpeningBrace) {
  struct Case {
    const char* name;
    const char* text;
    LeConstants expected;
  };
  const Case cases[] = {
      {"nothing", "", {}},
      {"ends at the brace", "\tCut = {", {}},
      {"ends at the brace after a blank", "\tCut = {\n", {}},
      // The unclosed table gives nothing; the search goes on inside it and finds the inner one.
      {"unclosed outer", "\tOuter = {\n\tInner = { A = 1 }\n\tB = 2,\n", {{"LE_INNER_A", 1}}},
      {"empty then full", "\tNone = {}\tSome = { One = 1 }", {{"LE_SOME_ONE", 1}}},
      {"braces only", "\tX = {{{{}}", {}},
      {"literal only", "LE_A = -3\nLE_B=4", {{"LE_A", -3}, {"LE_B", 4}}},
  };
  // The case name is printed on failure, since the texts themselves are mostly braces and hard to
  // tell apart.
  for (const Case& c : cases) EXPECT_EQ(harvest_le_constants(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace orvane::stub_gen

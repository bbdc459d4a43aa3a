// The data rows' own computations: the minimum checks, the numeric constants, the
// class-name harvests, the wiki title list and supplement, the LuaEnum.lua values,
// the enum merge, the existing-name dedup and the overload bookkeeping.
#include "stub_gen/orchestrate/row_computations.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "stub_gen/stub_checks.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Feeds small hand-made inputs to the functions behind the data rows and compares whole results,
// so order and repeated entries count as much as content. The tests share no state, and those that
// need Lua files write them into a temporary folder of their own. Between them they pin which
// source wins when two give the same name, and what happens to malformed, missing or empty input.
// The dedup test chains harvest, merge and filter, while the first overload test passes one set of
// handled names from call to call.
TEST(RowMinimums, ACountEqualToItsMinimumPassesAndOneBelowIsRecorded) {
  struct Case {
    const char* label;
    std::size_t minimum;
  };
  const Case cases[] = {{"Blizzard API functions", 500}, {"Tooltip data accessors", 50},
                        {"wiki function names", 1000},   {"Enum.* stubs", 500},
                        {"Constants sub-tables", 20},    {"RegisterEvent names from wow-ui-source", 50},
                        {"FrameXML templates", 2000}};
  for (const Case& c : cases) {
    std::vector<std::string> failures;
    // The three calls straddle the limit. For a minimum of 500, the count 499 adds "Blizzard API
    // functions: 499 (expected ≥500)", while 500 and 501 add nothing.
    record_if_below_minimum(failures, c.label, c.minimum - 1, c.minimum);
    record_if_below_minimum(failures, c.label, c.minimum, c.minimum);
    record_if_below_minimum(failures, c.label, c.minimum + 1, c.minimum);
    EXPECT_EQ(failures, std::vector<std::string>{std::string(c.label) + ": " + std::to_string(c.minimum - 1) +
                                                 " (expected ≥" + std::to_string(c.minimum) + ")"})
        << c.label;
  }
}

// The whole text must be one number: at most one sign, then decimal digits or 0x or 0X with at
// least one hexadecimal digit. Blanks, fractions and exponents give no value. A value outside 64
// bits is refused and not clamped: 9223372036854775808 is one above the maximum, yet the same
// digits with a minus are exactly the minimum.
TEST(NumericConstants, ValueTextsParseAsSignedDecimalOrHexadecimal) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"0x1F", 31},
      {"0X1f", 31},
      {"-12", -12},
      {"+7", 7},
      {"0", 0},
      {"9223372036854775807", max},
      {"-9223372036854775808", min},
      {"0x7FFFFFFFFFFFFFFF", max},
      {"9223372036854775808", std::nullopt},
      {"0x8000000000000000", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"0x", std::nullopt},
      {"0xG", std::nullopt},
      {"x1F", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_numeric_constant(text), expected) << '"' << text << '"';
}

// The kind is compared with its case, so DOC_ONLY with "Number" drops out just as A_STRING does.
// NOT_A_NUMBER has the right kind, but its text 1.5 does not parse. BOTH takes 2 from the
// documentation over 1, and 0x10 becomes 16.
TEST(NumericConstants, OnlyNumberKindsCountAndTheDocumentationWins) {
  const ScannedConstants framexml = {{"BOTH", {"number", "1"}},
                                     {"UI_ONLY", {"number", "0x10"}},
                                     {"A_STRING", {"string", "5"}},
                                     {"NOT_A_NUMBER", {"number", "1.5"}}};
  const ScannedConstants docs = {{"BOTH", {"number", "2"}}, {"DOC_ONLY", {"Number", "3"}}};
  EXPECT_EQ(numeric_constants_of(framexml, docs), (NumericConstants{{"BOTH", 2}, {"UI_ONLY", 16}}));
}

// The extension must be exactly .lua in lower case, which leaves out C.LUA and D.luac. A file to
// skip is given by its bare name and is found in a subfolder too.
TEST(DeclaredClasses, OnlyLuaFilesAtAnyDepthGiveClassNames) {
  test::TempDir dir;
  dir.write("overrides/A.lua", "---@class Alpha\n---@class  Beta : Alpha\n");
  dir.write("overrides/deep/er/B.lua", "---@class Gamma\n");
  dir.write("overrides/C.LUA", "---@class Capital\n");
  dir.write("overrides/D.luac", "---@class Compiled\n");
  dir.write("overrides/skip/Skipped.lua", "---@class Skipped\n");
  const platform::Regex pattern{CLASS_NAME_PATTERN};
  EXPECT_EQ(collect_declared_classes(dir.path() / "overrides", {"Skipped.lua"}, pattern),
            (NameSet{"Alpha", "Beta", "Gamma"}));
  // A missing folder counts as one without classes and raises no error.
  EXPECT_TRUE(collect_declared_classes(dir.path() / "missing", {}, pattern).empty());
}

// Blanks may stand after the three dashes, and a parenthesised list may come before the name, but
// a blank must separate @class from that list, so NoBlank is left out. Two dashes make a plain
// comment, which leaves out NotAnnotation.
TEST(KnownClasses, ClassLinesWithSpacesAndAParenthesisedListCountFromEveryFolder) {
  test::TempDir dir;
  dir.write("a/One.lua",
            "--- @class (exact) Exact\n---@class Plain\n---  @class\t(partial, exact)  Listed\n"
            "---@class(exact) NoBlank\n-- @class NotAnnotation\n");
  dir.write("b/Two.lua", "---@class Second\n");
  dir.write("c/Three.lua", "---@class Third\n");
  // The missing folder stands before the last one, so finding Third shows that the walk goes on
  // after it.
  EXPECT_EQ(collect_known_classes({dir.path() / "a", dir.path() / "b", dir.path() / "missing", dir.path() / "c"}),
            (NameSet{"Exact", "Listed", "Plain", "Second", "Third"}));
}

// The sources are taken in argument order and a title already in the list is passed over. An
// alternate gives its second part, the page title, and a widget method becomes Frame_Show, which
// the widget pages have already added. Only Beta is left for the retail names to add.
TEST(WikiTitles, EachTitleOnceInTheOrderOfFirstAddition) {
  const std::vector<std::string> apis = {"ClassicOnly", "Shared"};
  const std::vector<std::string> wiki_names = {"Zeta", "Shared", "Alpha"};
  const std::vector<std::pair<std::string, std::string>> alternates = {{"GetSpellInfo", "GetSpellInfo/Classic"}};
  const std::vector<std::string> widget_pages = {"Frame_Show", "Alpha"};
  const std::vector<std::pair<std::string, std::string>> widget_methods = {{"Frame", "Show"}, {"Button", "Click"}};
  const NameSet retail = {"Alpha", "Beta"};
  EXPECT_EQ(wiki_title_list({apis, wiki_names, alternates, widget_pages, widget_methods, retail}),
            (std::vector<std::string>{"ClassicOnly", "Shared", "Zeta", "Alpha", "GetSpellInfo/Classic", "Frame_Show",
                                      "Button_Click", "Beta"}));
  const std::vector<std::string> none;
  const std::vector<std::pair<std::string, std::string>> no_pairs;
  EXPECT_TRUE(wiki_title_list({none, none, no_pairs, none, no_pairs, NameSet{}}).empty());
}

// Byte order puts capitals before small letters, so B comes before a. The name "other" is known
// but not retail, and it has no effect.
TEST(WikiSupplement, MissingRetailNamesComeInByteOrderAndNoneWhenAllAreKnown) {
  const NameSet retail = {"b", "B", "a", "known"};
  EXPECT_EQ(wiki_name_supplement(retail, {"known", "other"}), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_TRUE(wiki_name_supplement({"x", "y"}, {"y", "x"}).empty());
}

// A merge adds absent names and leaves present ones alone, so the order of the calls is the order
// of precedence. LE_SHARED keeps 1 from the first call although the second offers 10, and LE_LIVE
// keeps 11 over 20.
TEST(LuaEnumValues, TheFirstBranchThatHasANameDecidesItsValue) {
  LeConstants values;
  merge_lua_enum_values(values, {{"LE_SHARED", 1}, {"LE_CLASSIC_ERA", 2}});  // classic_era
  merge_lua_enum_values(values, {{"LE_SHARED", 10}, {"LE_LIVE", 11}});       // live
  merge_lua_enum_values(values, {{"LE_LIVE", 20}, {"LE_FOREVER", 21}});      // forever
  EXPECT_EQ(values, (LeConstants{{"LE_CLASSIC_ERA", 2}, {"LE_FOREVER", 21}, {"LE_LIVE", 11}, {"LE_SHARED", 1}}));
}

TEST(EnumMerge, DocumentationReplacesWholeAndClassicFieldsOnlyExtendExistingEntries) {
  const EnumTables lua_enum = {{"Both", {{"Old", 1}, {"Gone", 2}}}, {"LuaOnly", {{"A", 0}}}};
  const EnumTables docs = {{"Both", {{"Second", 2}, {"First", 1}}}, {"DocOnly", {{"X", 5}}}};
  const EnumTables classic = {
      {"Both", {{"First", 99}, {"Extra", 3}, {"Old", 4}}},
      {"LuaOnly", {{"A", 7}, {"Twice", 8}, {"Twice", 9}}},
      {"ClassicOnly", {{"C", 1}}},
  };
  // Counts the classic fields added: Extra and Old in Both, and Twice two times in LuaOnly, which
  // makes 4. First and A exist already, and ClassicOnly has no entry to extend.
  std::size_t appended = 0;
  const EnumTables merged = merge_enum_tables(lua_enum, docs, classic, appended);
  const EnumTables expected = {
      // The documentation's fields in its order; a retail name keeps its value, a name
      // that only LuaEnum.lua had is classic-only now.
      {"Both", {{"Second", 2}, {"First", 1}, {"Extra", 3}, {"Old", 4}}},
      {"DocOnly", {{"X", 5}}},
      // A classic name repeated and not in the entry is appended each time.
      {"LuaOnly", {{"A", 0}, {"Twice", 8}, {"Twice", 9}}},
  };
  EXPECT_EQ(merged, expected);
  EXPECT_EQ(appended, 4u);

  // Starts at 7 so that the 0 below shows the merge sets the counter and does not add to it.
  std::size_t none = 7;
  EXPECT_EQ(merge_enum_tables({}, {}, classic, none), EnumTables{});
  EXPECT_EQ(none, 0u);
}

// Wiki.lua and Enum.lua are passed over by the harvest, so names found only there do not count as
// existing. Functions, classes and plain assignments in other files do count. The names that stay
// keep their input order.
TEST(WikiNameDedup, ANameThatOnlyAVendorGlobalFileDefinesStays) {
  test::TempDir dir;
  dir.write("Annotations/Core/Wiki.lua", "function OnlyInWiki() end\n");
  dir.write("Annotations/Core/Data/Enum.lua", "OnlyInEnum = {}\n");
  dir.write("Annotations/Core/Frame.lua", "function Defined() end\n---@class DefinedClass\nAssigned = 1\n");
  dir.write("overrides/Override.lua", "function C_Thing.Dotted() end\n");
  NameSet existing = harvest_class_names(dir.path() / "Annotations", VENDOR_GLOBAL_FILE_NAMES, false);
  NameSet overrides = harvest_class_names(dir.path() / "overrides", VENDOR_GLOBAL_FILE_NAMES, false);
  // A name defined in either folder is enough to drop it, as C_Thing.Dotted shows.
  existing.merge(overrides);
  EXPECT_EQ(dedup_wiki_names({"OnlyInWiki", "Defined", "C_Thing.Dotted", "OnlyInEnum", "DefinedClass", "Assigned",
                              "Unknown"},
                             existing),
            (std::vector<std::string>{"OnlyInWiki", "OnlyInEnum", "Unknown"}));
}

// The generated texts are tried first, then the vendor text, then the Blizzard API text, which
// reports what is left. No text here defines a, b or B, so nothing is inserted, the vendor call
// returns false and the handled set stays empty.
TEST(OverloadBookkeeping, NamesNoTextDefinesAreReportedInByteOrderUnlessHandled) {
  const WikiOverloads overloads = {{"b", {"---@overload fun(x: number)"}},
                                   {"B", {"---@overload fun(y: string)"}},
                                   {"a", {"---@overload fun()"}}};
  std::string wiki = "function Other() end\n";
  std::string classic;
  NameSet handled;
  insert_overloads_in_generated(overloads, wiki, classic, handled);
  std::string vendor = "function Unrelated() end\n";
  EXPECT_FALSE(insert_overloads_in_vendor_text(overloads, vendor, handled));
  EXPECT_EQ(vendor, "function Unrelated() end\n");
  EXPECT_TRUE(handled.empty());

  std::string blizzard_api;
  EXPECT_EQ(insert_overloads_in_blizzard_api(overloads, blizzard_api, handled),
            (std::vector<std::string>{"B", "a", "b"}));
  // A name already handled by an earlier text is not reported as missing, so only B and b remain.
  EXPECT_EQ(insert_overloads_in_blizzard_api(overloads, blizzard_api, NameSet{"a"}),
            (std::vector<std::string>{"B", "b"}));
}

// A definition needs "function " at the very start of a line and an opening parenthesis after the
// name. That leaves out the indented, local and glued forms and NoParen, while Last counts
// although its parameter list is cut off.
TEST(OverloadBookkeeping, DefinitionNamesAreReadFromLineStartsOnly) {
  EXPECT_EQ(defined_function_names("function First(a)\n  function Indented()\nlocal function Local()\n"
                                   "function C_Ns.Dotted(x)\nfunction Frame:Method()\nfunction NoParen\n"
                                   "xfunction Glued()\nfunction Last("),
            (NameSet{"C_Ns.Dotted", "First", "Frame:Method", "Last"}));
  EXPECT_TRUE(defined_function_names("").empty());
}

// As plain text /v/a-b/c.lua would come before /v/a/b.lua, because '-' is a smaller byte than '/'.
// Compared by component, a comes before a-b, so the files of one folder stay together.
TEST(OverloadBookkeeping, VendorFilesSortByPathComponentsNotByText) {
  std::vector<fs::path> files = {"/v/a-b/c.lua", "/v/a/b.lua", "/v/A/z.lua", "/v/a/a.lua"};
  sort_vendor_files(files);
  EXPECT_EQ(files, (std::vector<fs::path>{"/v/A/z.lua", "/v/a/a.lua", "/v/a/b.lua", "/v/a-b/c.lua"}));
}

}  // namespace
}  // namespace orvane::stub_gen

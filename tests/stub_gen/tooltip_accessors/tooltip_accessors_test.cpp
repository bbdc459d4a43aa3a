// The tooltip accessors: the handler file's pairs, the widening and appending of the
// GameTooltip setters, second runs, failures, the doc block above a method line, and
// the shared annotation set's widget folder.
#include "stub_gen/tooltip_accessors/tooltip_accessors.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "stub_gen/tooltip_accessors/annotation_block.hpp"
#include "stub_source_stand_ins/tooltip_handler_bulk.hpp"
#include "stub_source_stand_ins/stub_source_stand_ins.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Checks how setter and getter pairs are read from a Lua handler file and how they then rewrite
// the stub that declares GameTooltip. read_tooltip_data_handler matches the quoted getter names
// against ApiDocs, and the accessors it returns point into docs.functions, so the docs must
// outlive them and the vector must not grow meanwhile. generate_tooltip_accessors picks the stub
// below a widget folder, widens the setters it finds there and appends the others. Most checks
// compare whole files and captured log lines; the search for the start of a comment block is
// tested by itself at the end.
constexpr const char* kHandlerPath = "Interface/AddOns/Blizzard_SharedXMLGame/Tooltip/TooltipDataHandler.lua";

// Reads in binary mode so that CR LF comes back unchanged. A file that cannot be opened gives an
// empty string.
std::string tooltip_test_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The defaults describe a plain required argument. For the type table, inner gives the element
// type and mixin the type itself: the expected stub below shows Enum.ItemQuality[] for the one and
// ItemLocationMixin for the other.
ApiField tooltip_test_arg(std::string name, std::string type, bool nilable = false,
                          std::optional<std::string> inner = std::nullopt,
                          std::optional<std::string> mixin = std::nullopt) {
  ApiField field;
  field.Name = std::move(name);
  field.Type = std::move(type);
  field.Nilable = nilable;
  field.InnerType = std::move(inner);
  field.Mixin = std::move(mixin);
  return field;
}

// The default namespace is the one the handler reader accepts; a test passes another, or none, for
// a getter that has to be ignored.
ApiFunction tooltip_test_getter(std::string name, std::vector<ApiField> arguments,
                                std::optional<std::string> ns = std::string("C_TooltipInfo")) {
  ApiFunction function;
  function.Namespace = std::move(ns);
  function.Name = std::move(name);
  function.Arguments = std::move(arguments);
  return function;
}

// Follows the getter pointers, so the ApiDocs behind the accessors must still be alive.
std::vector<std::string> tooltip_test_setter_names(const TooltipAccessors& accessors) {
  std::vector<std::string> names;
  for (const TooltipAccessor& accessor : accessors) names.push_back(accessor.method_name + "->" + accessor.getter->Name);
  return names;
}

TEST(ReadTooltipDataHandler, KeepsDocumentedGettersInFileOrderEachSetterOnce) {
  ApiDocs docs;
  docs.functions.push_back(tooltip_test_getter("GetBagItem", {tooltip_test_arg("bagID", "number")}));
  docs.functions.push_back(tooltip_test_getter("GetUnit", {}));
  // GetOther and GetLoose both have a line in the handler file, so their absence from the result
  // comes from the namespace, not from a missing pair.
  docs.functions.push_back(tooltip_test_getter("GetOther", {}, std::string("C_Other")));
  docs.functions.push_back(tooltip_test_getter("GetLoose", {}, std::nullopt));
  docs.functions.push_back(tooltip_test_getter("GetHyperlink", {}));
  // A later record of the same name replaces the earlier one.
  docs.functions.push_back(tooltip_test_getter("GetHyperlink", {tooltip_test_arg("link", "string")}));
  test::TempDir dir;
  // Three layouts must be accepted: a line ending in CR LF, wide spacing with a semicolon and
  // trailing blanks, and a pair with no separator after it. A line with two pairs and a
  // commented-out pair must give nothing.
  dir.write(kHandlerPath,
            "local TooltipDataHandler = {\n"
            "\tSetUnit = \"GetUnit\",\r\n"
            "    SetBagItem   =   \"GetBagItem\" ;  \n"
            "\tSetOther = \"GetOther\",\n"
            "\tSetLoose = \"GetLoose\",\n"
            "\tSetUnit = \"GetBagItem\",\n"
            "\tSetHyperlink = \"GetHyperlink\"\n"
            "\tSetTwice = \"GetUnit\", SetInline = \"GetUnit\",\n"
            "\t-- SetCommented = \"GetUnit\",\n"
            "}\n");
  const TooltipAccessors accessors = read_tooltip_data_handler(dir.path(), docs);
  // SetUnit comes first although GetBagItem leads the docs, so the handler file sets the order.
  // The later line pairing SetUnit with GetBagItem is ignored because the setter is already taken.
  EXPECT_EQ(tooltip_test_setter_names(accessors),
            (std::vector<std::string>{"SetUnit->GetUnit", "SetBagItem->GetBagItem", "SetHyperlink->GetHyperlink"}));
  ASSERT_EQ(accessors.size(), 3u);
  // Index 5 is the second GetHyperlink record. Comparing addresses shows that the accessor points
  // at the caller's own record and not at a copy.
  EXPECT_EQ(accessors[2].getter, &docs.functions[5]);
}

TEST(ReadTooltipDataHandler, AnUnreadableFileWarnsAndGivesNothing) {
  ApiDocs docs;
  docs.functions.push_back(tooltip_test_getter("GetUnit", {}));
  test::TempDir dir;
  testing::internal::CaptureStderr();
  // The folder is still empty, so this first read fails because the file does not exist.
  EXPECT_TRUE(read_tooltip_data_handler(dir.path(), docs).empty());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Failed to read " + (dir.path() / kHandlerPath).string() + ": No such file or directory"),
            std::string::npos)
      << log;
  // The byte FF cannot occur in UTF-8. The valid SetUnit pair before it is lost too: the file is
  // refused as a whole, not line by line.
  dir.write(kHandlerPath, "\tSetUnit = \"GetUnit\",\n\xff\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(read_tooltip_data_handler(dir.path(), docs).empty());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read "), std::string::npos);
}

// Sets up seven setters, six with a definition in the stub and SetExampleItem without one. The
// tests leave docs alone after SetUp because accessors holds pointers into its vector.
class GenerateTooltipAccessors : public ::testing::Test {
 protected:
  void SetUp() override {
    // GetWide names two of its arguments x, which forces a new name for the second one, since a
    // Lua parameter list needs distinct names to reach both values.
    docs.functions = {
        tooltip_test_getter("GetTwo", {tooltip_test_arg("a", "number")}),
        tooltip_test_getter("GetWide", {tooltip_test_arg("x", "number"), tooltip_test_arg("unit", "UnitToken"),
                                        tooltip_test_arg("x", "table", true, std::string("ItemQuality"))}),
        tooltip_test_getter("GetBare", {tooltip_test_arg("a", "number"),
                                        tooltip_test_arg("loc", "table", false, std::nullopt,
                                                         std::string("ItemLocationMixin"))}),
        tooltip_test_getter("GetReturnsOnly", {tooltip_test_arg("a", "number"), tooltip_test_arg("b", "bool")}),
        tooltip_test_getter("GetVariadic", {tooltip_test_arg("a", "number")}),
        tooltip_test_getter("GetNilable", {tooltip_test_arg("a", "number", true)}),
        tooltip_test_getter("GetExampleItem", {tooltip_test_arg("bagID", "number"), tooltip_test_arg("slot", "number", true)}),
    };
    const char* setters[] = {"SetTwo", "SetWide", "SetBare", "SetReturnsOnly", "SetVariadic", "SetNilable",
                             "SetExampleItem"};
    // Setters and getters are paired by index, so both lists need the same order and length. The
    // pointers are taken once the vector is complete; adding functions later could move the
    // elements and leave them dangling.
    for (std::size_t i = 0; i < docs.functions.size(); ++i) accessors.push_back({setters[i], &docs.functions[i]});
    // GameTooltipish begins with the wanted name, so a prefix match would pick this file, which
    // sorts before the right one.
    dir.write("widget/A/Aaa.lua", "---@class GameTooltipish\n---@class Frame\n");
    stub = dir.write("widget/B/GameTooltip.lua", kStub);
    // Declares the class as well and already has SetExampleItem; if this file were chosen, nothing
    // would need appending there.
    dir.write("widget/C/Later.lua", "---@class GameTooltip\nfunction GameTooltip:SetExampleItem() end\n");
  }

  // Ends the capture before returning, so log is filled on failure as well and the next capture
  // can start.
  platform::Result<void> generate(std::string& log) {
    testing::internal::CaptureStderr();
    platform::Result<void> result = generate_tooltip_accessors(dir.path() / "widget", accessors, enum_names);
    log = testing::internal::GetCapturedStderr();
    return result;
  }

  // Covers different comment blocks above a method: two lines for the same parameter, an empty doc
  // line before the return, no block at all, and a return line alone. SetWide also has blanks
  // inside its parentheses and a trailing comment, and Unrelated has no pair and must come through
  // untouched.
  static constexpr const char* kStub =
      "---@class GameTooltip : Frame\n"
      "GameTooltip = {}\n"
      "\n"
      "---@param a number\n"
      "---@param b string the second\n"
      "---@param b? string\n"
      "function GameTooltip:SetTwo(a, b) end\n"
      "\n"
      "-- plain comment\n"
      "---@param x number\n"
      "---\n"
      "---@return boolean ok\n"
      "function GameTooltip:SetWide( x ) end -- keep\n"
      "function GameTooltip:SetBare(a) end\n"
      "---@return boolean\n"
      "function GameTooltip:SetReturnsOnly(a) end\n"
      "---@param a number\n"
      "function GameTooltip:SetVariadic(a, ...) end\n"
      "---@param a number\n"
      "function GameTooltip:SetNilable(a) end\n"
      "function GameTooltip:Unrelated(z) end\n";

  ApiDocs docs;
  TooltipAccessors accessors;
  // The expected stub writes this element type with the Enum. prefix.
  NameSet enum_names{"ItemQuality"};
  test::TempDir dir;
  fs::path stub;
};

TEST_F(GenerateTooltipAccessors, WidensTheSettersItHasAppendsTheRestAndASecondRunChangesNothing) {
  std::string log;
  ASSERT_TRUE(generate(log).ok()) << log;
  // Five of the six existing setters change. SetVariadic is the sixth: its parameter already fits
  // and its vararg stays.
  EXPECT_NE(log.find("  Tooltip data accessors: widened 5 and added 1 GameTooltip method(s)"), std::string::npos)
      << log;
  // GetTwo takes one argument, so the stub's extra b becomes optional, and its second doc line
  // already was. The other x of GetWide is the third argument and becomes x3. Added parameters are
  // optional even if the getter requires them, as unit and loc show, which keeps shorter existing
  // calls valid. Their lines go after the last parameter line, or above the return line if there
  // is none, and bool is written as boolean. In the appended method bagID stays required and slot
  // is optional because the docs say so.
  const std::string expected =
      "---@class GameTooltip : Frame\n"
      "GameTooltip = {}\n"
      "\n"
      "---@param a number\n"
      "---@param b? string the second\n"
      "---@param b? string\n"
      "function GameTooltip:SetTwo(a, b) end\n"
      "\n"
      "-- plain comment\n"
      "---@param x number\n"
      "---@param unit? UnitToken\n"
      "---@param x3? Enum.ItemQuality[]\n"
      "---\n"
      "---@return boolean ok\n"
      "function GameTooltip:SetWide(x, unit, x3) end -- keep\n"
      "---@param loc? ItemLocationMixin\n"
      "function GameTooltip:SetBare(a, loc) end\n"
      "---@param b? boolean\n"
      "---@return boolean\n"
      "function GameTooltip:SetReturnsOnly(a, b) end\n"
      "---@param a number\n"
      "function GameTooltip:SetVariadic(a, ...) end\n"
      "---@param a? number\n"
      "function GameTooltip:SetNilable(a) end\n"
      "function GameTooltip:Unrelated(z) end\n"
      "\n"
      "-- Tooltip data accessors: each forwards its arguments to C_TooltipInfo's same-named getter (Set → Get)\n"
      "\n"
      "---@param bagID number\n"
      "---@param slot? number\n"
      "function GameTooltip:SetExampleItem(bagID, slot) end\n";
  EXPECT_EQ(tooltip_test_file_text(stub), expected);
  // The later file declaring the class too is not the one chosen.
  EXPECT_EQ(tooltip_test_file_text(dir.path() / "widget" / "C" / "Later.lua"),
            "---@class GameTooltip\nfunction GameTooltip:SetExampleItem() end\n");

  // Taken between the two runs: an equal time afterwards shows that unchanged text is not written
  // again, which equal contents alone would not prove.
  const auto written_at = fs::last_write_time(stub);
  ASSERT_TRUE(generate(log).ok());
  EXPECT_NE(log.find("  Tooltip data accessors: widened 0 and added 0 GameTooltip method(s)"), std::string::npos)
      << log;
  EXPECT_EQ(tooltip_test_file_text(stub), expected);
  EXPECT_EQ(fs::last_write_time(stub), written_at);
}

TEST_F(GenerateTooltipAccessors, WithoutPairsOnlyLineEndsCanChange) {
  // With no pairs, any difference in the file has to come from the line ends.
  accessors.clear();
  std::string log;
  const auto before = fs::last_write_time(stub);
  ASSERT_TRUE(generate(log).ok());
  EXPECT_NE(log.find("  Tooltip data accessors: widened 0 and added 0 GameTooltip method(s)"), std::string::npos);
  EXPECT_EQ(tooltip_test_file_text(stub), kStub);
  EXPECT_EQ(fs::last_write_time(stub), before);

  // CR LF becomes LF even though no method is touched, so counts of zero in the log do not mean
  // that the file was left unwritten.
  dir.write("widget/B/GameTooltip.lua", "---@class GameTooltip\r\nfunction GameTooltip:SetX() end\r\n");
  ASSERT_TRUE(generate(log).ok());
  EXPECT_EQ(tooltip_test_file_text(stub), "---@class GameTooltip\nfunction GameTooltip:SetX() end\n");
}

TEST_F(GenerateTooltipAccessors, FailuresNameTheFolderOrTheFile) {
  std::string log;
  // Occupies the name of the temporary file, built from the stub's name and the process id, with a
  // folder. Opening it for writing then fails, and the stub keeps its old text because it has not
  // been touched by then. The test depends on this exact naming scheme.
  fs::create_directory(stub.parent_path() / (".GameTooltip.lua.tmp-" + std::to_string(::getpid())));
  platform::Result<void> blocked = generate(log);
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.failure().message, "failed to write " + stub.string() + ": Is a directory");
  EXPECT_EQ(tooltip_test_file_text(stub), kStub);

  const fs::path empty = dir.path() / "empty";
  // Neither line counts as the declaration: the first class name is longer, and the second line
  // has a blank between the dashes and @class.
  dir.write("empty/Frame.lua", "---@class GameTooltipFrame\n--- @class GameTooltip\n");
  testing::internal::CaptureStderr();
  // The pairs are still filled in, so the error comes from the search for the class and not from a
  // lack of work.
  platform::Result<void> none = generate_tooltip_accessors(empty, accessors, enum_names);
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.failure().message, "no widget stub under " + empty.string() + " declares GameTooltip");
}

TEST(GenerateTooltipAccessorsOverSharedCore, FindsGameTooltipUnderWidget) {
  const fs::path shared_widget = stand_ins::shared_annotations_dir() / "Annotations" / "Core" / "Widget";
  ASSERT_TRUE(fs::is_directory(shared_widget)) << shared_widget;
  test::TempDir dir;
  // The generator rewrites stubs in place, so it works on a copy and the shared annotation set
  // stays as it is.
  fs::copy(shared_widget, dir.path() / "Widget", fs::copy_options::recursive);
  ApiDocs docs;
  docs.functions = {tooltip_test_getter("GetBagItem", {tooltip_test_arg("bagID", "number"),
                                                       tooltip_test_arg("slot", "number")}),
                    tooltip_test_getter("GetStandInThing", {tooltip_test_arg("thingID", "number")})};
  const TooltipAccessors accessors = {{"SetBagItem", &docs.functions[0]}, {"SetStandInThing", &docs.functions[1]}};
  testing::internal::CaptureStderr();
  const platform::Result<void> result = generate_tooltip_accessors(dir.path() / "Widget", accessors, {});
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.ok()) << result.failure().message;
  // SetBagItem already takes two parameters, as many as its getter, so SetStandInThing is the one
  // method to add.
  EXPECT_NE(log.find("added 1 GameTooltip method(s)"), std::string::npos) << log;
  const fs::path tooltip = dir.path() / "Widget" / "Frame" / "GameTooltip.lua";
  const std::string text = tooltip_test_file_text(tooltip);
  EXPECT_TRUE(text.ends_with("\n---@param thingID number\nfunction GameTooltip:SetStandInThing(thingID) end\n"));
  // The stub's own name bag survives although the getter calls the argument bagID: existing
  // parameters are matched by position, not by name.
  EXPECT_NE(text.find("function GameTooltip:SetBagItem(bag, slot) end"), std::string::npos);

  testing::internal::CaptureStderr();
  ASSERT_TRUE(generate_tooltip_accessors(dir.path() / "Widget", accessors, {}).ok());
  testing::internal::GetCapturedStderr();
  // The second run finds the method appended by the first and does not append it again.
  EXPECT_EQ(tooltip_test_file_text(tooltip), text);
}

// The stand-in retail tree's handler file and documentation give the regeneration its minimum.
TEST(ReadTooltipDataHandler, TheStandInLiveTreeListsAtLeastFiftyDocumentedPairs) {
  test::TempDir dir;
  // Copied first so that the bulk pairs added next land in the temporary tree and not in the
  // fixtures.
  fs::copy(fs::path(ORVANE_FIXTURES_DIR) / "stub_sources" / "ui_source" / "live", dir.path() / "live",
           fs::copy_options::recursive);
  stand_ins::add_tooltip_handler_bulk(dir.path() / "live");
  testing::internal::CaptureStderr();
  const ApiDocs docs = parse_blizzard_api_docs(dir.path() / "live");
  const TooltipAccessors accessors = read_tooltip_data_handler(dir.path() / "live", docs);
  testing::internal::GetCapturedStderr();
  // The handler file of the fixture brings seven pairs, and the rest come from the bulk helper.
  EXPECT_EQ(accessors.size(), 7 + stand_ins::STAND_IN_GENERATED_TOOLTIP_PAIRS);
  // Fatal, since the checks below use index 5 and the two ends of the list.
  ASSERT_GE(accessors.size(), 50u);
  EXPECT_EQ(accessors.front().method_name, "SetBagItem");
  EXPECT_EQ(accessors[5].method_name, "SetUnit");
  EXPECT_EQ(accessors[5].getter->Name, "GetUnit");
  EXPECT_TRUE(accessors.back().method_name.starts_with("SetStandIn"));
}

TEST(AnnotationBlockStart, WalksUpThroughThreeDashLinesOnly) {
  const std::vector<std::string> lines = {"--[[ x", "-- comment", "---@param a number", "---", "function f(a) end",
                                          "--", "function g() end"};
  const struct {
    std::size_t lower;
    std::size_t index;
    std::optional<std::size_t> fallback;
    std::optional<std::size_t> start;
  } cases[] = {
      {0, 4, std::nullopt, 2},
      {3, 4, std::nullopt, 3},
      {0, 6, 6, 6},
      {0, 2, std::nullopt, std::nullopt},
      {0, 0, 0, 0},
      {4, 4, 4, 4},
      {0, 99, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(annotation_block_start(lines, c.lower, c.index, c.fallback), c.start) << c.lower << " " << c.index;
  }
}

}  // namespace
}  // namespace orvane::stub_gen

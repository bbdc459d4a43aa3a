// ClassicGlobals.lua: its function sections, the constant value rule, the constant,
// enumeration and LE_ sections, and the frame globals with their flavor map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/classic/classic_constants.hpp"
#include "stub_gen/classic/classic_frames.hpp"
#include "stub_gen/classic/classic_stubs.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Runs the classic stub generator on small hand-made inputs and compares the text it returns, its
// enumeration and flavor maps, and the log lines it writes to stderr. Most cases go through one
// helper that captures the log around a single call; files are needed only where Lua source is
// scanned, and those live in a temporary directory. The value rule for constants and the frame
// sections are also called directly, because their edge cases would be hard to see in the whole
// text. Section order, blank lines and sorting are part of the expected output.
const std::string CLASSIC_PREAMBLE =
    "---@meta _\n-- WoW API stubs missing from retail: Classic, Classic Era, Forever (auto-generated from "
    "warcraft.wiki.gg)\n";
const std::string WIKI = "https://warcraft.wiki.gg";

// Keeps the result and the log of the same call together, so a test can check the written counts
// against the written text.
struct ClassicRun {
  ClassicStubs stubs;
  std::string log;
};

// The defaulted arguments stand for absent sources, so a test names only what it exercises. An
// absent retail_docs is not the same as an empty one: without it the constant and enumeration
// sections are left out. The generator must run between the two capture calls, and googletest
// allows only one stderr capture at a time, so a test must not call this while it holds its own.
ClassicRun run_classic(const BranchResources& resources, const WikiPages& wiki,
                       const std::vector<fs::path>& classic_roots = {},
                       const std::optional<DocEnumerations>& retail_docs = std::nullopt,
                       const ScannedConstants& retail_lua = {}, const LeConstants& le_values = {},
                       const std::vector<fs::path>& all_roots = {}) {
  testing::internal::CaptureStderr();
  ClassicStubs stubs =
      generate_classic_stubs(resources, wiki, classic_roots, retail_docs, retail_lua, le_values, all_roots, {});
  return {std::move(stubs), testing::internal::GetCapturedStderr()};
}

// Level and module in front of the log lines. Detail lines add two blanks after it, which the
// expected strings below must include.
const std::string CLASSIC_LOG = "[INFO  orvane_stub_gen::stub_gen::classic] ";

// A section without content leaves out its heading too, so nothing follows the preamble. The
// summary line is still logged with zeros, while the LE_ "Emitted" line is absent.
TEST(ClassicStubs, EmptyInputsGiveThePreambleOnly) {
  ClassicRun run = run_classic({}, {});
  EXPECT_EQ(run.stubs.text, CLASSIC_PREAMBLE);
  EXPECT_TRUE(run.stubs.enums.empty());
  EXPECT_TRUE(run.stubs.frame_flavors.empty());
  EXPECT_NE(run.log.find(CLASSIC_LOG + "  Documented: 0, Undocumented: 0, FrameXML: 0\n"), std::string::npos);
  EXPECT_EQ(run.log.find("Emitted"), std::string::npos);
}

// The dotted function needs its table declared first, since C_ExampleTrade is not among the
// defined names. The FrameXML function gets no documentation link. A widget method is linked with
// an underscore, ExampleButton_Lock, but defined with a colon, ExampleButton:Lock.
TEST(ClassicStubs, NamespacesFunctionsFrameXmlAndWidgetMethods) {
  BranchResources resources;
  resources.apis_to_generate = {"C_ExampleTrade.Open"};
  resources.framexml_to_generate = {"ExampleFrame_Update"};
  resources.widget_methods_to_generate = {{"ExampleButton", "Lock"}};
  ClassicRun run = run_classic(resources, {});
  EXPECT_EQ(run.stubs.text, CLASSIC_PREAMBLE +
                                "\n"
                                "-- Namespace tables missing from retail\n\n"
                                "---@class C_ExampleTrade\nC_ExampleTrade = {}\n\n" +
                                "---[Documentation](" + WIKI + "/wiki/API_C_ExampleTrade.Open)\n" +
                                "---@return ...any\nfunction C_ExampleTrade.Open(...) end\n\n"
                                "-- FrameXML functions missing from retail\n\n"
                                "---@return ...any\nfunction ExampleFrame_Update(...) end\n\n"
                                "-- Widget methods missing from retail\n\n"
                                "---[Documentation](" +
                                WIKI + "/wiki/API_ExampleButton_Lock)\n" +
                                "---@return ...any\nfunction ExampleButton:Lock(...) end\n");
  // Widget methods are counted on a line of their own and not in the summary, which therefore
  // shows one undocumented name and one FrameXML name. Both positions are checked against npos
  // first, because a missing line would make the order comparison meaningless.
  const std::size_t widgets = run.log.find(CLASSIC_LOG + "  Widget methods: 1\n");
  const std::size_t counts = run.log.find(CLASSIC_LOG + "  Documented: 0, Undocumented: 1, FrameXML: 1\n");
  EXPECT_NE(widgets, std::string::npos) << run.log;
  EXPECT_NE(counts, std::string::npos) << run.log;
  EXPECT_LT(widgets, counts);
}

// A link target is chosen in steps: a known page title is used whole, otherwise a redirect target
// is put after API_, otherwise the name itself. The function keeps its own name in each case, so
// Moved links to API_NewName but is still declared as Moved.
TEST(ClassicStubs, LinksTitlesRedirectsAndTheHandWrittenTable) {
  BranchResources resources;
  // With C_Foo already defined, its two functions must not bring in a second table for it.
  resources.defined_names = {"C_Foo"};
  resources.apis_to_generate = {"C_Foo.A", "C_Foo.B", "Moved", "Titled", "GetOwnerAuctionItems", "NoStub"};
  resources.widget_methods_to_generate = {{"Frame", "Titled"}};
  WikiPages wiki;
  // Titled has both a redirect and a title, and the title must win, so Ignored never reaches the
  // text. Widget titles are looked up by class and method joined with an underscore.
  wiki.redirects = {{"Moved", "NewName"}, {"Titled", "Ignored"}};
  wiki.titles = {{"Titled", "API_Titled_(page)"}, {"Frame_Titled", "Widget_API_Frame_Titled"}};
  // Both names have a page, yet only the first counts as documented: its text is the hand-written
  // entry. NoStub falls back to the variadic form and is counted with the undocumented names.
  wiki.pages = {{"GetOwnerAuctionItems", "wikitext"}, {"NoStub", "a page that renders to nothing"}};
  ClassicRun run = run_classic(resources, wiki);
  const std::string& text = run.stubs.text;
  EXPECT_EQ(text.find("Namespace tables"), std::string::npos);
  EXPECT_NE(text.find("---[Documentation](" + WIKI + "/wiki/API_NewName)\n---@return ...any\nfunction Moved(...) end\n"),
            std::string::npos);
  EXPECT_NE(text.find("(" + WIKI + "/wiki/API_Titled_(page))\n---@return ...any\nfunction Titled(...) end\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n---[Documentation](" + WIKI +
                      "/wiki/API_GetOwnerAuctionItems)\n---@param page? number\nfunction GetOwnerAuctionItems(page) "
                      "end\n\n"),
            std::string::npos);
  EXPECT_NE(text.find("/wiki/API_NoStub)\n---@return ...any\nfunction NoStub(...) end\n"), std::string::npos);
  EXPECT_NE(text.find("(" + WIKI + "/wiki/Widget_API_Frame_Titled)\n---@return ...any\nfunction Frame:Titled(...) end\n"),
            std::string::npos);
  // Six functions were asked for. One is documented, and C_Foo.A, C_Foo.B, Moved, Titled and
  // NoStub make five undocumented. Frame:Titled is in neither number.
  EXPECT_NE(run.log.find("  Documented: 1, Undocumented: 5, FrameXML: 0\n"), std::string::npos) << run.log;
}

// Decides whether the text of a scanned value may stand in a stub as it is; otherwise nil is
// written. Trailing comments, semicolons and blanks are cut first, so " true ;; " becomes true. An
// accepted value keeps its spelling: 0x1F is not turned into 31.
TEST(ClassicConstantValue, TheValueRule) {
  // Each row holds the declared type, the raw value text and the text to be written. The rejected
  // rows sit close to accepted ones: "0x" has no hex digit, "1e" has no exponent, "Enum..Value"
  // has an empty part, and the quoted text with a quote inside would not be one Lua string. A
  // value declared as a table gives nil even when its text is a plain number.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"number", "5 -- old", "5"},
      {"number", "0x1F;", "0x1F"},
      {"number", "-0X1f", "-0X1f"},
      {"number", "0x", "nil"},
      {"number", "0xG1", "nil"},
      {"number", "-12.5", "-12.5"},
      {"number", "1e3", "1e3"},
      {"number", ".5", ".5"},
      {"number", "1e", "nil"},
      {"number", "INF", "INF"},
      {"string", "\"plain\"", "\"plain\""},
      {"string", "'single'", "'single'"},
      {"string", "\"has \" inside\"", "nil"},
      {"string", "\"open", "nil"},
      {"number", "SOME_CONSTANT", "SOME_CONSTANT"},
      {"number", "Enum.Example.Value", "Enum.Example.Value"},
      {"number", "Enum..Value", "nil"},
      {"number", "1abc", "nil"},
      {"any", "foo()", "nil"},
      {"any", "{}", "nil"},
      {"table", "5", "nil"},
      {"boolean", " true ;; ", "true"},
      {"number", "  -- only a comment", "nil"},
      {"number", "", "nil"},
  };
  for (const auto& [type, value, written] : cases) EXPECT_EQ(classic_constant_value(type, value), written) << value;
}

const fs::path CLASSIC_DOCS = "Interface/AddOns/Blizzard_APIDocumentationGenerated";

// Writes a one-line constant record with Name, Type and Value in that order, which the
// documentation parser depends on. The value goes in unquoted, so a string constant would have to
// bring its own quotes.
std::string doc_constant(std::string_view name, std::string_view type, std::string_view value) {
  return "\t{ Name = \"" + std::string(name) + "\", Type = \"" + std::string(type) + "\", Value = " + std::string(value) +
         " },\n";
}

// Writes an enumeration record over several lines. Members keep the order given here, which lets a
// test pass them unsorted and see the generator sort them by value.
std::string doc_enumeration(std::string_view name, const std::vector<std::pair<std::string, int>>& members) {
  std::string text = "\t{\n\t\tName = \"" + std::string(name) + "\",\n\t\tType = \"Enumeration\",\n\t\tFields =\n\t\t{\n";
  for (const auto& [member, value] : members) {
    text += "\t\t\t{ Name = \"" + member + "\", Type = \"" + std::string(name) +
            "\", EnumValue = " + std::to_string(value) + " },\n";
  }
  return text + "\t\t},\n\t},\n";
}

// Two checkouts disagree on purpose. The first root wins a conflict, while a later root may still
// add what is missing. Names known to retail, from its documentation or its Lua, are left out of
// the text.
TEST(ClassicStubs, ConstantEnumerationAndLeSections) {
  test::TempDir dir;
  const fs::path first = dir.path() / "classic";
  const fs::path second = dir.path() / "classic_era";
  // DEMO_LIMIT is 0x1F here and 99 in the second checkout, so 0x1F is written. Second is 1 here
  // and 7 there, so it stays 1.
  dir.write("classic" / CLASSIC_DOCS / "A.lua",
            "Tables =\n{\n" + doc_constant("DEMO_LIMIT", "number", "0x1F") +
                doc_constant("DOC_AND_LUA", "number", "1") + doc_constant("RETAIL_DOC", "number", "1") +
                doc_enumeration("ExampleKind", {{"Second", 1}}) + doc_enumeration("RetailKind", {{"X", 1}}) + "}\n");
  // DOC_AND_LUA is also documented with 1, and the documentation beats the 2 assigned here.
  // DEMO_TABLE keeps its table type, but a table literal cannot be written as a value, so it
  // becomes nil. The LE_ scan also finds LE_DEFINED_NAME inside XLE_DEFINED_NAME, as it asks for
  // no word start.
  dir.write("classic/Interface/FrameXML/Lua.lua",
            "DEMO_TABLE = {}\nDOC_AND_LUA = 2\nRETAIL_LUA = 3\nlocal x = LE_EXAMPLE_TWO + XLE_DEFINED_NAME\n");
  // First is missing from the first checkout and is added from here, so the merged enumeration is
  // First = 0, Second = 1.
  dir.write("classic_era" / CLASSIC_DOCS / "B.lua",
            "Tables =\n{\n" + doc_constant("DEMO_LIMIT", "number", "99") +
                doc_enumeration("ExampleKind", {{"Second", 7}, {"First", 0}}) + "}\n");
  DocEnumerations retail;
  // The retail side filters by name: RetailKind has no members here, which is still enough to keep
  // it out of the enumeration section.
  retail.constants = {{"RETAIL_DOC", {"number", "1"}}};
  retail.enums = {{"RetailKind", {}}};
  const ScannedConstants retail_lua = {{"RETAIL_LUA", {"number", "3"}}};
  BranchResources resources;
  // An LE_ name that is already defined is found by the scan but not emitted, which explains the
  // difference between the two LE_ counts below.
  resources.defined_names = {"LE_DEFINED_NAME"};
  ClassicRun run = run_classic(resources, {}, {first, second}, retail, retail_lua, {{"LE_EXAMPLE_ONE", 1}},
                               {first, second});
  EXPECT_EQ(run.stubs.text,
            CLASSIC_PREAMBLE +
                "\n"
                "-- API constants missing from retail (auto-generated from Blizzard APIDocumentation + FrameXML)\n\n"
                "---@type number\nDEMO_LIMIT = 0x1F\n\n"
                "---@type table\nDEMO_TABLE = nil\n\n"
                "---@type number\nDOC_AND_LUA = 1\n\n"
                "-- Enumerations missing from retail (auto-generated from Blizzard APIDocumentation)\n\n"
                "---@class Enum.ExampleKind\nEnum.ExampleKind = {First = 0, Second = 1}\n\n"
                "-- LE_* legacy enum constants (derived from LuaEnum.lua + FrameXML source)\n\n"
                "LE_EXAMPLE_ONE = 1\n\n"
                "---@type number\nLE_EXAMPLE_TWO = nil\n");
  EXPECT_EQ(run.stubs.enums.at("ExampleKind"),
            (std::vector<std::pair<std::string, std::int64_t>>{{"First", 0}, {"Second", 1}}));
  // The returned map is wider than the text: it also holds the enumerations that retail has, so it
  // must not be read as a list of the written ones.
  EXPECT_TRUE(run.stubs.enums.contains("RetailKind"));
  // Three constants survive the retail filter: DEMO_LIMIT, DEMO_TABLE and DOC_AND_LUA. Of the
  // three LE_ names, ONE comes from the value map, TWO from the Lua text, and the defined one is
  // dropped, leaving two emitted, one with a value.
  for (const char* line : {"Extracting classic-only constants and enums from wow-ui-source...\n",
                           "  Classic-only constants: 3\n", "  Classic-only enums: 1\n",
                           "  Combined LE_* map: 1 candidate names from LuaEnum.lua\n",
                           "  Found 3 unique LE_* names (LuaEnum.lua + FrameXML)\n",
                           "  Emitted 2 LE_* constants (1 with values, 1 without)\n"}) {
    EXPECT_NE(run.log.find(CLASSIC_LOG + line), std::string::npos) << line << run.log;
  }

  // Without the retail documentation only the LE_ section is written.
  ClassicRun no_retail = run_classic(resources, {}, {first, second}, std::nullopt, retail_lua, {}, {first});
  EXPECT_EQ(no_retail.stubs.text, CLASSIC_PREAMBLE +
                                      "\n-- LE_* legacy enum constants (derived from LuaEnum.lua + FrameXML source)\n\n"
                                      "---@type number\nLE_EXAMPLE_TWO = nil\n");
  // The enumeration map is empty as well, although both checkouts still contain documentation
  // files.
  EXPECT_TRUE(no_retail.stubs.enums.empty());
}

// Builds the XML scan of one flavor. The lists run from a frame to its mixins, the opposite
// direction of the mixin-to-frames map that the field inference takes.
XmlGlobalFrameScan frame_scan(std::unordered_map<std::string, std::string> types, NameLists mixins = {}) {
  return {std::move(types), std::move(mixins)};
}

// An undefined frame gets a global, with a class of its own if fields are known. A defined frame
// gets at most a parent correction. The first scan that has a frame decides its type, so
// ExampleStatusBar stays a StatusBar although classic calls it a Frame.
TEST(ClassicFrames, FrameGlobalsCorrectionsAndTheFlavorMap) {
  test::TempDir dir;
  // Refresh reaches the frame through its mixin. ScrollBox is a table here and a ScrollFrame in
  // the XML children; the type from Lua wins, and Title comes from the XML alone.
  dir.write("retail/Interface/FrameXML/List.lua",
            "ExampleListFrame.ScrollBox = {}\n"
            "function ExampleListMixin:Refresh() end\n");
  // One entry per flavor, in the same order as the flavors below. The children listed for Unknown
  // belong to no scanned frame and leave no trace in the output.
  const std::vector<FrameRootScan> scans = {
      {frame_scan({{"ExampleListFrame", "Frame"},
                   {"ExampleCloseButton", "Button"},
                   {"ExampleStatusBar", "StatusBar"},
                   {"PlainFrame", "Frame"},
                   {"FontThing", "Font"},
                   {"SameName", "SameName"},
                   {"Overridden", "Slider"},
                   {"Everywhere", "Frame"}},
                  {{"ExampleListFrame", {"ExampleListMixin"}}}),
       {{"ExampleListFrame", {{"ScrollBox", "ScrollFrame"}, {"Title", "FontString"}}}, {"Unknown", {{"x", "y"}}}}},
      {frame_scan({{"ExampleStatusBar", "Frame"}, {"Everywhere", "Button"}}), {}},
      {frame_scan({{"Everywhere", "Frame"}}), {}},
      {frame_scan({{"Everywhere", "Frame"}, {"ExampleCloseButton", "Frame"}}), {}},
  };
  const std::vector<core::FlavorSet> flavors = {core::FlavorSet::retail(), core::FlavorSet::classic(),
                                                core::FlavorSet::classic_era(), core::FlavorSet::forever()};
  // ExampleListFrame and ExampleCloseButton are missing here, so they are the two that get
  // globals. Of the others, only ExampleStatusBar is corrected: PlainFrame is a plain Frame, Font
  // gives no correction, SameName would be its own parent, and Overridden is excluded by the last
  // argument.
  const NameSet defined = {"ExampleStatusBar", "PlainFrame", "FontThing", "SameName", "Overridden", "Everywhere"};
  std::vector<std::string> lines;
  testing::internal::CaptureStderr();
  const FlavorMap flavor_map =
      write_frame_global_sections(lines, scans, {dir.path() / "retail"}, flavors, defined, {"Overridden"});
  const std::string log = testing::internal::GetCapturedStderr();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  EXPECT_EQ(text,
            "-- Global frames (auto-extracted from wow-ui-source XML templates)\n\n"
            "---@type Button\nExampleCloseButton = nil\n\n"
            "---@class ExampleListFrameType : Frame\n"
            "---@field Refresh function\n---@field ScrollBox table\n---@field Title FontString\n\n"
            "---@type ExampleListFrameType\nExampleListFrame = nil\n\n"
            "-- Parent-class corrections for vendor-defined frame globals\n"
            "-- (XML element type is more specific than vendor @class parent)\n\n"
            "---@class ExampleStatusBar : StatusBar\n\n");
  // Retail is 1, classic 2, classic_era 4 and forever 8. ExampleCloseButton is in the first and
  // last scans, 1 + 8 = 9, and ExampleStatusBar in the first two, 1 + 2 = 3. Everywhere reaches 15
  // and is left out as universal, even though its type differs between scans.
  EXPECT_EQ(flavor_map, (FlavorMap{{"ExampleCloseButton", core::FlavorSet(9)},
                                   {"ExampleListFrame", core::FlavorSet::retail()},
                                   {"ExampleStatusBar", core::FlavorSet(3)},
                                   {"FontThing", core::FlavorSet::retail()},
                                   {"Overridden", core::FlavorSet::retail()},
                                   {"PlainFrame", core::FlavorSet::retail()},
                                   {"SameName", core::FlavorSet::retail()}}));
  for (const char* line : {"  Frame flavor map: 7 non-universal entries\n",
                           "  Found 8 unique named frames in XML, 1 mixin tables referenced\n",
                           "  Inferred fields/methods on 1 frame globals from FrameXML Lua\n",
                           "  Emitted 2 frame globals (1 with inferred fields/methods)\n",
                           "  Parent-class corrections: 1 frames\n"}) {
    EXPECT_NE(log.find(CLASSIC_LOG + line), std::string::npos) << line << log;
  }

  std::vector<std::string> mismatched;
  testing::internal::CaptureStderr();
  // Four scans against one flavor cannot be paired by position, so the map comes back empty and
  // its log line is not written.
  EXPECT_TRUE(write_frame_global_sections(mismatched, scans, {}, {core::FlavorSet::retail()}, defined, {}).empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Frame flavor map"), std::string::npos);
}

}  // namespace
}  // namespace orvane::stub_gen

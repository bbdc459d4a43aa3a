// What the full regeneration over the full stand-ins writes: every generated file in the files
// blob, the stand-ins' content in each, the in-place edits of the annotations clone, and the
// regenerated blobs read back (the store, dump-stubs, check).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/regeneration_full_run.hpp"

namespace orvane::stub_gen {
namespace {

using namespace regen_test;

TEST(RegenerateStubs, FullRunEmbedsEveryGeneratedFile) {
  const FullRun& run = full_run();
  for (const char* name : {"BlizzardAPI.lua", "BlizzardEnums.lua", "BlizzardEvents.lua", "BlizzardStructures.lua",
                           "CVars.lua", "ClassicGlobals.lua", "Constants.lua", "FrameXMLTemplates.lua",
                           "FrameXMLUtilities.lua", "GlobalColors.lua", "GlobalStrings.lua", "GlobalVariables.lua",
                           "InferredFields.lua", "InferredReturns.lua", "ScriptObjectMethods.lua", "WikiGlobals.lua"}) {
    const std::string text = generated_text(run, name);
    EXPECT_TRUE(text.starts_with("---@meta _\n")) << name;
    // Every generated file is read by the analysis; none may hold a syntax error.
    EXPECT_TRUE(syntax::parser::parse(text).errors().empty()) << name;
  }
}

// The in-place editors of the annotations clone: the stand-in accessors on GameTooltip
// and the case-insensitive aliases.
TEST(RegenerateStubs, FullRunEditsTheAnnotationsCloneInPlace) {
  const FullRun& run = full_run();
  const fs::path core = run.regeneration.sources->clones_dir() / "vscode-wow-api" / "Annotations" / "Core";
  const std::string tooltip = read_text(core / "Widget" / "Frame" / "GameTooltip.lua");
  EXPECT_NE(tooltip.find("\n-- Tooltip data accessors: each forwards its arguments to C_TooltipInfo's same-named "
                         "getter (Set → Get)\n"),
            std::string::npos);
  EXPECT_NE(tooltip.find("\n---@param itemLocation ItemLocationMixin\nfunction "
                         "GameTooltip:SetItemLocationStandIn(itemLocation) end\n"),
            std::string::npos);
  EXPECT_NE(tooltip.find("function GameTooltip:SetHyperlink(itemString_or_itemLink, optionalArg1, optionalArg2, "
                         "hideVendorPrice) end"),
            std::string::npos);
  EXPECT_NE(tooltip.find("function GameTooltip:SetStandIn"), std::string::npos);
  EXPECT_EQ(tooltip.find("SetUndocumentedStandIn"), std::string::npos);
  EXPECT_TRUE(has_line(run.first.err, "[INFO  orvane_stub_gen::stub_gen::case_insensitive]   Case-insensitive "
                                      "aliases: marked 11"));
  const std::string ui_type = read_text(core / "Widget" / "UIType" / "UIType.lua");
  for (const char* name : {"FramePoint", "DrawLayer", "ClickButton", "Orientation"}) {
    EXPECT_NE(ui_type.find(std::string("---@alias (case-insensitive) ") + name), std::string::npos) << name;
  }
}

// The secret-value rules of the stand-in documentation, written into the generated files and
// the annotations clone.
TEST(RegenerateStubs, FullRunWritesTheSecretValueLines) {
  const FullRun& run = full_run();
  const std::string api = generated_text(run, "BlizzardAPI.lua");
  const std::size_t health = api.find("function C_SecretExample.GetUnitHealthExample(unit) end");
  ASSERT_NE(health, std::string::npos);
  const std::string health_block = api.substr(api.rfind("---[Documentation]", health), health - api.rfind("---[Documentation]", health));
  EXPECT_NE(health_block.find("---@return secret<number> health"), std::string::npos) << health_block;
  EXPECT_NE(health_block.find("---@secret-"), std::string::npos) << health_block;
  // A documented event's secret lines follow its own event line.
  const std::string events = generated_text(run, "BlizzardEvents.lua");
  const std::size_t event = events.find("---@event FrameEvent \"SECRET_EXAMPLE_HEALTH_CHANGED\"\n");
  ASSERT_NE(event, std::string::npos);
  EXPECT_EQ(events.compare(events.find('\n', event) + 1, 11, "---@secret-"), 0) << events.substr(event, 300);
  // The Lua library's numeric parameters in the clone's own files.
  const fs::path lua = run.regeneration.sources->clones_dir() / "vscode-wow-api" / "Annotations" / "Core" / "Lua";
  bool untainted = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(lua)) {
    if (read_text(entry.path()).find("\n---@secret-args untainted ") != std::string::npos) untainted = true;
  }
  EXPECT_TRUE(untainted);
}

// The game-data stand-in's tables: a CR LF line, an empty line, a name starting with a
// digit, a repeated name; colours beyond 32 bits or in hexadecimal left out.
TEST(RegenerateStubs, FullRunWritesTheGameDataAndClassicStubsFromTheStandIns) {
  const FullRun& run = full_run();
  EXPECT_EQ(generated_text(run, "GlobalStrings.lua"),
            "---@meta _\n-- WoW global string constants (auto-generated from wago.tools build 11.0.2.56421)\n\n"
            "ACCEPT = \"Accept\"\n"
            "CANCEL = \"Cancel Order\"\n"
            "ERR_TOO_FAR = \"You are too far away, \\\"friend\\\".\"\n");
  EXPECT_EQ(generated_text(run, "GlobalColors.lua"),
            "---@meta _\n-- WoW global color constants (auto-generated from wago.tools GlobalColor DB2)\n\n"
            "---@type colorRGBA\nGREEN_FONT_COLOR = nil\n---@type string\nGREEN_FONT_COLOR_CODE = \"|cff190100\"\n"
            "---@type colorRGBA\nRED_FONT_COLOR = nil\n---@type string\nRED_FONT_COLOR_CODE = \"|cffff4040\"\n"
            "---@type colorRGBA\nSTAND_IN_BLUE = nil\n---@type string\nSTAND_IN_BLUE_CODE = \"|cff0000ff\"\n"
            "---@type colorRGBA\nSTAND_IN_RED = nil\n---@type string\nSTAND_IN_RED_CODE = \"|cffff0000\"\n"
            "---@type colorRGBA\nSTAND_IN_WHITE = nil\n---@type string\nSTAND_IN_WHITE_CODE = \"|cffffffff\"\n");
  EXPECT_TRUE(generated_text(run, "GlobalVariables.lua")
                  .starts_with("---@meta _\n-- WoW global variables (auto-generated from BlizzardInterfaceResources)\n\n"));
  EXPECT_TRUE(generated_text(run, "ClassicGlobals.lua")
                  .starts_with("---@meta _\n-- WoW API stubs missing from retail: Classic, Classic Era, Forever "
                               "(auto-generated from warcraft.wiki.gg)\n"));
  const std::string classic_info = "[INFO  orvane_stub_gen::stub_gen::classic] ";
  const std::string globals_info = "[INFO  orvane_stub_gen::stub_gen::globals_csv] ";
  EXPECT_TRUE(has_line(run.first.err, globals_info + "  GlobalColors: 5 emitted (5 total in DB2)")) << run.first.err;
  EXPECT_TRUE(has_line(run.first.err, globals_info + "  GlobalStrings: 3 constants"));
  EXPECT_NE(run.first.err.find(classic_info + "  Documented: "), std::string::npos);
}

bool has_block(const std::string& text, const std::string& block) { return text.find(block) != std::string::npos; }

// The documentation, FrameXML Lua and event files of the stand-in live branch, through the
// six files the documentation converters write: the hand-made entries' exact text, the
// near misses left out, and the seeded bulk present.
TEST(RegenerateStubs, FullRunWritesTheDocumentationStubsFromTheStandInSources) {
  const FullRun& run = full_run();
  const std::string link = "---[Documentation](https://warcraft.wiki.gg/wiki/";
  // The .LUA file, the sub-folder's file, the header with its brace and the entry without a
  // type add nothing to the 600 seeded functions, the two hand-made ones, the twelve of the
  // secret-value examples and the 63 tooltip getters.
  EXPECT_TRUE(has_line(run.first.err, "[INFO  orvane_stub_gen::stub_gen::blizzard]   Parsed Blizzard API docs: 677 "
                                      "functions, 122 events, 124 structures, 2 script objects, 7 predicates"));

  const std::string api = generated_text(run, "BlizzardAPI.lua");
  EXPECT_TRUE(api.starts_with(
      "---@meta _\n-- WoW API function stubs (auto-generated from Blizzard_APIDocumentationGenerated)\n\n"));
  EXPECT_TRUE(has_line(api, "C_ExampleSystem = {}"));
  EXPECT_TRUE(has_line(api, "C_Generated001 = {}"));
  EXPECT_TRUE(has_block(api, link + "API_C_ExampleSystem.GetExampleInfo)\n---@param exampleID number\n"
                                    "---@return ExampleInfo? info\n"
                                    "function C_ExampleSystem.GetExampleInfo(exampleID) end\n\n"));
  // The secret-value pass marks this entry's scalar return and its argument policy.
  for (const char* line : {"---@param filter? string", "---@param kind Enum.ExampleKind",
                           "---@return Enum.ExampleKind[] kinds", "---@return secret<boolean>? isComplete",
                           "---@secret-args tainted",
                           "function C_ExampleSystem.GetExampleKinds(filter, kind) end"}) {
    EXPECT_TRUE(has_line(api, line)) << line;
  }
  for (const char* absent : {"ExampleEntryWithoutType", "UpperExtensionFunction", "NestedExampleFunction",
                             "SameLineBraceFunction", "SpinExampleGadget", "NavigateToExamplePage"}) {
    EXPECT_EQ(api.find(absent), std::string::npos) << absent;
  }

  const std::string structures = generated_text(run, "BlizzardStructures.lua");
  EXPECT_TRUE(has_block(structures, "---@class ExampleInfo\n---@field exampleID number\n---@field name string\n"
                                    "---@field kind Enum.ExampleKind\n---@field color ColorMixin?\n"
                                    "---@field childIDs number[]\n\n"));
  EXPECT_TRUE(has_line(structures, "---@class Generated001Record1"));

  const std::string methods = generated_text(run, "ScriptObjectMethods.lua");
  // The stand-in annotations declare no Browser class, so the file declares it.
  EXPECT_TRUE(has_block(methods, "-- Browser methods from Blizzard ScriptObject API (SimpleBrowserAPI)\n"
                                 "---@class Browser : Frame\nlocal Browser = {}\n\n"
                                 "---@param pageName string\n---@return boolean navigated\n"
                                 "function Browser:NavigateToExamplePage(pageName) end\n\n"
                                 "function Browser:ClearExampleHistory(...) end\n\n"));
  EXPECT_EQ(methods.find("SpinExampleGadget"), std::string::npos);
  EXPECT_TRUE(has_line(run.first.err,
                       "[DEBUG orvane_stub_gen::stub_gen::blizzard] Unmapped ScriptObject API: ExampleGadgetAPI"));

  const std::string enums = generated_text(run, "BlizzardEnums.lua");
  EXPECT_TRUE(has_block(enums, "---@enum Enum.ExampleKind\nEnum.ExampleKind = {None = 0, Small = 1, Large = 2}\n\n"));
  EXPECT_TRUE(has_line(enums, "---@alias ExampleKind Enum.ExampleKind"));
  EXPECT_TRUE(has_line(enums, "---@enum Enum.Generated060Kind10"));

  // Its sub-tables come with the live LuaEnum.lua download; the header is written either way.
  const std::string constants = generated_text(run, "Constants.lua");
  EXPECT_TRUE(constants.starts_with("---@meta _\n\n---@class Constants\n"));
  if (run.first.err.find("LuaEnum.lua (live): fetch failed") == std::string::npos) {
    // A field without its comma is left out; a comma inside a string ends the value.
    EXPECT_TRUE(has_block(constants, "---@field ExampleTexts Constants.ExampleTexts\nConstants = {}\n\n"));
    EXPECT_TRUE(has_block(constants, "---@class Constants.ExampleLimits\n---@field MAX_EXAMPLES number\n"
                                     "---@field MIN_EXAMPLES number\n\n---@class Constants.ExampleTexts\n"
                                     "---@field GREETING string\n\n"));
    EXPECT_TRUE(has_block(enums, "---@enum Enum.ExampleLuaEnumKind\n"
                                 "Enum.ExampleLuaEnumKind = {First = 0, Second = -1}\n\n"));
  }

  const std::string events = generated_text(run, "BlizzardEvents.lua");
  EXPECT_TRUE(has_block(events, link + "EXAMPLE_UPDATED)\n---@event FrameEvent \"EXAMPLE_UPDATED\"\n"
                                       "---@param exampleID number\n---@param position? Vector2DMixin\n\n"));
  for (const char* name : {"PLAYER_LOGIN", "UNIT_HEALTH", "GENERATED_EVENT_001", "GENERATED_001_EVENT_1"}) {
    EXPECT_TRUE(has_line(events, std::string("---@event FrameEvent \"") + name + "\"")) << name;
  }
  EXPECT_EQ(events.find("eventName"), std::string::npos);
}

// The stand-in live CVars.lua: each name once, in byte order.
TEST(RegenerateStubs, FullRunWritesTheCVarAliasOfTheLiveResources) {
  const FullRun& run = full_run();
  EXPECT_EQ(generated_text(run, "CVars.lua"),
            "---@meta _\n"
            "---@alias CVar string\n"
            "---|\"Sound_EnableAllSound\"\n"
            "---|\"autoLootDefault\"\n"
            "---|\"cameraDistanceMaxZoomFactor\"\n");
  const std::string sources_info = "[INFO  orvane_stub_gen::stub_gen::sources]   ";
  for (const char* line : {"CVars: 3 CVar names generated", "Flavor map: 4 non-universal entries",
                           "Found 3 classic-only APIs", "Found 1 classic-only FrameXML functions",
                           "Classic-only widget methods needing stubs: 2"}) {
    EXPECT_TRUE(has_line(run.first.err, sources_info + line)) << line;
  }
  EXPECT_EQ(run.first.err.find("FAILED to fetch"), std::string::npos);
}

// The template classes and utility tables of the stand-in UI source: the hand-made examples in
// both texts, and both texts free of syntax errors.
TEST(RegenerateStubs, FullRunWritesTheFrameXmlTemplatesAndUtilities) {
  const FullRun& run = full_run();
  const std::string templates = generated_text(run, "FrameXMLTemplates.lua");
  const std::string utilities = generated_text(run, "FrameXMLUtilities.lua");
  const std::string link = "---[Source](https://github.com/Gethe/wow-ui-source/blob/live/Interface/AddOns/"
                           "Blizzard_ExampleTemplates/";
  for (const std::string& line :
       {link + "ExampleTemplates.xml#L5)",
        std::string("---@class ExampleTemplate : Frame, BackdropTemplate, ExampleMixin, ClassicBackdropTemplate"),
        std::string("---@field CloseButton Button"), std::string("---@field tabCount number"),
        std::string("---@field classicOnly number"), link + "Example%20Blank.xml#L2)",
        std::string("---@class ExampleTwoLineTemplate : Button")}) {
    EXPECT_TRUE(has_line(templates, line)) << line;
  }
  for (const char* absent : {"ExampleFontTemplate", "ExampleFontFamilyTemplate", "ExampleUpperCaseFileTemplate", "CommentedOutTemplate",
                             "---@class ExampleFrame "}) {
    EXPECT_EQ(templates.find(absent), std::string::npos) << absent;
  }
  EXPECT_TRUE(has_line(templates, "---@class ExampleSelfTemplate : Frame"));
  for (const char* line : {"ExampleUtil = {}", "function ExampleUtil.Create(a, b) end", "---@return BarMixin",
                           "function Foo.New(owner, size) end", "---@class ExampleMixin : BaseMixin"}) {
    EXPECT_TRUE(has_line(utilities, line)) << line;
  }
  EXPECT_TRUE(syntax::parser::parse(templates).errors().empty());
  EXPECT_TRUE(syntax::parser::parse(utilities).errors().empty());
}

// The stand-in UI source's inferences, typed returns of
// wanted global functions (a file that does not parse included), a field assigned to a
// stub class, and their count lines.
TEST(RegenerateStubs, FullRunWritesTheStandInUiSourcesInferences) {
  const FullRun& run = full_run();
  EXPECT_EQ(generated_text(run, "InferredReturns.lua"),
            "---@meta _\n-- FrameXML function return types (auto-inferred by analysis engine)\n\n"
            "---@return string\nfunction InferenceBroken_GetName() end\n\n"
            "---@return {a: ?, b: ?}\nfunction InferenceStandInUtil.Create(a, b) end\n\n"
            "---@return number\nfunction InferenceStandInUtil:Count() end\n\n"
            // Defined after a multi-line assignment whose first line became a comment.
            "---@return true\nfunction InferenceStandIn_AfterLater() end\n\n"
            "---@return number\nfunction InferenceStandIn_GetCount(a, b) end\n\n"
            "---@return string?\nfunction InferenceStandIn_GetLabel(flag) end\n\n"
            "---@return {... 64 fields}\nfunction TooltipDataHandlerMixin:GetAccessors() end\n\n");
  EXPECT_EQ(generated_text(run, "InferredFields.lua"),
            "---@meta _\n-- Runtime fields discovered from wow-ui-source (auto-generated by analysis engine)\n\n"
            "---@class ExampleTemplate\n---@field items any\n\n"
            "---@class GameTooltip\n---@field inferenceStandInField any?\n\n"
            "---@class InferenceStandInUtil\n---@field Later any?\n\n");
  EXPECT_TRUE(has_line(run.first.err, "[INFO  orvane_stub_gen::stub_gen::framexml]   InferredReturns: 7 functions "
                                      "with inferred return types (0 skipped, already annotated)"));
  EXPECT_TRUE(has_line(run.first.err, "[INFO  orvane_stub_gen::stub_gen::framexml]   InferredFields: 3 classes, 2 "
                                      "total fields (1 assigned by template OnLoad handlers)"));
}

// Pass 2 reads the inferred returns: an inferred global function of the stand-in UI source
// carries them in the loaded store.
TEST(RegenerateStubs, AnInferredFunctionCarriesItsReturnsInTheLoadedStore) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  auto loaded = engine::pre_globals::blob::load_precomputed_stubs_from(run.first_outputs);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const auto& store = loaded.value().globals;
  const auto found = store.scope0_symbols.find(engine::analysis::model::SymbolName::name("InferenceStandIn_GetCount"));
  ASSERT_NE(found, store.scope0_symbols.end());
  const auto& versions = store.symbols.get(found->second.position()).versions;
  ASSERT_FALSE(versions.empty());
  ASSERT_TRUE(versions[0].resolved && versions[0].resolved->function_index());
  const auto& function = store.functions.get(versions[0].resolved->function_index()->position());
  EXPECT_EQ(function.return_annotations.size(), 1u);
}

// A copy of the binary in `sandbox` with the blobs in `stubs` beside it.
fs::path binary_with_stubs(const fs::path& stubs, const fs::path& sandbox) {
  const fs::path binary = sandbox / "bin" / "orvane_ls";
  fs::create_directories(binary.parent_path() / "stubs");
  fs::copy_file(ORVANE_LS_BINARY, binary);
  for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst"}) {
    fs::copy_file(stubs / name, binary.parent_path() / "stubs" / name);
  }
  return binary;
}

// What `check` prints for the add-on with the blobs in `stubs` beside a copy of the binary.
test::ProcessResult check_with_stubs(const fs::path& stubs, const fs::path& sandbox) {
  const fs::path binary = binary_with_stubs(stubs, sandbox);
  const fs::path addon = sandbox / "GuildLedger";
  fs::copy(fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger", addon, fs::copy_options::recursive);
  test::ProcessOptions options;
  options.cwd = sandbox.string();
  return test::run_process({binary.string(), "check", addon.string()}, options);
}

// The regeneration leaves out the vendor Wiki.lua (its generated replacement is not
// built yet), the only vendor file that declares CreateFrame; our override
// NamedFrameGlobals.lua declares it too, so the add-on checks alike on both.
TEST(RegenerateStubs, RegeneratedBlobsCheckTheAddOnLikeThePackedOnes) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  test::TempDir packed_sandbox, regenerated_sandbox;
  const test::ProcessResult packed = check_with_stubs(ORVANE_PACKED_STUBS_DIR, packed_sandbox.path());
  const test::ProcessResult regenerated =
      check_with_stubs(run.first_outputs, regenerated_sandbox.path());
  EXPECT_EQ(regenerated.status, packed.status);
  EXPECT_EQ(regenerated.out, packed.out);
  EXPECT_NE(packed.out.find("Broken.lua:5:3: error[syntax]"), std::string::npos) << packed.out;
  EXPECT_EQ(regenerated.out.find("undefined global 'CreateFrame'"), std::string::npos) << regenerated.out;
}

// dump-stubs lists the store's global names: the stand-in documentation's namespaces and
// Enum as tables, and the wiki pages' functions with the types of their stubs.
TEST(RegenerateStubs, DumpStubsFromTheRegeneratedBlobsListsTheDocumentedGlobals) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  test::TempDir sandbox;
  const fs::path binary = binary_with_stubs(run.first_outputs, sandbox.path());
  const test::ProcessResult dumped = test::run_process({binary.string(), "dump-stubs"});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  const std::vector<std::pair<std::string, std::string>> pages = stand_ins::wiki_stub_pages();
  for (const std::string& line :
       {std::string("C_ExampleSystem\ttable"), std::string("C_SecretExample\ttable"), std::string("C_Generated001\ttable"),
        std::string("C_TooltipInfo\ttable"), std::string("Enum\ttable"),
        pages[0].first.substr(4) + "\tfun(unit: string):boolean",
        pages[1].first.substr(4) + "\tfun(unit: string, showServer?: boolean):number"}) {
    EXPECT_TRUE(has_line(dumped.out, line)) << line;
  }
}

// The embedded vendor files carry what the in-place editors of the clone added.
TEST(RegenerateStubs, FullRunEmbedsTheSecretValueLinesAccessorsAndAliases) {
  const FullRun& run = full_run();
  const std::string core = "vendor/Annotations/Core/";
  const std::string ui_type = embedded_text(run, core + "Widget/UIType/UIType.lua");
  for (const char* name : {"FramePoint", "DrawLayer", "ClickButton", "Orientation"}) {
    EXPECT_NE(ui_type.find(std::string("---@alias (case-insensitive) ") + name), std::string::npos) << name;
  }
  const std::string tooltip = embedded_text(run, core + "Widget/Frame/GameTooltip.lua");
  EXPECT_NE(tooltip.find("\n---@param itemLocation ItemLocationMixin\nfunction "
                         "GameTooltip:SetItemLocationStandIn(itemLocation) end\n"),
            std::string::npos);
  EXPECT_TRUE(has_block(embedded_text(run, core + "Lua/bit.lua"),
                        "---@nodiscard\n---@secret-args untainted a\nfunction bit.bnot(a) end\n"));
  EXPECT_TRUE(has_line(embedded_text(run, core + "Lua/string.lua"), "---@secret-args untainted i j"));
  // The generated texts: a secret function's lines and return type, an event's line.
  EXPECT_TRUE(has_block(generated_text(run, "BlizzardAPI.lua"),
                        "---@return secret<number> health\n---@return boolean shown\n"
                        "---@secret-when SecretWhenUnitHealthMaxRestricted Maximum health is secret while restricted.\n"
                        "---@secret-args tainted\n---@secret-unless unit player pet\n"
                        "function C_SecretExample.GetUnitHealthExample(unit) end\n"));
  EXPECT_TRUE(has_block(generated_text(run, "BlizzardEvents.lua"),
                        "---@event FrameEvent \"SECRET_EXAMPLE_HEALTH_CHANGED\"\n---@secret-when SecretWhenInCombat\n"
                        "---@param unitTarget UnitToken\n---@param amount secret<number>\n"));
}

// The stubs of WikiGlobals.lua one by one: the blocks between its empty lines.
std::vector<std::string> wiki_globals_stubs(const std::string& text) {
  std::vector<std::string> stubs;
  std::size_t at = text.find("\n\n");
  while (at != std::string::npos) {
    const std::size_t next = text.find("\n\n", at + 2);
    std::string stub = text.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    if (!stub.empty()) stubs.push_back(std::move(stub));
    at = next;
  }
  return stubs;
}

// The stand-in pages give their stubs, the unparseable one its plain fallback, and the
// subpage its overload above the definition; CreateFrame, which the overrides declare, is
// left to them.
TEST(RegenerateStubs, FullRunWritesTheWikiGlobalsOfTheStandInPages) {
  const FullRun& run = full_run();
  const std::string wiki = generated_text(run, "WikiGlobals.lua");
  ASSERT_TRUE(wiki.starts_with("---@meta _\n-- Wiki-documented WoW API stubs (auto-generated from warcraft.wiki.gg)\n\n"))
      << wiki.substr(0, 200);
  const std::vector<std::pair<std::string, std::string>> pages = stand_ins::wiki_stub_pages();
  std::vector<std::string> names;
  for (const auto& page : pages) names.push_back(page.first.substr(4));
  const std::string link = "---[Documentation](https://warcraft.wiki.gg/wiki/API_";
  for (const std::string& block :
       {link + names[0] + ")\n---@param unit string\n---@return boolean\nfunction " + names[0] + "(unit) end\n",
        link + names[1] + ")\n---@param unit string\n---@param showServer? boolean\n---@return number count\n"
                          "---@overload fun(unit: string, index: number): number\nfunction " +
            names[1] + "(unit, showServer) end\n",
        link + names[3] + ")\n---@param slot number\n---@param kind string\n---@return string name\n"
                          "---@return number? index\nfunction " +
            names[3] + "(slot, kind) end\n",
        link + names[4] + ")\n---@param spellID number\n---@overload fun(spellName: any, rank: any)\nfunction " +
            names[4] + "(spellID) end\n",
        link + names[5] + ")\n---@return ...any\nfunction " + names[5] + "(...) end\n"}) {
    EXPECT_TRUE(has_block(wiki, "\n" + block)) << block;
  }
  EXPECT_EQ(names[2], names[1] + "/Alt");
  EXPECT_EQ(wiki.find("/Alt"), std::string::npos);
  EXPECT_EQ(wiki.find("function CreateFrame("), std::string::npos);
  const std::vector<std::string> stubs = wiki_globals_stubs(wiki);
  EXPECT_GT(stubs.size(), 1000u);
  for (const std::string& stub : stubs) {
    EXPECT_TRUE(syntax::parser::parse(stub).errors().empty()) << stub;
  }
}

// The flavor bits of the function a global of the regenerated store names, or -1.
int regenerated_function_flavors(const engine::analysis::model::PreResolvedGlobals& store, const std::string& name) {
  const auto found = store.scope0_symbols.find(engine::analysis::model::SymbolName::name(name));
  if (found == store.scope0_symbols.end()) return -1;
  const auto& versions = store.symbols.get(found->second.position()).versions;
  if (versions.empty() || !versions[0].resolved || !versions[0].resolved->function_index()) return -1;
  return store.functions.get(versions[0].resolved->function_index()->position()).flavors.bits();
}

// The classic and classic era resources list this name and retail's do not.
TEST(RegenerateStubs, AClassicOnlyFunctionKeepsItsFlavorMaskInTheRegeneratedBlob) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  auto loaded = engine::pre_globals::blob::load_precomputed_stubs_from(run.first_outputs);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const auto& store = loaded.value().globals;
  EXPECT_EQ(regenerated_function_flavors(store, "GetClassicPairInfo"), 6);
  const int everywhere = regenerated_function_flavors(store, "GetTime");
  EXPECT_NE(everywhere, -1);
  EXPECT_NE(everywhere, 6);
}

// The stand-in page of a widget method the annotation set links without annotating:
// its parameters go under the link line, in the clone and in the files blob.
TEST(RegenerateStubs, FullRunEnrichesAnUnannotatedWidgetMethodFromItsPage) {
  const FullRun& run = full_run();
  const std::string enriched = "---[Documentation](https://warcraft.wiki.gg/wiki/API_Minimap_PingLocation)\n"
                               "---@param x number\n---@param y number\nfunction Minimap:PingLocation(x, y) end\n";
  const fs::path file = fs::path("Annotations") / "Core" / "Widget" / "Frame" / "Minimap.lua";
  const std::string cloned = read_text(run.regeneration.sources->clones_dir() / "vscode-wow-api" / file);
  EXPECT_NE(cloned.find(enriched), std::string::npos) << cloned;
  // The neighbour without a page is left as it was.
  EXPECT_NE(cloned.find("API_Minimap_SetArchBlobInsideAlpha)\nfunction Minimap:SetArchBlobInsideAlpha(alpha) end\n"),
            std::string::npos);
  const std::string wiki_info = "[INFO  orvane_stub_gen::stub_gen::wiki] ";
  EXPECT_TRUE(has_line(run.first.err, wiki_info + "  Enriched 1 widget methods with wiki annotations"));
}

}  // namespace
}  // namespace orvane::stub_gen

// The regenerate-stubs command through the real binary against stand-ins of its three
// repositories (git's URL rewriting points the built-in addresses at them): the full
// run, its progress and timing lines, the sources it finds missing and the files it
// leaves in its work folder, the endings, and the old blobs left byte-identical by
// every stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/regex.hpp"
#include "syntax/parser.hpp"
#include "stub_gen/orchestrate/regeneration_run.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"
#include "stub_source_stand_ins/stub_source_stand_ins.hpp"
#include "stub_source_stand_ins/wiki_stub_pages.hpp"
#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using stand_ins::AnnotationsSize;
using stand_ins::StubSourceStandIns;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& each : lines_of(text)) {
    if (each == line) return true;
  }
  return false;
}

std::size_t line_index(const std::vector<std::string>& lines, const std::string& start) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) == 0) return i;
  }
  return lines.size();
}

const std::string ORCHESTRATE = "orvane_stub_gen::stub_gen::orchestrate] ";
const std::string ERROR_LINE = "[ERROR " + ORCHESTRATE;
const std::string INFO_LINE = "[INFO  " + ORCHESTRATE;
const std::string SOURCES_INFO_LINE = "[INFO  orvane_stub_gen::stub_gen::sources] ";

std::vector<std::string> work_folders_in(const fs::path& temp) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("orvane-ls-stub-gen-", 0) == 0) names.push_back(name);
  }
  return names;
}

// A test's own stand-ins and a way to run the command against them.
struct Regeneration {
  test::TempDir dir;
  std::unique_ptr<StubSourceStandIns> sources;

  explicit Regeneration(AnnotationsSize size) : sources(std::make_unique<StubSourceStandIns>(dir.path() / "s", size)) {}

  test::ProcessResult run(std::map<std::string, std::optional<std::string>> extra = {}, const char* log = "info") const {
    test::ProcessOptions options;
    options.env = sources->child_env();
    options.env["ORVANE_LS_LOG"] = log;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    for (auto& [name, value] : extra) options.env[name] = value;
    options.timeout_seconds = 240;
    return test::run_orvane_ls({"regenerate-stubs"}, options);
  }

  // Old outputs whose bytes every stop must leave as they are.
  void place_old_outputs() const {
    for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst", "precomputed-provenance.txt"}) {
      std::ofstream(sources->output_dir() / name, std::ios::binary) << "old " << name;
    }
  }
  void expect_old_outputs(const std::string& what) const {
    for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst", "precomputed-provenance.txt"}) {
      EXPECT_EQ(read_text(sources->output_dir() / name), std::string("old ") + name) << what << ": " << name;
    }
  }
};

// The full-size success run, made once and read by several tests.
struct FullRun {
  Regeneration regeneration{AnnotationsSize::Full};
  test::ProcessResult first;
  std::vector<std::string> clones_after_first;
  std::vector<stand_ins::RecordedRequest> http_requests_after_first;
  // Both blobs after the first run and after a second run over the same sources.
  std::pair<std::string, std::string> first_blobs;
  test::ProcessResult second;
  std::pair<std::string, std::string> second_blobs;
};

std::pair<std::string, std::string> blob_bytes(const fs::path& out) {
  return {read_text(out / "precomputed.bin.zst"), read_text(out / "precomputed-files.bin.zst")};
}

const FullRun& full_run() {
  static const FullRun* run = [] {
    auto* made = new FullRun;
    made->regeneration.place_old_outputs();
    made->first = made->regeneration.run({}, "debug");
    made->http_requests_after_first = made->regeneration.sources->http().requests();
    for (const fs::directory_entry& entry : fs::directory_iterator(made->regeneration.sources->clones_dir())) {
      made->clones_after_first.push_back(entry.path().filename().string());
    }
    std::sort(made->clones_after_first.begin(), made->clones_after_first.end());
    if (made->first.status == 0) {
      made->first_blobs = blob_bytes(made->regeneration.sources->output_dir());
      made->second = made->regeneration.run();
      made->second_blobs = blob_bytes(made->regeneration.sources->output_dir());
    }
    return made;
  }();
  return *run;
}

const std::string ABORT_MESSAGE_TAIL =
    " data source(s) failed or returned insufficient data. This usually indicates a network failure or upstream "
    "repo structure change. Check the log output above for errors.";

std::vector<std::string> source_failure_lines(const std::string& err) {
  std::vector<std::string> failures;
  const std::string lead = ERROR_LINE + "Data source failure: ";
  for (const std::string& line : lines_of(err)) {
    if (line.rfind(lead, 0) == 0) failures.push_back(line.substr(lead.size()));
  }
  return failures;
}

fs::path only_work_folder(const StubSourceStandIns& sources) {
  const std::vector<std::string> work = work_folders_in(sources.temp_dir());
  return work.size() == 1 ? sources.temp_dir() / work[0] : fs::path();
}

// A file's text as the files blob of the full run holds it under `key` ("" when it holds none).
std::string embedded_text(const FullRun& run, const std::string& key) {
  static const engine::pre_globals::blob::StubFileTexts* texts = [&] {
    return new engine::pre_globals::blob::StubFileTexts(
        engine::pre_globals::blob::load_stub_file_contents_from(run.regeneration.sources->output_dir()));
  }();
  const auto found = texts->find(key);
  return found == texts->end() || !found->second ? std::string() : *found->second;
}

std::string generated_text(const FullRun& run, const std::string& name) { return embedded_text(run, "generated/" + name); }

std::vector<std::string> file_names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// With the stand-ins at full size every data source passes its check.
TEST(RegenerateStubs, FullRunPassesEveryDataSourceCheck) {
  const FullRun& run = full_run();
  StubSourceStandIns& sources = *run.regeneration.sources;
  EXPECT_EQ(run.first.status, 0) << run.first.err;
  EXPECT_EQ(source_failure_lines(run.first.err), std::vector<std::string>{});
  EXPECT_EQ(run.first.err.find("Stub count below minimum"), std::string::npos);
  EXPECT_EQ(run.first.err.find("Stub regeneration aborted"), std::string::npos);
  for (const std::string_view branch : RESOURCE_BRANCHES) {
    EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "Resolved BlizzardInterfaceResources " + std::string(branch) +
                                             " commit: " + sources.resources().head(std::string(branch))))
        << branch;
  }
}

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

// A clone the user keeps (ORVANE_LS_PELLAM_CLONE) is edited in place once: a second run over
// it changes no byte.
TEST(RegenerateStubs, ASecondRunOverAKeptCloneChangesNoByteOfIt) {
  const FullRun& run = full_run();
  test::TempDir dir;
  stand_ins::run_fixture_git(dir.path(), {"clone", "-q", stand_ins::full_annotations_repo().url(), "kept"});
  const fs::path kept = dir.path() / "kept";
  const auto snapshot = [&kept] {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(kept); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path().filename() == ".git") {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) files[it->path().lexically_relative(kept).string()] = read_text(it->path());
    }
    return files;
  };
  const auto untouched = snapshot();
  // A cache of its own: the shared one holds the export the other tests expect to find.
  const std::map<std::string, std::optional<std::string>> env = {{"ORVANE_LS_PELLAM_CLONE", kept.string()},
                                                                 {"XDG_CACHE_HOME", (dir.path() / "cache").string()}};
  const test::ProcessResult first = run.regeneration.run(env);
  ASSERT_EQ(first.status, 0) << first.err;
  const auto edited = snapshot();
  EXPECT_NE(edited, untouched);
  const test::ProcessResult second = run.regeneration.run(env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(snapshot() == edited);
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

// Each row's first progress line, in run order, against the timing lines that close the rows.
TEST(RegenerateStubs, FullRunWritesEachRowsLinesBeforeTheTimingLineThatClosesIt) {
  const FullRun& run = full_run();
  const std::vector<std::string> lines = lines_of(run.first.err);
  const std::string timing = "[DEBUG " + ORCHESTRATE + "[TIMING] ";
  const auto timing_of = [&](std::size_t row) { return line_index(lines, timing + std::string(row_label(row))); };
  struct Case {
    std::string line;
    std::size_t row;
  };
  const std::vector<Case> cases = {
      {"Parsing Blizzard APIDocumentationGenerated (retail)...", 3},
      {"  Tooltip data accessors: 63 documented", 4},
      {"Fetching BlizzardInterfaceResources and computing branch diffs...", 4},
      {"Extracting retail constants and enums from APIDocumentation + FrameXML...", 5},
      {"  Extracted 2 numeric constants, 601 enumerations", 5},
      {"  Discovered 8 standalone FrameXML global functions", 5},
      {"Scanning FrameXML utility tables and mixins across 4 branch(es)...", 6},
      {"  Discovered 8 utility tables/mixins with methods", 6},
      {"Generating global stubs...", 7},
      {"Collecting wiki page names...", 8},
      {"  Widget methods needing enrichment: 231", 9},
      {"  Annotated widget methods with required params: 554", 9},
      {"Batch-fetching 1955 wiki pages...", 9},
      // The stand-in pages and one reached through a redirect; two redirects point at each other.
      {"  Got 39 wiki pages, 3 redirects", 9},
      {"Fetching LuaEnum.lua (classic_era + live + forever)...", 10},
      {"Generating classic stubs...", 10},
      {"Enriching widget stubs with wiki annotations...", 11},
      {"Applying secret-value annotations...", 11},
      {"  Wiki structures: parsed 0 of 0 undefined structure page(s): ", 11},
      {"  Existing vendor widget methods: 27532", 11},
      {"Generating CVar alias from BlizzardInterfaceResources...", 11},
      {"Generating wiki-documented global stubs...", 12},
      {"  Alternate-version pages: 1 giving 1 function(s) overloads", 12},
      {"  Existing names for dedup: ", 12},
      {"Generating ScriptObject widget method stubs...", 12},
      {"  Combined Enum.* sources: 624 total", 13},
      {"  Harvested 62 RegisterEvent names from wow-ui-source", 13},
      {"  FrameXML templates: 2287 found, 2286 emitted", 13},
      {"Scanning stubs...", 14},
      {"Building PreResolvedGlobals (pass 1)...", 16},
      {"Inferring FrameXML function return types via analysis engine...", 17},
      {"  8 FrameXML global function definitions to analyze", 17},
      {"  Inferred return types for 7 functions", 17},
      {"Discovering runtime fields from wow-ui-source...", 18},
      {"Re-scanning stubs with inferred returns (pass 2)...", 19},
      {"Building PreResolvedGlobals (pass 2)...", 20},
  };
  std::size_t previous = 0;
  for (const Case& c : cases) {
    const std::size_t at = line_index(lines, INFO_LINE + c.line);
    ASSERT_LT(at, lines.size()) << c.line << "\n" << run.first.err;
    EXPECT_GE(at, previous) << c.line;
    EXPECT_LT(at, timing_of(c.row)) << c.line;
    if (c.row > 3) EXPECT_GT(at, timing_of(c.row - 1)) << c.line;
    previous = at;
  }
  // Of the listed names the subpage goes to the overloads and CreateFrame, which the overrides
  // declare, to the dedup. Live's GlobalAPI.lua names that the listing lacks supplement them (one
  // has a stand-in page); the vendor stubs define most of those, which the dedup drops again.
  EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "  Supplemented wiki names with 12 retail API globals (1 with wiki "
                                                  "pages, 11 bare stubs)"));
  EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "  Wiki names after dedup: 1205 (filtered from vendor stubs)"));
  EXPECT_EQ(run.first.err.find("  Merged "), std::string::npos);
  // The annotation set's widget methods, the export giving one of their pages.
  const std::string wiki_info = "[INFO  orvane_stub_gen::stub_gen::wiki] ";
  EXPECT_TRUE(has_line(run.first.err, wiki_info + "  Found 231 widget methods needing wiki enrichment"));
  EXPECT_TRUE(has_line(run.first.err, wiki_info + "  Skipped: 230 no wiki page, 0 page but no parseable types"));
}

TEST(RegenerateStubs, FullRunEndsWithDoneAndWritesBothBlobsAndTheProvenance) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  const std::vector<std::string> lines = lines_of(run.first.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), INFO_LINE + "Done!");
  EXPECT_LT(line_index(lines, INFO_LINE + "Cleaning up temp dir..."), line_index(lines, INFO_LINE + "Done!"));

  const StubSourceStandIns& sources = *run.regeneration.sources;
  const fs::path out = sources.output_dir();
  auto loaded = engine::pre_globals::blob::load_precomputed_stubs_from(out);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const auto& store = loaded.value().globals;

  for (const std::string_view branch : RESOURCE_BRANCHES) {
    EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "Resolved BlizzardInterfaceResources " + std::string(branch) +
                                             " commit: " + sources.resources().head(std::string(branch))))
        << branch;
  }
  const std::string annotations_commit = sources.annotations().head("master");
  EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "Resolved vscode-wow-api commit: " + annotations_commit));

  const std::vector<std::string> provenance = lines_of(read_text(out / "precomputed-provenance.txt"));
  ASSERT_EQ(provenance.size(), 13u) << read_text(out / "precomputed-provenance.txt");
  EXPECT_EQ(provenance[0], "# orvane-ls precomputed stubs");
  EXPECT_TRUE(platform::Regex(R"(^# Generated: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)").find(provenance[1]))
      << provenance[1];
  EXPECT_EQ(provenance[2], "# Source: https://github.com/Ketho/vscode-wow-api.git @ " + annotations_commit);
  std::size_t at = 3;
  for (const char* branch : {"live", "classic_era", "classic", "forever"}) {
    EXPECT_EQ(provenance[at++], "# Source: https://github.com/Gethe/wow-ui-source.git @ " +
                                    sources.ui_source().head(branch).substr(0, 12) + " (branch: " + branch + ")");
  }
  for (const char* branch : {"live", "classic_era", "classic", "forever"}) {
    EXPECT_EQ(provenance[at++], "# Source: https://github.com/Ketho/BlizzardInterfaceResources.git @ " +
                                    sources.resources().head(branch) + " (branch: " + branch + ")");
  }
  EXPECT_EQ(provenance[11],
            "# Symbols: " + std::to_string(store.symbols.len()) + ", Functions: " +
                std::to_string(store.functions.len()) + ", Tables: " + std::to_string(store.tables.len()));
  const auto contents = engine::pre_globals::blob::load_stub_file_contents_from(out);
  EXPECT_GT(contents.size(), 1000u);
  EXPECT_EQ(provenance[12], "# Embedded source files: " + std::to_string(contents.size()));
  EXPECT_EQ(read_text(out / "precomputed-provenance.txt").back(), '\n');
  EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "Provenance written to: " + (out / "precomputed-provenance.txt").string()));

  // The work folder is gone after success; the clones stay.
  EXPECT_TRUE(work_folders_in(sources.temp_dir()).empty());
  EXPECT_EQ(run.clones_after_first,
            (std::vector<std::string>{"vscode-wow-api", "wow-ui-source-classic", "wow-ui-source-classic_era",
                                      "wow-ui-source-forever", "wow-ui-source-live"}));
}

TEST(RegenerateStubs, FullRunListsTheWikiCategoriesAndFetchesTheGameDataFromTheOrigin) {
  const FullRun& run = full_run();
  const std::string sources_info = "[INFO  orvane_stub_gen::stub_gen::sources]   ";
  for (const char* line : {"Category:API_functions: 1202 functions", "Category:API_functions/Removed: 2 functions",
                           "Category:API_functions/deprecated: 3 functions", "Category:API_functions/Noflavor: 0 functions",
                           "Discovered 1205 unique function names from wiki categories",
                           "Using retail build: 11.0.2.56421"}) {
    EXPECT_TRUE(has_line(run.first.err, sources_info + line)) << line << "\n" << run.first.err;
  }
  const std::string host = run.regeneration.sources->http().origin().substr(std::string("http://").size());
  EXPECT_TRUE(has_line(run.first.err, sources_info + "Fetching GlobalStrings from " + host + "..."));

  // Exactly the listing pages, the three game-data requests and the one export POST, each with
  // the generator's user agent.
  // Exactly the listing pages, the three game-data requests and the resource files, each with the
  // generator's user agent.
  std::vector<std::string> targets;
  for (const auto& request : run.http_requests_after_first) {
    EXPECT_EQ(request.method, request.target == "/wiki/Special:Export" ? "POST" : "GET") << request.target;
    EXPECT_EQ(request.header("user-agent"), "orvane-ls-stub-generator/1.0") << request.target;
    targets.push_back(request.target);
  }
  std::vector<std::string> expected = {
      stand_ins::wiki_listing_target("Category:API_functions", std::nullopt),
      stand_ins::wiki_listing_target("Category:API_functions", "500|page"),
      stand_ins::wiki_listing_target("Category:API_functions", "1000|page"),
      stand_ins::wiki_listing_target("Category:API_functions/Removed", std::nullopt),
      stand_ins::wiki_listing_target("Category:API_functions/deprecated", std::nullopt),
      stand_ins::wiki_listing_target("Category:API_functions/Noflavor", std::nullopt),
      "/api/builds/wow/latest",
      "/db2/GlobalStrings/csv?build=11.0.2.56421&locale=enUS",
      "/db2/GlobalColor/csv",
      "/wiki/Special:Export",
  };
  const stand_ins::GitFixtureRepo& resources = run.regeneration.sources->resources();
  for (const char* branch : {"classic_era", "live", "forever"}) {
    expected.push_back(stand_ins::resource_file_target(resources.head(branch), "LuaEnum.lua"));
  }
  for (const std::string_view branch : RESOURCE_BRANCHES) {
    for (const char* file : {"GlobalAPI.lua", "FrameXML.lua", "WidgetAPI.lua"}) {
      expected.push_back(stand_ins::resource_file_target(resources.head(std::string(branch)), file));
    }
  }
  expected.push_back(stand_ins::resource_file_target(resources.head("live"), "CVars.lua"));
  std::sort(targets.begin(), targets.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(targets, expected);
}

std::vector<std::string> timing_labels(const std::string& err) {
  const std::string timing = "[DEBUG " + ORCHESTRATE + "[TIMING] ";
  std::vector<std::string> labels;
  for (const std::string& line : lines_of(err)) {
    if (line.rfind(timing, 0) != 0) continue;
    const std::string rest = line.substr(timing.size());
    const std::string padded = rest.substr(0, rest.size() - std::min<std::size_t>(rest.size(), 10));
    labels.push_back(padded.substr(0, padded.find_last_not_of(' ') + 1));
  }
  return labels;
}

std::vector<std::string> row_labels(std::size_t first, std::size_t last, bool with_analyses) {
  std::vector<std::string> labels;
  for (std::size_t row = first; row <= last; ++row) {
    if (!with_analyses && row >= 17 && row <= 20) continue;
    labels.emplace_back(row_label(row));
  }
  return labels;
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

TEST(RegenerateStubs, TimingLinesAtDebugStandWhereTheirRowsEnd) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  const std::vector<std::string> lines = lines_of(run.first.err);
  const std::string timing = "[DEBUG " + ORCHESTRATE + "[TIMING] ";
  std::vector<std::string> labels;
  std::vector<std::size_t> where;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(timing, 0) != 0) continue;
    const std::string rest = lines[i].substr(timing.size());
    // The label padded to 40 (a longer one whole), one space, the seconds right-aligned in 8, "s".
    ASSERT_GE(rest.size(), 50u) << rest;
    EXPECT_EQ(rest.back(), 's') << rest;
    EXPECT_TRUE(platform::Regex(R"(^ *\d+\.\d\d$)").find(rest.substr(rest.size() - 9, 8))) << rest;
    EXPECT_EQ(rest[rest.size() - 10], ' ') << rest;
    const std::string padded = rest.substr(0, rest.size() - 10);
    const std::string label = padded.substr(0, padded.find_last_not_of(' ') + 1);
    EXPECT_EQ(padded.size(), std::max<std::size_t>(label.size(), 40)) << rest;
    labels.push_back(label);
    where.push_back(i);
  }
  ASSERT_EQ(labels, row_labels(1, 23, true));
  // Rows 21 and 22 follow the compressed files blob and the written main blob.
  EXPECT_EQ(lines[where[20] - 1].rfind(INFO_LINE + "  Compressed files blob: ", 0), 0u) << lines[where[20] - 1];
  EXPECT_EQ(lines[where[21] - 1].rfind(INFO_LINE + "Blob written to: ", 0), 0u) << lines[where[21] - 1];
  EXPECT_LT(where[22], line_index(lines, INFO_LINE + "Done!"));
  EXPECT_GT(where[22], line_index(lines, INFO_LINE + "Cleaning up temp dir..."));
}

TEST(RegenerateStubs, SecondRunAtInfoUpdatesTheCachedClonesInPlace) {
  const FullRun& run = full_run();
  const Regeneration& regeneration = run.regeneration;
  StubSourceStandIns& sources = *regeneration.sources;
  const fs::path live = sources.clones_dir() / "wow-ui-source-live";
  std::ofstream(live / ".git" / "orvane-marker") << "kept by an update in place";
  sources.ui_source().add_commit("live", "Interface/FrameXML/Added.lua", "Added = 1\n");

  const test::ProcessResult second = regeneration.run();
  EXPECT_EQ(second.status, run.first.status) << second.err;
  EXPECT_EQ(second.err.find("[TIMING]"), std::string::npos);
  EXPECT_EQ(second.err.find("could not update cached clone"), std::string::npos) << second.err;
  EXPECT_TRUE(fs::exists(live / ".git" / "orvane-marker"));
  EXPECT_TRUE(fs::exists(live / "Interface" / "FrameXML" / "Added.lua"));
  // Within a day the same names read the wiki export from the cache.
  const std::vector<std::string> second_lines = lines_of(second.err);
  const std::string cached = SOURCES_INFO_LINE + "  Using cached wiki export: " +
                             (sources.root() / "cache" / "orvane-ls" / "wiki-export-").string();
  const std::size_t cached_at = line_index(second_lines, cached);
  ASSERT_LT(cached_at, second_lines.size()) << second.err;
  EXPECT_TRUE(second_lines[cached_at].ends_with(" MB; set ORVANE_LS_REFRESH_WIKI to force refresh)"));
  EXPECT_EQ(second.err.find("  Fetching wiki export "), std::string::npos);
  if (second.status != 0) return;
  EXPECT_TRUE(has_line(second.err, INFO_LINE + "Cleaning up temp dir..."));
  EXPECT_TRUE(has_line(second.err, INFO_LINE + "Done!"));
  const std::string provenance = read_text(sources.output_dir() / "precomputed-provenance.txt");
  EXPECT_NE(provenance.find("@ " + sources.ui_source().head("live").substr(0, 12) + " (branch: live)"),
            std::string::npos)
      << provenance;
}

TEST(RegenerateStubs, FullRunExportsTheWikiPagesAndARefreshExportsThemAgain) {
  const FullRun& run = full_run();
  const std::string fetching = SOURCES_INFO_LINE + "  Fetching wiki export 1/1 (3910 titles)...";
  EXPECT_TRUE(has_line(run.first.err, fetching)) << run.first.err;
  const test::ProcessResult refreshed = run.regeneration.run({{"ORVANE_LS_REFRESH_WIKI", ""}});
  EXPECT_EQ(refreshed.status, run.first.status) << refreshed.err;
  EXPECT_TRUE(has_line(refreshed.err, fetching)) << refreshed.err;
  EXPECT_EQ(refreshed.err.find("  Using cached wiki export: "), std::string::npos);
}

// The same sources give the same bytes: nothing written depends on time, order or threads.
TEST(RegenerateStubs, ASecondIdenticalRunWritesByteIdenticalBlobs) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  ASSERT_EQ(run.second.status, 0) << run.second.err;
  EXPECT_FALSE(run.first_blobs.first.empty());
  EXPECT_TRUE(run.second_blobs.first == run.first_blobs.first);
  EXPECT_TRUE(run.second_blobs.second == run.first_blobs.second);
}

// Pass 2 reads the inferred returns: an inferred global function of the stand-in UI source
// carries them in the loaded store.
TEST(RegenerateStubs, AnInferredFunctionCarriesItsReturnsInTheLoadedStore) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  auto loaded = engine::pre_globals::blob::load_precomputed_stubs_from(run.regeneration.sources->output_dir());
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

// The main blob's write fails after the files blob and the provenance are in place: the
// pairing of a stop between the files, never a torn file.
TEST(RegenerateStubs, AMainBlobThatCannotBeWrittenLeavesTheNewFilesBlobBesideTheOldOne) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  test::TempDir out;
  fs::copy(fs::path(ORVANE_SOURCE_DIR) / "stubs" / "overrides", out.path() / "overrides", fs::copy_options::recursive);
  // A folder at the blob's name cannot be renamed over, even by root.
  fs::create_directories(out.path() / "precomputed.bin.zst" / "old");
  out.write("precomputed-files.bin.zst", "old files");
  const test::ProcessResult stopped = run.regeneration.run({{"ORVANE_LS_REGEN_OUTPUT_DIR", out.path().string()}});
  EXPECT_EQ(stopped.status, 101) << stopped.err;
  EXPECT_EQ(lines_of(stopped.err).back().rfind("Error: ", 0), 0u) << stopped.err;
  EXPECT_NE(lines_of(stopped.err).back().find("precomputed.bin.zst"), std::string::npos) << stopped.err;
  EXPECT_TRUE(fs::is_directory(out.path() / "precomputed.bin.zst" / "old"));
  EXPECT_NE(read_text(out.path() / "precomputed-files.bin.zst"), "old files");
  EXPECT_EQ(read_text(out.path() / "precomputed-provenance.txt").rfind("# orvane-ls precomputed stubs\n", 0), 0u);
  // Nothing half-written is left beside them.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(out.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"overrides", "precomputed-files.bin.zst", "precomputed-provenance.txt",
                                             "precomputed.bin.zst"}));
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
      check_with_stubs(run.regeneration.sources->output_dir(), regenerated_sandbox.path());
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
  const fs::path binary = binary_with_stubs(run.regeneration.sources->output_dir(), sandbox.path());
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
  auto loaded = engine::pre_globals::blob::load_precomputed_stubs_from(run.regeneration.sources->output_dir());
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

// Every file of a checkout, by its path inside it, the git folders left out.
std::map<std::string, std::string> checkout_files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".git") {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files.emplace(fs::relative(it->path(), root).string(), read_text(it->path()));
  }
  return files;
}

// The in-place editors leave a checkout they have already edited as it is.
TEST(RegenerateStubs, ASecondRunOverAGivenCheckoutChangesNoByteOfIt) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  test::TempDir dir;
  const fs::path checkout = dir.path() / "vscode-wow-api";
  fs::copy(run.regeneration.sources->clones_dir() / "vscode-wow-api", checkout, fs::copy_options::recursive);
  fs::create_directories(dir.path() / "out");
  fs::copy(fs::path(ORVANE_SOURCE_DIR) / "stubs" / "overrides", dir.path() / "out" / "overrides",
           fs::copy_options::recursive);
  const std::map<std::string, std::optional<std::string>> env = {
      {"ORVANE_LS_PELLAM_CLONE", checkout.string()}, {"ORVANE_LS_REGEN_OUTPUT_DIR", (dir.path() / "out").string()}};
  const test::ProcessResult first = run.regeneration.run(env);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(has_line(first.err, INFO_LINE + "Using existing clone at " + checkout.string()));
  const std::map<std::string, std::string> after_first = checkout_files(checkout);
  EXPECT_GT(after_first.size(), 1000u);
  const test::ProcessResult second = run.regeneration.run(env);
  ASSERT_EQ(second.status, 0) << second.err;
  const std::map<std::string, std::string> after_second = checkout_files(checkout);
  EXPECT_EQ(after_second.size(), after_first.size());
  for (const auto& [path, text] : after_first) {
    const auto same = after_second.find(path);
    EXPECT_TRUE(same != after_second.end() && same->second == text) << path;
  }
}

// The export answering no page is the one source that fails.
TEST(RegenerateStubs, AnExportWithoutPagesIsTheOnlyDataSourceFailure) {
  Regeneration regeneration(AnnotationsSize::Full);
  regeneration.place_old_outputs();
  stand_ins::route_wiki_export(regeneration.sources->http(), {});
  const test::ProcessResult run = regeneration.run();
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(source_failure_lines(run.err), std::vector<std::string>{"wiki pages: empty (export fetch failed)"})
      << run.err;
  EXPECT_EQ(lines_of(run.err).back(), "Error: Stub regeneration aborted — 1" + ABORT_MESSAGE_TAIL);
  regeneration.expect_old_outputs("an empty export");
}

// The small stand-in reaches the abort rule like the full one; the count check after it
// is tested in process.
TEST(RegenerateStubs, SmallAnnotationsEndInTheAbortRuleLeavingTheOldOutputsAndTheWorkFolder) {
  const Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  const test::ProcessResult run = regeneration.run();
  EXPECT_EQ(run.status, 101) << run.err;
  const std::vector<std::string> failures = source_failure_lines(run.err);
  EXPECT_FALSE(failures.empty());
  EXPECT_EQ(lines_of(run.err).back(),
            "Error: Stub regeneration aborted — " + std::to_string(failures.size()) + ABORT_MESSAGE_TAIL);
  EXPECT_EQ(run.err.find("Stub count below minimum"), std::string::npos);
  regeneration.expect_old_outputs("abort rule");
  // The submodule came with the checkout, and both reached the combined folder of the
  // work folder, which a stopped run leaves.
  const fs::path submodule_file = fs::path("Annotations") / "FrameXML" / "Interface" / "FrameXML" / "FixtureFrame.lua";
  EXPECT_TRUE(fs::is_regular_file(regeneration.sources->clones_dir() / "vscode-wow-api" / submodule_file));
  const fs::path work = only_work_folder(*regeneration.sources);
  ASSERT_FALSE(work.empty());
  const fs::path combined = work / "combined-stubs";
  EXPECT_TRUE(fs::is_regular_file(combined / submodule_file));
  EXPECT_TRUE(fs::is_regular_file(combined / "Annotations" / "Core" / "Globals.lua"));
  EXPECT_TRUE(fs::is_regular_file(combined / "overrides" / "NamedFrameGlobals.lua"));
}

TEST(RegenerateStubs, AFailedNonRetailBranchLeadsTheFailuresOfTheAbortRule) {
  Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  stand_ins::run_fixture_git(regeneration.sources->ui_source().path(), {"update-ref", "-d", "refs/heads/classic"});
  const test::ProcessResult run = regeneration.run();
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_TRUE(has_line(run.err, ERROR_LINE + "could not clone branch classic")) << run.err;
  const std::vector<std::string> failures = source_failure_lines(run.err);
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.front(), "wow-ui-source classic: clone failed");
  EXPECT_EQ(std::count(failures.begin(), failures.end(), failures.front()), 1);
  EXPECT_EQ(lines_of(run.err).back(),
            "Error: Stub regeneration aborted — " + std::to_string(failures.size()) + ABORT_MESSAGE_TAIL);
  regeneration.expect_old_outputs("abort rule");
}

// Without the retail clone: the two documentation entries lead, only pass 1 runs, and
// neither inferred file is written.
TEST(RegenerateStubs, WithoutTheRetailCloneOnlyPassOneRuns) {
  Regeneration regeneration(AnnotationsSize::Small);
  stand_ins::run_fixture_git(regeneration.sources->ui_source().path(), {"update-ref", "-d", "refs/heads/live"});
  const test::ProcessResult run = regeneration.run({}, "debug");
  EXPECT_EQ(run.status, 101) << run.err;
  const std::vector<std::string> failures = source_failure_lines(run.err);
  ASSERT_GE(failures.size(), 3u) << run.err;
  EXPECT_EQ(std::vector<std::string>(failures.begin(), failures.begin() + 3),
            (std::vector<std::string>{"Blizzard APIDocumentation: no retail wow-ui-source clone",
                                      "Blizzard API functions: 0 (expected ≥500)",
                                      "Tooltip data accessors: 0 (expected ≥50)"}));
  EXPECT_EQ(std::count(failures.begin(), failures.end(), "Secret-value index: empty (expected secrecy keys in retail "
                                                         "APIDocumentation)"),
            0);
  EXPECT_EQ(timing_labels(run.err), row_labels(1, 16, false));
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "  Tooltip data accessors: 0 documented"));
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "Building PreResolvedGlobals (pass 1)..."));
  for (const char* absent : {"Parsing Blizzard APIDocumentationGenerated", "Extracting retail constants",
                             "Inferring FrameXML function return types", "Re-scanning stubs"}) {
    EXPECT_EQ(run.err.find(absent), std::string::npos) << absent;
  }
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "Scanning FrameXML utility tables and mixins across 3 branch(es)..."));
  const fs::path generated = only_work_folder(*regeneration.sources) / "scan-stubs" / "generated";
  const std::vector<std::string> files = file_names_in(generated);
  EXPECT_EQ(files.size(), 14u);
  EXPECT_EQ(std::count(files.begin(), files.end(), "InferredReturns.lua"), 0);
  EXPECT_EQ(std::count(files.begin(), files.end(), "InferredFields.lua"), 0);
}

TEST(RegenerateStubs, RefreshMakesEveryCheckoutAfreshAndALiveFailureOnlyWarns) {
  Regeneration regeneration(AnnotationsSize::Small);
  ASSERT_EQ(regeneration.run().status, 101);
  const fs::path clones = regeneration.sources->clones_dir();
  for (const char* folder : {"vscode-wow-api", "wow-ui-source-live", "wow-ui-source-forever"}) {
    std::ofstream(clones / folder / ".git" / "orvane-marker") << "gone after a fresh clone";
  }
  stand_ins::run_fixture_git(regeneration.sources->ui_source().path(), {"update-ref", "-d", "refs/heads/live"});
  const test::ProcessResult run = regeneration.run({{"ORVANE_LS_REFRESH_CLONES", ""}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_FALSE(fs::exists(clones / "vscode-wow-api" / ".git" / "orvane-marker"));
  EXPECT_FALSE(fs::exists(clones / "wow-ui-source-forever" / ".git" / "orvane-marker"));
  // The failed live clone keeps its old folder, and is only a warning: the failures
  // begin with what the missing documentation gives.
  EXPECT_TRUE(fs::exists(clones / "wow-ui-source-live" / ".git" / "orvane-marker"));
  EXPECT_TRUE(has_line(run.err, "[WARN  " + ORCHESTRATE + "could not clone live branch")) << run.err;
  const std::vector<std::string> failures = source_failure_lines(run.err);
  ASSERT_FALSE(failures.empty()) << run.err;
  EXPECT_EQ(failures.front(), "Blizzard APIDocumentation: no retail wow-ui-source clone");
}

TEST(RegenerateStubs, FatalStopsEndWithOneErrorLineAndStatusOne) {
  struct Case {
    const char* name;
    std::function<std::map<std::string, std::optional<std::string>>(Regeneration&)> prepare;
    std::function<std::string(const Regeneration&)> line;
    int status = 1;
  };
  const std::string resources_url = "https://github.com/Ketho/BlizzardInterfaceResources.git";
  std::vector<Case> cases = {
      {"a missing resource branch",
       [](Regeneration& r) {
         stand_ins::run_fixture_git(r.sources->resources().path(), {"update-ref", "-d", "refs/heads/forever"});
         return std::map<std::string, std::optional<std::string>>{};
       },
       [&](const Regeneration&) {
         return ERROR_LINE + "Could not resolve BlizzardInterfaceResources branches: " + resources_url +
                " has no branch forever";
       }},
      {"git missing from PATH",
       [](Regeneration& r) {
         return std::map<std::string, std::optional<std::string>>{{"PATH", (r.dir.path() / "nothing").string()}};
       },
       [&](const Regeneration&) {
         return ERROR_LINE + "Could not resolve BlizzardInterfaceResources branches: git ls-remote " + resources_url +
                ": No such file or directory (os error 2)";
       }},
      {"ORVANE_LS_PELLAM_CLONE naming a file",
       [](Regeneration& r) {
         const fs::path file = r.dir.write("a-file", "not a folder");
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_PELLAM_CLONE", file.string()}};
       },
       [](const Regeneration& r) {
         return ERROR_LINE + "ORVANE_LS_PELLAM_CLONE path does not exist or is not a directory: " +
                (r.dir.path() / "a-file").string();
       }},
      {"an annotations clone that fails",
       [](Regeneration& r) {
         stand_ins::run_fixture_git(r.sources->annotations().path(), {"update-ref", "-d", "refs/heads/master"});
         return std::map<std::string, std::optional<std::string>>{};
       },
       [](const Regeneration&) { return ERROR_LINE + "git clone failed"; }},
      {"rev-parse failing outside a repository",
       [](Regeneration& r) {
         fs::create_directories(r.dir.path() / "not-a-clone");
         return std::map<std::string, std::optional<std::string>>{
             {"ORVANE_LS_PELLAM_CLONE", (r.dir.path() / "not-a-clone").string()}};
       },
       [](const Regeneration&) { return ERROR_LINE + "git rev-parse HEAD failed"; }},
      {"a submodule update that fails",
       [](Regeneration& r) {
         const fs::path clone = r.dir.path() / "with-submodule";
         fs::create_directories(clone);
         stand_ins::run_fixture_git(clone, {"init", "-q"});
         std::ofstream(clone / ".gitmodules")
             << "[submodule \"sub\"]\n\tpath = sub\n\turl = file://" << (r.dir.path() / "gone.git").string() << "\n";
         stand_ins::run_fixture_git(clone, {"add", ".gitmodules"});
         stand_ins::run_fixture_git(
             clone, {"update-index", "--add", "--cacheinfo", "160000,1111111111111111111111111111111111111111,sub"});
         stand_ins::run_fixture_git(clone, {"commit", "-q", "-m", "a submodule that cannot be fetched"});
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_PELLAM_CLONE", clone.string()}};
       },
       [](const Regeneration&) { return ERROR_LINE + "git submodule update failed"; }},
      {"a relative output folder",
       [](Regeneration&) {
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_REGEN_OUTPUT_DIR", "relative/out"}};
       },
       [](const Regeneration&) { return ERROR_LINE + "ORVANE_LS_REGEN_OUTPUT_DIR must be an absolute path: relative/out"; }},
      {"an output folder that is not Unicode",
       [](Regeneration&) {
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_REGEN_OUTPUT_DIR", "/tmp/\xff"}};
       },
       [](const Regeneration&) {
         return ERROR_LINE + "ORVANE_LS_REGEN_OUTPUT_DIR must be an absolute path: /tmp/\xEF\xBF\xBD";
       }},
      {"a shared cache folder open to others",
       [](Regeneration& r) {
         fs::create_directories(r.sources->temp_dir() / "orvane-ls");
         fs::permissions(r.sources->temp_dir() / "orvane-ls", fs::perms::all);
         return std::map<std::string, std::optional<std::string>>{
             {"HOME", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt}, {"LOCALAPPDATA", std::nullopt}};
       },
       [](const Regeneration& r) {
         return ERROR_LINE + "cache folder " + (r.sources->temp_dir() / "orvane-ls").string() +
                " is not a private folder of this user";
       }},
      {"a build lookup answering 404",
       [](Regeneration& r) {
         stand_ins::HttpReply missing;
         missing.status = 404;
         r.sources->http().route("/api/builds/wow/latest", missing);
         return std::map<std::string, std::optional<std::string>>{};
       },
       [](const Regeneration& r) {
         return ERROR_LINE + "Failed to fetch wago build for wow: " + r.sources->http().url("/api/builds/wow/latest") +
                ": http status: 404";
       }},
      {"a numeric build version",
       [](Regeneration& r) {
         stand_ins::HttpReply numeric;
         numeric.body = R"({"version":11})";
         r.sources->http().route("/api/builds/wow/latest", numeric);
         return std::map<std::string, std::optional<std::string>>{};
       },
       [](const Regeneration&) {
         return ERROR_LINE + R"(No 'version' field in wago build response for wow: {"version":11})";
       }},
      {"a GlobalColor table that fails",
       [](Regeneration& r) {
         stand_ins::HttpReply gone;
         gone.status = 410;
         r.sources->http().route("/db2/GlobalColor/csv", gone);
         return std::map<std::string, std::optional<std::string>>{};
       },
       [](const Regeneration& r) {
         const std::string origin = r.sources->http().origin();
         return ERROR_LINE + "Failed to fetch GlobalColor CSV from " + origin.substr(7) + ": " + origin +
                "/db2/GlobalColor/csv: http status: 410";
       }},
  };
  cases.push_back({"a GlobalStrings table without its name column",
                   [](Regeneration& r) {
                     stand_ins::HttpReply changed;
                     changed.body = "ID,Tag\n1,ACCEPT\n";
                     r.sources->http().route("/db2/GlobalStrings/csv?build=" + std::string(stand_ins::STAND_IN_BUILD) +
                                                 "&locale=enUS",
                                             changed);
                     return std::map<std::string, std::optional<std::string>>{};
                   },
                   [](const Regeneration&) {
                     return std::string(R"(Error: GlobalStrings CSV missing 'BaseTag' column (got: ["ID", "Tag"]))");
                   },
                   101});
  for (const char* origin : {"http://example.com:80", "https://127.0.0.1:1", "http://127.0.0.1:1/path"}) {
    cases.push_back({origin,
                     [origin](Regeneration&) {
                       return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_REGEN_HTTP_ORIGIN", origin}};
                     },
                     [origin](const Regeneration&) {
                       return ERROR_LINE + "ORVANE_LS_REGEN_HTTP_ORIGIN must be a loopback http origin: " + origin;
                     }});
  }
  for (const Case& c : cases) {
    Regeneration regeneration(AnnotationsSize::Small);
    regeneration.place_old_outputs();
    const auto extra = c.prepare(regeneration);
    const test::ProcessResult run = regeneration.run(extra);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    const std::vector<std::string> lines = lines_of(run.err);
    EXPECT_FALSE(lines.empty()) << c.name;
    if (!lines.empty()) {
      EXPECT_EQ(lines.back(), c.line(regeneration)) << c.name << "\n" << run.err;
    }
    regeneration.expect_old_outputs(c.name);
  }
}

TEST(RegenerateStubs, APellamCloneThatIsNotUnicodeIsIgnored) {
  const Regeneration regeneration(AnnotationsSize::Small);
  const test::ProcessResult run = regeneration.run({{"ORVANE_LS_PELLAM_CLONE", "/tmp/\xff-clone"}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(run.err.find("Using existing clone"), std::string::npos);
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "Shallow-cloning vscode-wow-api @ master...")) << run.err;
}

TEST(RegenerateStubs, WorkFolderThatCannotBeMadeIsAnInternalError) {
  const Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  const fs::path not_a_folder = regeneration.dir.write("tmp-file", "TMPDIR names a file");
  const test::ProcessResult run = regeneration.run({{"TMPDIR", not_a_folder.string()}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(lines_of(run.err).back().rfind("Error: ", 0), 0u) << run.err;
  regeneration.expect_old_outputs("work folder");
}

}  // namespace
}  // namespace orvane::stub_gen

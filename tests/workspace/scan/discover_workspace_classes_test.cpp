// Cross-file class discovery over temporary folders: the passes' results, their merges and
// their log lines, files that vanish between passes, and the settings without a configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/annotations/declaration_names.hpp"
#include "platform/log.hpp"
#include "support/temp_dir.hpp"
#include "workspace/scan/discover_workspace_classes.hpp"
#include "workspace/scan/scan_workspace_once.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;
namespace ann = engine::annotations;
using engine::config::ConfigSet;
using Names = std::vector<std::string>;

// Both the log filter and the prefix in `scan_messages` are built from this string. It has to
// equal the target the scan logs under, or the captured messages come back empty.
constexpr const char* kTarget = "orvane_lsp::lsp::main_loop::scan";

// The scan target's debug records pass; everything else keeps the usual level.
void enable_scan_debug_log() {
  // A function-local static runs the installation once per process, however many tests call this.
  // Colour is off because `scan_messages` compares plain text from the start of a line.
  static const bool installed = platform::install_logger(
      {platform::LogFilter::parse(std::string("info,") + kTarget + "=debug"), platform::LogColor::Never, stderr});
  (void)installed;
}

// The messages of the scan target's records in `log`, in order.
Names scan_messages(const std::string& log) {
  // The level is part of the prefix, so records of the same target at other levels are left out,
  // as are other targets.
  const std::string prefix = std::string("[DEBUG ") + kTarget + "] ";
  Names out;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    // The last line may lack a line break; it then runs to the end of the text.
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    // Steps over the line break. After an unterminated last line this lands past the end, which
    // also stops the loop.
    start = end + 1;
  }
  return out;
}

// Pairs one scan with the messages logged during it, so a test can check counts in the log against
// the result itself.
struct Discovered {
  WorkspaceClassScan scan;
  Names log;
};

// Runs one discovery with stderr captured. `between` is handed on as the hook that runs after the
// declaration pass, where tests delete or rewrite files. A null `config` selects the settings used
// without a configuration, and `marked` lists files whose globals may be redefined.
Discovered discover(const std::vector<fs::path>& files, const ConfigSet* config,
                    const std::function<void()>& between = {}, const std::set<fs::path>& marked = {}) {
  enable_scan_debug_log();
  // Capturing has to be ended by the matching get call below before another capture starts, so
  // nothing may leave this function in between.
  testing::internal::CaptureStderr();
  Discovered out{discover_workspace_classes(files, marked, config, {}, {}, between), {}};
  out.log = scan_messages(testing::internal::GetCapturedStderr());
  return out;
}

// Order and duplicates are kept, since tests count namesakes and look at the last entry.
Names scanned_class_names(const WorkspaceClassScan& scan) {
  Names out;
  for (const auto& c : scan.classes) out.push_back(c.name);
  return out;
}

// Returns the first namesake, or null. The pointer leads into `scan.classes`, so the scan must
// outlive it; calling this on a temporary result would leave it dangling.
const ann::ClassDeclaration* find_class(const WorkspaceClassScan& scan, std::string_view name) {
  for (const auto& c : scan.classes) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

using ann::testing::member_names;

// The counts come from the scan under test, so a test need not fix how many globals or events a
// snippet yields. The wording has no singular: one class reads "1 classes".
std::string totals_line(const WorkspaceClassScan& scan) {
  return "workspace scan: " + std::to_string(scan.classes.size()) + " classes, " +
         std::to_string(scan.aliases.size()) + " aliases, " + std::to_string(scan.globals.size()) + " globals, " +
         std::to_string(scan.events.size()) + " events";
}

// Library code that switches every later pass on: a class-defining function, a name builder
// with a field builder, and an event generator.
constexpr const char* kLibrary = R"(---@class ClassLib
ClassLib = {}

---@generic T, P
---@defclass T : P
---@param name `T`
---@param parent? P
---@return T
function ClassLib.NewClass(name, parent) end

---@class WidgetBase
---@field shown boolean

---@class WidgetBuilder
WidgetBuilder = {}

---@built-name 1
---@param name string
---@return WidgetBuilder
function WidgetBuilder:SetName(name) end

---@builds-field 1 number
---@param field string
---@return WidgetBuilder
function WidgetBuilder:AddNumber(field) end

---@return built:WidgetBase
function WidgetBuilder:Finish() end

---@class EventHub
EventHub = {}

---@generates-events 1 Events
---@param events string[]
function EventHub:RegisterEvents(events) end
)";

TEST(DiscoverWorkspaceClasses, APlainWorkspaceLogsOnlyItsTotals) {
  test::TempDir dir;
  const auto a = dir.write("a.lua",
                           "---@class Point\n---@field x number\nPoint = {}\n"
                           "function Point:Move() end\n---@alias PointList Point[]\n");
  const auto b = dir.write("b.lua", "MyAddonVersion = 3\n");
  const auto result = discover({a, b}, nullptr);
  EXPECT_EQ(scanned_class_names(result.scan), (Names{"Point"}));
  EXPECT_EQ(result.scan.aliases.size(), 1u);
  EXPECT_FALSE(result.scan.globals.empty());
  // Comparing the whole log, not searching it, proves that passes with nothing to report stay
  // silent.
  EXPECT_EQ(result.log, (Names{totals_line(result.scan)}));
  EXPECT_TRUE(result.scan.callback_registrations.empty());
  EXPECT_TRUE(result.scan.unreadable.empty());
}

TEST(DiscoverWorkspaceClasses, BuiltNamesRefineAnnotationClassesAndOnlyNewOnesCount) {
  test::TempDir dir;
  const auto lib = dir.write("lib.lua", kLibrary);
  const auto declared = dir.write("declared.lua", "---@class Panel\n---@field width string\n---@field title string\n");
  // "width" clashes with the declared string field and "height" is new to Panel, while "Fresh" is
  // a class no annotation declares.
  const auto code = dir.write("code.lua",
                              "local P = WidgetBuilder:SetName('Panel'):AddNumber('width'):AddNumber('height')\n"
                              "local F = WidgetBuilder:SetName('Fresh'):AddNumber('depth')\n"
                              "EventHub:RegisterEvents({ 'PLAYER_LOGIN' })\n");
  const auto result = discover({lib, declared, code}, nullptr);

  const auto names = scanned_class_names(result.scan);
  // The builder's Panel was merged into the annotated one instead of standing beside it.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Panel"), 1);
  // New built classes are appended behind the annotated ones.
  EXPECT_EQ(names.back(), "Fresh");
  const auto* panel = find_class(result.scan, "Panel");
  ASSERT_NE(panel, nullptr);
  // The annotation's own field keeps its type; the builder adds only what is missing.
  EXPECT_EQ(member_names(*panel), (Names{"width", "title", "height"}));
  EXPECT_EQ(panel->members[0].typ, ann::AnnotationType::simple("string"));
  // Two names were built but the log counts one: Panel already existed, so only Fresh is a
  // discovery.
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "built-name scan: 1 classes discovered"), result.log.end())
      << ::testing::PrintToString(result.log);
  // The callback pass ran after the totals were logged.
  ASSERT_FALSE(result.scan.callback_registrations.empty());
  // The annotation names argument 1 as the event list, so the string inside the table passed there
  // is what gets registered.
  EXPECT_EQ(result.scan.callback_registrations[0].events, (Names{"PLAYER_LOGIN"}));
  EXPECT_EQ(result.log.back(), totals_line(result.scan));
}

// Both scans run in one pass over a file; the class-defining call's record still comes first,
// so a builder naming the same class refines it rather than adding a second one.
TEST(DiscoverWorkspaceClasses, ABuiltNameRefinesAClassDefinedInTheSameFile) {
  test::TempDir dir;
  const auto lib = dir.write("lib.lua", kLibrary);
  // "Shared" is first defined by a class-defining call and then named by a builder in the same
  // file; "Fresh" is known to the builder alone.
  const auto code = dir.write("code.lua",
                              "local S = ClassLib.NewClass('Shared')\n"
                              "local W = WidgetBuilder:SetName('Shared'):AddNumber('width')\n"
                              "local F = WidgetBuilder:SetName('Fresh'):AddNumber('depth')\n");
  const auto result = discover({lib, code}, nullptr);
  const auto names = scanned_class_names(result.scan);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Shared"), 1) << ::testing::PrintToString(names);
  EXPECT_EQ(names.back(), "Fresh");
  const auto* shared = find_class(result.scan, "Shared");
  ASSERT_NE(shared, nullptr);
  // The class-defining call brings no fields, so "width" shows that the builder's field reached
  // the existing record.
  EXPECT_EQ(member_names(*shared), (Names{"width"}));
  const auto defclass_line = std::find(result.log.begin(), result.log.end(), "defclass scan: 1 classes discovered");
  const auto built_line = std::find(result.log.begin(), result.log.end(), "built-name scan: 1 classes discovered");
  // Both lines must be found before their positions are compared: the end iterator would make the
  // order check below meaningless.
  ASSERT_NE(defclass_line, result.log.end()) << ::testing::PrintToString(result.log);
  ASSERT_NE(built_line, result.log.end()) << ::testing::PrintToString(result.log);
  // The iterators point into one list in log order, so the smaller one was logged earlier.
  EXPECT_LT(defclass_line, built_line);
}

TEST(DiscoverWorkspaceClasses, AFileGoneAfterTheDeclarationPassKeepsItsDeclarationsOnly) {
  test::TempDir dir;
  const auto lib = dir.write("lib.lua", kLibrary);
  const auto kept = dir.write("kept.lua", "local A = ClassLib.NewClass('Kept')\n");
  // The global is found by the declaration pass and the class by a later one, so removing the file
  // in between separates the two results.
  const auto gone = dir.write("gone.lua", "GoneGlobal = 1\nlocal B = ClassLib.NewClass('Gone')\n");

  // An undisturbed run shows that both classes are found while the file exists. It has to come
  // first, because the second run deletes the file.
  const auto whole = discover({lib, kept, gone}, nullptr);
  EXPECT_NE(find_class(whole.scan, "Kept"), nullptr);
  EXPECT_NE(find_class(whole.scan, "Gone"), nullptr);
  EXPECT_NE(std::find(whole.log.begin(), whole.log.end(), "defclass scan: 2 classes discovered"), whole.log.end())
      << ::testing::PrintToString(whole.log);

  const auto cut = discover({lib, kept, gone}, nullptr, [&] { fs::remove(gone); });
  EXPECT_NE(find_class(cut.scan, "Kept"), nullptr);
  EXPECT_EQ(find_class(cut.scan, "Gone"), nullptr);
  const bool gone_global = std::any_of(cut.scan.globals.begin(), cut.scan.globals.end(),
                                       [](const ann::ExternalGlobal& g) { return g.name == "GoneGlobal"; });
  // What the declaration pass had collected is kept, although the file no longer exists when the
  // scan ends.
  EXPECT_TRUE(gone_global);
  // A file that vanishes is passed over without a report; it does not count as unreadable.
  EXPECT_TRUE(cut.scan.unreadable.empty());
}

TEST(DiscoverWorkspaceClasses, AFileRewrittenAfterTheDeclarationPassIsScannedAsItIsNow) {
  test::TempDir dir;
  const auto lib = dir.write("lib.lua", kLibrary);
  // This file stays unchanged, so calls kept from its first parse remain usable. It shows that
  // rewriting one file does not disturb the results of another.
  const auto same = dir.write("same.lua", "local A = ClassLib.NewClass('Same')\nEventHub:RegisterEvents({ 'SAME' })\n");
  const auto changed = dir.write("changed.lua",
                                 "local B = ClassLib.NewClass('Before')\nEventHub:RegisterEvents({ 'BEFORE' })\n");

  // The new text puts other calls where the old one had its registration: the calls kept from
  // the first parse must not be read against the new tree.
  const auto result = discover({lib, same, changed}, nullptr, [&] {
    // The new first line puts four calls, f, g, h and m, ahead of the class definition. A position
    // remembered from the old text would now meet one of those.
    dir.write("changed.lua",
              "local pad = f(g(h()), o:m())\nlocal B = ClassLib.NewClass('After')\n"
              "EventHub:RegisterEvents({ 'AFTER' })\n");
  });
  EXPECT_NE(find_class(result.scan, "Same"), nullptr);
  EXPECT_EQ(find_class(result.scan, "Before"), nullptr);
  EXPECT_NE(find_class(result.scan, "After"), nullptr);
  Names events;
  for (const auto& registration : result.scan.callback_registrations) {
    events.insert(events.end(), registration.events.begin(), registration.events.end());
  }
  // Exact equality covers three things: the new event is there, the old one is gone, and the order
  // follows the file list.
  EXPECT_EQ(events, (Names{"SAME", "AFTER"}));
  // Class discovery's event tables read the same calls.
  std::size_t event_tables = 0;
  for (const auto& c : result.scan.classes) {
    // The library's EventHub declaration shares this name, so the single "Events" member is what
    // tells a generated event table from it.
    if (c.name == "EventHub" && c.members.size() == 1 && c.members[0].name == "Events") ++event_tables;
  }
  // One table for each of the two registrations, in same.lua and in the rewritten changed.lua.
  EXPECT_EQ(event_tables, 2u);
}

TEST(DiscoverWorkspaceClasses, SelfFieldsJoinKnownClassesOnly) {
  test::TempDir dir;
  // Three kinds of assignment: "size" is declared as a number but set to a string, "count" is
  // bare, and "label" has its own type annotation.
  const auto widget = dir.write("widget.lua",
                                "---@class Widget\n---@field size number\nlocal Widget = {}\n"
                                "function Widget:Init()\n  self.size = 'big'\n  self.count = 1\n"
                                "  ---@type string\n  self.label = nil\nend\n");
  // No annotation declares Stray, so its self field has no class to join and must not create one.
  const auto stray = dir.write("stray.lua", "function Stray:Init()\n  self.orphan = 1\nend\n");
  const auto result = discover({widget, stray}, nullptr);

  const auto* w = find_class(result.scan, "Widget");
  ASSERT_NE(w, nullptr);
  const auto members = member_names(*w);
  EXPECT_EQ(members.front(), "size");
  // The declaration wins over the assigned string, just as in the merge tests for single fields.
  EXPECT_EQ(w->members.front().typ, ann::AnnotationType::simple("number"));
  EXPECT_NE(std::find(members.begin(), members.end(), "count"), members.end());
  // A discovered field remembers the file it was assigned in.
  EXPECT_EQ(w->member_origins.at("count"), widget);
  EXPECT_EQ(find_class(result.scan, "Stray"), nullptr);
  for (const auto& c : result.scan.classes) {
    // The stray field must not land in some other class either, so each class is searched for it.
    EXPECT_EQ(std::count(c.members.begin(), c.members.end(),
                         ann::FieldDoc{"orphan", ann::AnnotationType::simple("number"), ann::VISIBILITY_PUBLIC}),
              0);
  }
  // Only "count" is bare and new: "size" was declared, "label" is typed, and "orphan" belongs to
  // no known class.
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "self-field scan: 1 bare fields discovered"),
            result.log.end())
      << ::testing::PrintToString(result.log);
}

TEST(DiscoverWorkspaceClasses, EachPatternOnceAtItsFirstFile) {
  test::TempDir dir;
  const auto a = dir.write("a.lua", "for k, v in pairs(t) do _G['Alpha_' .. k] = v end\n");
  // Beta comes before the repeated Alpha here, so keeping the last sighting instead of the first
  // would give Beta, Alpha.
  const auto b = dir.write("b.lua",
                           "for k, v in pairs(t) do _G['Beta_' .. k] = v end\n"
                           "for k, v in pairs(t) do _G['Alpha_' .. k] = v end\n");
  const auto result = discover({a, b}, nullptr);
  EXPECT_EQ(result.scan.global_patterns, (Names{"Alpha_*", "Beta_*"}));
  // Three loops were read but the count is two, so it is taken after duplicates are removed. The
  // line comes before the totals.
  EXPECT_EQ(result.log, (Names{"workspace scan: 2 dynamic global prefix patterns detected", totals_line(result.scan)}));
}

TEST(DiscoverWorkspaceClasses, SettingsComeFromTheConfigurationOrTheDefaults) {
  test::TempDir dir;
  const auto file = dir.write("addon.lua", "Addon = {}\nAddon._hidden = 1\nAddon.shown = 2\n");
  // The global may be recorded as a field or as a member, so both kinds are tried and the test
  // does not depend on which one is used.
  auto visibility_of = [&](const WorkspaceClassScan& scan, const std::string& field) {
    for (const auto& g : scan.globals) {
      const auto* as_field = g.kind.as<ann::global_kind::Field>();
      const auto* as_member = g.kind.as<ann::global_kind::Member>();
      if ((as_field && as_field->name == field) || (as_member && as_member->name == field)) return g.visibility;
    }
    ADD_FAILURE() << "no global for " << field;
    // A value has to be returned even after the failure is recorded, and its type must match the
    // other return for the lambda's type to be deduced. 255 is meant to equal neither expected
    // level.
    return ann::Visibility{255};
  };
  // Without a configuration the leading "_" protects; the configuration's default does not.
  const auto bare = discover({file}, nullptr).scan;
  EXPECT_EQ(visibility_of(bare, "_hidden"), ann::VISIBILITY_PROTECTED);
  EXPECT_EQ(visibility_of(bare, "shown"), ann::VISIBILITY_PUBLIC);
  // An empty configuration is not the same as none: passing its address selects the
  // configuration's defaults, passing null the built-in ones.
  const ConfigSet config;
  EXPECT_EQ(visibility_of(discover({file}, &config).scan, "_hidden"), ann::VISIBILITY_PUBLIC);

  // A listed file's globals may be redefined by others.
  const auto marked = discover({file}, nullptr, {}, {file}).scan;
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(marked.globals.empty());
  for (const auto& g : marked.globals) EXPECT_TRUE(g.may_redefine) << g.name;
  // The same file without the mark, so the flag comes from the listing and not from the code.
  for (const auto& g : bare.globals) EXPECT_FALSE(g.may_redefine) << g.name;
}

TEST(DiscoverWorkspaceClasses, UnreadableAndInterpreterFilesDeclareNothing) {
  test::TempDir dir;
  // The length is given because the text contains zero bytes, where a plain C string would end.
  // The literal is split after \xFE because the following "a" is itself a hex digit and would be
  // read into the escape. The first two bytes are the UTF-16 little-endian byte-order mark.
  const auto wide = dir.write("wide.lua", std::string("\xFF\xFE" "a\0b\0", 6));
  const auto script = dir.write("script.lua", "#!/usr/bin/lua\nScriptGlobal = 1\n");
  const auto plain = dir.write("plain.lua", "PlainGlobal = 1\n");
  // The path that does not exist stands between real files, so the scan has to carry on past it.
  const auto result = discover({wide, script, dir.path() / "missing.lua", plain}, nullptr);
  // Only the wide file is reported. The absent path and the script with an interpreter line are
  // passed over silently.
  ASSERT_EQ(result.scan.unreadable.size(), 1u);
  EXPECT_EQ(result.scan.unreadable[0].path, wide);
  for (const auto& g : result.scan.globals) EXPECT_NE(g.name, "ScriptGlobal");
}

TEST(ScanWorkspaceOnce, ListsUnreadableFilesByOriginAndHandsPatternsToTheConfiguration) {
  test::TempDir dir;
  // The names are chosen so that plain name order would put the XML file first; the expected order
  // then shows grouping by kind.
  dir.write("b_wide.lua", std::string("\xFF\xFE" "a\0b\0", 6));
  dir.write("a_wide.xml", std::string("\xFF\xFE" "<\0U\0", 6));
  dir.write("c.lua", "for k, v in pairs(t) do _G['Gamma_' .. k] = v end\n---@class Gamma\n");
  dir.write("d.xml", "<Ui/>");
  ConfigSet config;
  // A failure recorded before the scan starts, which the scan has to carry into its own list.
  config.record_read_failure({"/earlier/.orvanerc.json", "earlier failure"});
  const auto scan = scan_workspace_once({dir.path()}, config, {}, {});

  Names unreadable;
  for (const auto& u : scan.unreadable) unreadable.push_back(u.path.filename().string());
  // The configuration's own failures, then the Lua files', then the XML files'.
  EXPECT_EQ(unreadable, (Names{".orvanerc.json", "b_wide.lua", "a_wide.xml"}));
  EXPECT_EQ(scanned_class_names(scan), (Names{"Gamma"}));
  EXPECT_EQ(scan.global_patterns, (Names{"Gamma_*"}));
  // The scan also writes to the configuration it is given: the prefix found in c.lua now makes
  // "Gamma_x" a known global.
  EXPECT_TRUE(config.index_globals().matches("Gamma_x")) << "the patterns reach the configuration";
}

}  // namespace
}  // namespace orvane::workspace

// The workspace index build over collected folders: the per-file tables, the class discovery
// gates, created globals, self fields, the computed-name patterns and scheduling independence.
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/annotations/scan_index_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "workspace/scan/build_workspace_index.hpp"
#include "workspace/scan/class_discovery_gates.hpp"
#include "workspace/scan/self_field_pairs.hpp"
#include "workspace/scan/workspace_collection.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;
namespace annotations = engine::annotations;
using annotations::AnnotationType;
using annotations::ExternalGlobal;
using annotations::GlobalCreators;
using annotations::StubScanIndex;
using annotations::testing::member_global;
using annotations::testing::plain_global;
using annotations::testing::simple;
using engine::config::ConfigSet;
using Names = std::vector<std::string>;

// `Lib.NewClass('Name')` defines a class named by its first argument.
ExternalGlobal class_defining_function() {
  ExternalGlobal g = member_global("Lib", {}, "NewClass");
  // The class name is tied to the generic T, and the backtick parameter below binds T to the text
  // of the string argument. Lib.NewClass('Alpha') therefore defines a class called Alpha.
  g.edit_rare().defclass = "T";
  g.edit_rare().generics = {annotations::GenericDoc{"T", std::nullopt}};
  g.params = {annotations::ParamInfo{"name", AnnotationType::backtick(simple("T")), false, {}}};
  return g;
}

// `New('Name')` builds a class named by its first argument.
ExternalGlobal name_building_function() {
  ExternalGlobal g = plain_global("New");
  // Argument positions count from 1, as they do in the creators table, where {"CreateFrame", 2}
  // points at the second argument.
  g.edit_rare().built_name = 1;
  return g;
}

// Only the annotated functions are filled in; everything else in the stub index keeps its default,
// so a test sees just the functions it names.
StubScanIndex stubs_with(std::vector<ExternalGlobal> annotated) {
  StubScanIndex stubs;
  stubs.annotated = std::move(annotated);
  return stubs;
}

// Runs the real path from folder to index: walk, read from disk without open texts, then build.
// With the default arguments no stub function and no creator is known, so the passes that depend
// on them find nothing.
WorkspaceIndex index_folder(const test::TempDir& dir, const StubScanIndex& stubs = {},
                            const GlobalCreators& creators = {}) {
  ConfigSet config;
  return build_workspace_index(collect_workspace_files({dir.path()}, config, nullptr), stubs, creators, config);
}

// Lists a table's paths relative to the folder in the table's own order, so a comparison covers
// both membership and order.
template <class Table>
Names keys(const Table& table, const fs::path& base) {
  Names out;
  for (const auto& [path, value] : table) out.push_back(fs::path(path).lexically_relative(base).generic_string());
  return out;
}

// Works for any record type with a name member, and keeps list order so that tests can check it.
template <class Records>
Names names_of(const Records& records) {
  Names out;
  for (const auto& r : records) out.push_back(r.name);
  return out;
}

// Tables are keyed by the full path string, so lookups must build the key this way and not from
// the relative name that keys() returns.
std::string key(const test::TempDir& dir, const char* relative) { return (dir.path() / relative).string(); }

TEST(WorkspaceIndexBuild, TablesHoldEveryLuaFileAndOnlyNonEmptyExtras) {
  test::TempDir dir;
  // Not an empty file: it has code, but a local is neither a global, a class nor an alias.
  dir.write("empty.lua", "local x = 1\n");
  dir.write("full.lua",
            "---@class Point\nlocal Point = {}\n---@alias Size number\n---@event Tick\n"
            "Shared = 1\n_G['Dyn_' .. k] = 1\n");
  // The length is explicit because the text contains a zero byte. The file cannot be decoded, so
  // it must be missing from the tables and appear under unreadable instead.
  dir.write("wide.lua", std::string("\xFF\xFE" "a\0", 4));
  const WorkspaceIndex index = index_folder(dir);

  // These three tables get an entry for each Lua file that was read, even with an empty list, so a
  // scanned file can be told from an unknown one.
  for (const Names& table : {keys(index.globals_by_file, dir.path()), keys(index.classes_by_file, dir.path()),
                             keys(index.aliases_by_file, dir.path())}) {
    EXPECT_EQ(table, (Names{"empty.lua", "full.lua"}));
  }
  EXPECT_TRUE(index.globals_by_file.at(key(dir, "empty.lua")).empty());
  // Point is local and the computed name becomes a pattern, which leaves Shared as the only plain
  // global.
  EXPECT_EQ(names_of(index.globals_by_file.at(key(dir, "full.lua"))), Names{"Shared"});
  EXPECT_EQ(names_of(index.classes_by_file.at(key(dir, "full.lua"))), Names{"Point"});
  EXPECT_EQ(names_of(index.aliases_by_file.at(key(dir, "full.lua"))), Names{"Size"});
  EXPECT_EQ(keys(index.global_patterns_by_file, dir.path()), Names{"full.lua"});
  EXPECT_EQ(index.global_patterns_by_file.at(key(dir, "full.lua")), Names{"Dyn_*"});
  // Nothing asks for class discovery, creators, callbacks or self fields of a class-less file.
  EXPECT_TRUE(index.pattern_classes_by_file.empty());
  EXPECT_TRUE(index.self_fields_by_file.empty() && index.self_field_globals_by_file.empty());
  EXPECT_TRUE(index.callback_registrations_by_file.empty() && index.self_calls_by_file.empty());
  ASSERT_EQ(index.unreadable.size(), 1u);
  EXPECT_EQ(index.unreadable[0].path, dir.path() / "wide.lua");
}

TEST(WorkspaceIndexBuild, AnEmptyWorkspaceGivesEmptyTables) {
  test::TempDir dir;
  // Class discovery and creators are switched on here, so the passes really run over zero files
  // instead of being skipped.
  const WorkspaceIndex index = index_folder(dir, stubs_with({class_defining_function()}), {{"CreateFrame", 2}});
  EXPECT_TRUE(index.globals_by_file.empty() && index.classes_by_file.empty() && index.aliases_by_file.empty() &&
              index.pattern_classes_by_file.empty() && index.unreadable.empty());
}

TEST(WorkspaceIndexBuild, ClassDiscoveryGates) {
  // The workspace cases below hold pointers to these objects, so they must be named locals that
  // outlive the table of cases.
  ExternalGlobal workspace_definer = class_defining_function();
  ExternalGlobal workspace_builder = name_building_function();
  ExternalGlobal parent_only = member_global("Lib", {}, "Extend");
  // Has a parent name but no class name of its own, which separates the rule for stubs from the
  // stricter one for workspace globals.
  parent_only.edit_rare().defclass_parent = "P";
  const ExternalGlobal plain = plain_global("Plain");
  struct Case {
    const char* name;
    std::vector<ExternalGlobal> stubs;
    std::vector<const ExternalGlobal*> workspace;
    bool class_pattern;
    bool built_name;
  };
  const Case cases[] = {
      {"nothing declares either", {plain}, {&plain}, false, false},
      {"a stub class-defining function", {class_defining_function()}, {}, true, false},
      {"a stub name builder", {name_building_function()}, {}, false, true},
      {"a workspace class-defining function", {}, {&workspace_definer}, true, false},
      {"a stub parent-only definer", {parent_only}, {}, true, false},
      // Workspace globals count only when relevant to the index, which a parent alone is not.
      {"a workspace parent-only definer", {}, {&parent_only}, false, false},
      {"a workspace name builder", {}, {&workspace_builder}, false, true},
      {"both", {name_building_function()}, {&workspace_definer}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stubs and workspace globals are separate inputs, and either source alone can open a gate.
    // The two gates are independent: a name builder does not turn on the class pattern scan.
    const ClassDiscoveryGates gates = class_discovery_gates(stubs_with(c.stubs), c.workspace);
    EXPECT_EQ(gates.class_pattern_scan_enabled, c.class_pattern);
    EXPECT_EQ(gates.built_name_scan_enabled, c.built_name);
  }
}

TEST(WorkspaceIndexBuild, PatternClassesOnlyWhenAGateIsOn) {
  test::TempDir dir;
  // Each file uses one form only, so an entry shows which of the two scans produced it.
  dir.write("defined.lua", "local A = Lib.NewClass('Alpha')\nA.size = 1\n");
  dir.write("built.lua", "New('Beta')\n");
  struct Case {
    const char* name;
    std::vector<ExternalGlobal> stubs;
    std::map<std::string, Names> expected;  // file -> pattern class names
  };
  const Case cases[] = {
      {"gates off", {}, {}},
      {"class patterns", {class_defining_function()}, {{"defined.lua", {"Alpha"}}}},
      {"built names", {name_building_function()}, {{"built.lua", {"Beta"}}}},
      {"both", {class_defining_function(), name_building_function()},
       {{"built.lua", {"Beta"}}, {"defined.lua", {"Alpha"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkspaceIndex index = index_folder(dir, stubs_with(c.stubs));
    // Copied into a plain map keyed by file name so one comparison covers everything. A file
    // without pattern classes must have no entry at all; an empty list would make the maps differ.
    std::map<std::string, Names> got;
    for (const auto& [path, classes] : index.pattern_classes_by_file) {
      got[fs::path(path).filename().string()] = names_of(classes);
    }
    EXPECT_EQ(got, c.expected);
  }
  const WorkspaceIndex index = index_folder(dir, stubs_with({class_defining_function()}));
  const auto& alpha = index.pattern_classes_by_file.at(key(dir, "defined.lua")).at(0);
  // The discovered class must carry the file of the call that made it, not that of the function
  // that defines classes.
  EXPECT_EQ(alpha.origin, dir.path() / "defined.lua");
}

TEST(WorkspaceIndexBuild, CreatedGlobalsComeBeforeTheFilesOwn) {
  test::TempDir dir;
  // The created name is argument 2, 'MyFrame'. It becomes a global even though the call's result
  // goes into a local.
  dir.write("frames.lua", "Before = 1\nlocal f = CreateFrame('Frame', 'MyFrame')\nAfter = 2\n");
  dir.write("none.lua", "Alone = 1\n");
  const WorkspaceIndex index = index_folder(dir, {}, {{"CreateFrame", 2}});
  const auto& frames = index.globals_by_file.at(key(dir, "frames.lua"));
  // In the source the call stands between Before and After, but created globals are put in front
  // of the file's own as a group.
  EXPECT_EQ(names_of(frames), (Names{"MyFrame", "Before", "After"}));
  // A created global has no assignment of its own in the file, so its source path has to be filled
  // in from the file that makes the call.
  EXPECT_EQ(frames[0].source_path, dir.path() / "frames.lua");
  EXPECT_EQ(names_of(index.globals_by_file.at(key(dir, "none.lua"))), Names{"Alone"});
  // Without creators the call makes nothing.
  EXPECT_EQ(names_of(index_folder(dir).globals_by_file.at(key(dir, "frames.lua"))), (Names{"Before", "After"}));
}

TEST(WorkspaceIndexBuild, SelfFieldsOfKnownClasses) {
  test::TempDir dir;
  dir.write("foo.lua",
            "---@class Foo\n---@field declared number\nlocal Foo = {}\n"
            "function Foo:init()\n"
            "  self.count = 0\n"
            "  self.frame = CreateFrame('Frame')\n"
            "  self.declared = 5\n"
            "  ---@type string\n  self.label = x\n"
            "end\n");
  // No class annotation declares Unknown, so its self field must be dropped and the file gets no
  // entry.
  dir.write("other.lua", "function Unknown:init()\n  self.skip = 1\nend\n");
  const WorkspaceIndex index = index_folder(dir);
  ASSERT_EQ(keys(index.self_fields_by_file, dir.path()), Names{"foo.lua"});
  Names fields;
  for (const auto& f : index.self_fields_by_file.at(key(dir, "foo.lua"))) {
    // The flag is a number: zero means the type was written down, anything else means it was taken
    // from the assigned value.
    fields.push_back(f.class_name + "." + f.field_name + (f.inferred ? " bare" : " typed"));
  }
  // Typed first, then bare; the declared field is left to its declaration.
  EXPECT_EQ(fields, (Names{"Foo.label typed", "Foo.count bare"}));
  ASSERT_EQ(keys(index.self_field_globals_by_file, dir.path()), Names{"foo.lua"});
  // self.frame is assigned from a call, so it is kept as a global record instead of a self field.
  // The record is named after the class, Foo, and the field name sits in its kind.
  const auto& funcall = index.self_field_globals_by_file.at(key(dir, "foo.lua"));
  ASSERT_EQ(funcall.size(), 1u);
  EXPECT_EQ(funcall[0].name, "Foo");
  EXPECT_EQ(funcall[0].kind.as<annotations::global_kind::Field>()->name, "frame");
}

TEST(WorkspaceIndexBuild, BareFieldsAlreadyFoundFromCallsAreLeftOut) {
  // Only class, field and the inferred flag vary, since these are what the merge is tested on; the
  // type is a filler.
  auto field = [](std::string cls, std::string name, std::uint8_t inferred) {
    return annotations::DiscoveredSelfField{std::move(cls), std::move(name), simple("any"), {}, inferred, {}};
  };
  ExternalGlobal from_call;
  from_call.name = "Foo";
  from_call.kind = annotations::global_kind::Field{{}, "frame", {}};
  // The typed list comes first and unchanged, then the bare records whose class and field pair is
  // not among the call records. Foo.frame is dropped, while Bar.frame stays because the class
  // differs.
  const auto merged = append_unseen_entries({field("Foo", "typed", 0)}, std::vector{from_call},
                                            {field("Foo", "frame", 1), field("Bar", "frame", 1),
                                             field("Foo", "count", 1), field("Foo", "count", 1)});
  Names got;
  for (const auto& f : merged) got.push_back(f.class_name + "." + f.field_name);
  // Bare records are not compared with each other.
  EXPECT_EQ(got, (Names{"Foo.typed", "Bar.frame", "Foo.count", "Foo.count"}));
}

TEST(WorkspaceIndexBuild, DeclaredFieldPairsLeaveOutInferredFields) {
  annotations::StubClass stub;
  stub.name = "Stub";
  stub.fields = {annotations::FieldDoc{"s", simple("number"), annotations::VISIBILITY_PUBLIC}};
  annotations::ClassDeclaration own;
  own.name = "Own";
  own.members = {annotations::FieldDoc{"kept", simple("number"), annotations::VISIBILITY_PUBLIC},
                 annotations::FieldDoc{"guessed", simple("any"), annotations::VISIBILITY_PUBLIC}};
  // A guessed field stands in members as well, and this set is what marks it. Counting it as
  // declared would wrongly shut out what is discovered about it later.
  own.inferred_members = {"guessed"};
  const std::vector<const annotations::ClassDeclaration*> classes{&own};
  // Pairs come from stub classes and workspace classes alike, and only Own.guessed is taken out.
  const auto pairs = collect_file_name_pairs(std::vector{stub}, classes);
  EXPECT_EQ(pairs, (annotations::ClassFieldSet{{"Stub", "s"}, {"Own", "kept"}}));
}

TEST(WorkspaceIndexBuild, GlobalPatternsInPathOrderEachOnce) {
  // Written out of path order on purpose, so the result shows the table's ordering and not the
  // order of insertion.
  const PathTable<std::vector<std::string>> patterns = {
      {"/w/b.lua", {"B_*", "Shared_*"}}, {"/w/a.lua", {"Shared_*", "A_*", "Shared_*"}}, {"/w/c.lua", {"B_*"}}};
  // /w/a.lua goes first and gives Shared_* and A_*, its repeat being skipped; /w/b.lua then adds
  // only B_*, and /w/c.lua adds nothing. Within a file the list order is kept, not the alphabet.
  EXPECT_EQ(collect_workspace_global_patterns(patterns), (Names{"Shared_*", "A_*", "B_*"}));
  EXPECT_TRUE(collect_workspace_global_patterns({}).empty());
}

TEST(WorkspaceIndexBuild, RescanHandsPatternsToTheConfigurationOnlyWhenFound) {
  test::TempDir dir;
  const fs::path file = dir.write("dyn.lua", "_G['Dyn_' .. k] = 1\n");
  ConfigSet config;
  // Unlike a plain build, the rescan also changes the configuration it is given, which is why the
  // same object is used for both runs.
  const auto index = rescan_workspace_files({dir.path()}, config, nullptr, {}, {});
  EXPECT_EQ(index.global_patterns_by_file.size(), 1u);
  EXPECT_TRUE(config.index_globals().matches("Dyn_Thing"));

  dir.write("dyn.lua", "Plain = 1\n");
  // With no pattern found the configuration is left as it was, not cleared, so the name must still
  // match below.
  const auto again = rescan_workspace_files({dir.path()}, config, nullptr, {}, {});
  EXPECT_TRUE(again.global_patterns_by_file.empty());
  EXPECT_TRUE(config.index_globals().matches("Dyn_Thing")) << "earlier patterns stay";
}

// A generated workspace with every kind of per-file pass result.
void write_generated_workspace(const test::TempDir& dir, int files) {
  for (int i = 0; i < files; ++i) {
    const std::string n = std::to_string(i);
    // Each file gives a class, a self field from a number, another from a call, a class by
    // pattern, a built name, a created frame and a plain global. The number in the names keeps
    // files apart, so a result stored under the wrong path would show.
    dir.write("m" + n + "/f.lua", "---@class C" + n + "\nlocal C" + n + " = {}\n" + "function C" + n +
                                      ":init()\n  self.v = " + n + "\n  self.f = CreateFrame('Frame')\nend\n" +
                                      "local K = Lib.NewClass('K" + n + "')\nK.x = 1\nNew('B" + n + "')\n" +
                                      "CreateFrame('Frame', 'Frame" + n + "')\nG" + n + " = 1\n");
  }
}

// Compares table by table so that a failure names the one that differs. A new index table has to
// be added here, or a scheduling fault in it would go unseen.
void expect_same_tables(const WorkspaceIndex& a, const WorkspaceIndex& b) {
  EXPECT_EQ(a.globals_by_file, b.globals_by_file);
  EXPECT_EQ(a.classes_by_file, b.classes_by_file);
  EXPECT_EQ(a.aliases_by_file, b.aliases_by_file);
  EXPECT_EQ(a.pattern_classes_by_file, b.pattern_classes_by_file);
  EXPECT_EQ(a.events_by_file, b.events_by_file);
  EXPECT_EQ(a.global_scan_texts_by_file, b.global_scan_texts_by_file);
  EXPECT_EQ(a.annotation_names_by_file, b.annotation_names_by_file);
  EXPECT_EQ(a.self_fields_by_file, b.self_fields_by_file);
  EXPECT_EQ(a.self_field_globals_by_file, b.self_field_globals_by_file);
  EXPECT_EQ(a.global_patterns_by_file, b.global_patterns_by_file);
  EXPECT_EQ(a.callback_registrations_by_file, b.callback_registrations_by_file);
  EXPECT_EQ(a.self_calls_by_file, b.self_calls_by_file);
  EXPECT_EQ(a.unreadable, b.unreadable);
}

TEST(WorkspaceIndexBuild, OneThreadAndManyGiveTheSameTables) {
  test::TempDir dir;
  write_generated_workspace(dir, 48);
  const StubScanIndex stubs = stubs_with({class_defining_function(), name_building_function()});
  const GlobalCreators creators{{"CreateFrame", 2}};
  // Declared outside the block so the result survives while the thread limit does not.
  WorkspaceIndex serial;
  {
    // The limit lasts as long as this object; the closing brace lifts it before the parallel build
    // starts.
    const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    serial = index_folder(dir, stubs, creators);
  }
  const WorkspaceIndex parallel = index_folder(dir, stubs, creators);
  expect_same_tables(serial, parallel);
  // Every kind of pass result is present, so the comparison means something.
  EXPECT_EQ(serial.pattern_classes_by_file.size(), 48u);
  EXPECT_EQ(serial.self_fields_by_file.size(), 48u);
  EXPECT_EQ(serial.self_field_globals_by_file.size(), 48u);
  // Frame7 shows both that the right file's result landed under this path and that created globals
  // still come first.
  EXPECT_EQ(serial.globals_by_file.at(key(dir, "m7/f.lua")).at(0).name, "Frame7");
}

}  // namespace
}  // namespace orvane::workspace

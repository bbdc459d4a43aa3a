// The state's merged tables, the inputs of a workspace-globals build and the build itself.
#include <gtest/gtest.h>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/declaration_names.hpp"
#include "engine/pre_globals/scanned_stubs.hpp"
#include "platform/invariant.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "workspace/globals/globals_inputs.hpp"

namespace orvane::server::lsp {
namespace {

namespace ann = engine::annotations;
namespace stubs = engine::pre_globals::testing;

// Scans a Lua text as the workspace scan does and files its records under `path`.
void add_lua(ServerState& state, const std::string& path, std::string_view text) {
  stubs::ScannedStubs scanned;
  stubs::scan_stub_text(scanned, path, text);
  // A second call with the same path replaces the earlier records instead of adding to them. These
  // three tables get an entry even when the text yields nothing for them.
  state.globals_by_file[path] = std::move(scanned.globals);
  state.classes_by_file[path] = std::move(scanned.classes);
  state.aliases_by_file[path] = std::move(scanned.aliases);
  // Events differ from the other three records: a text without events leaves no key at all for its
  // path in events_by_file.
  if (!scanned.events.empty()) state.events_by_file[path] = std::move(scanned.events);
}

using ann::testing::class_names;
using ann::testing::member_names;

// The class Frame and the function GetTime stand in the stub store only. Tests that find Frame in
// a built layer therefore show that the build read that store, since no workspace file declares
// it.
const std::string STUB_API =
    "---@class Frame\n"
    "---@field shown boolean\n"
    "Frame = {}\n"
    "function GetTime() return 0 end\n";

// Only the stub store is filled here; stub_index, from which trigger names can also come, stays
// empty. The refresh must therefore leave the merged tables empty and both scans off, although the
// store already holds Frame and GetTime.
TEST(WorkspaceTables, AnEmptyWorkspaceHasEmptyTablesAndStillTheGameApi) {
  ServerState state;
  state.stub_store = stubs::stub_store_of(STUB_API);
  state.refresh_merged_tables();
  EXPECT_TRUE(state.merged_globals.empty());
  EXPECT_TRUE(state.merged_classes.empty());
  EXPECT_TRUE(state.class_pattern_trigger_names.empty());
  EXPECT_TRUE(state.built_name_trigger_names.empty());
  EXPECT_FALSE(state.built_name_scan_enabled);
  EXPECT_FALSE(state.class_pattern_scan_enabled);

  // The stub store reaches the layer through the collected inputs, not through the merged tables.
  // The layer's symbol count includes the stub symbols, so an empty workspace gives exactly the
  // store's own count.
  const auto layer = workspace::build_workspace_globals(state.collect_globals_inputs());
  EXPECT_TRUE(layer->classes.contains("Frame"));
  EXPECT_EQ(layer->symbols.len(), state.stub_store->symbols.len());
}

TEST(WorkspaceTables, XmlClassesJoinTheirLuaNamesakeAndCapitalXmlCountsAsLua) {
  ServerState state;
  add_lua(state, "/w/a.lua", "---@class Foo\n---@field a number\nFoo = {}\n");
  // The XML file starts with the same class record as the Lua file, so both declare Foo. The later
  // edit must not reach the Lua record: the expectation that member a is still a number depends on
  // the two being separate after edit().
  state.classes_by_file["/w/b.xml"] = state.classes_by_file["/w/a.lua"];
  auto& xml = state.classes_by_file["/w/b.xml"].edit();
  // Member a clashes with the Lua declaration (string against number) and b is new. The merge
  // keeps the Lua type for a and appends b, which gives the members a, b with a still a number.
  xml[0].members = {{"a", ann::parse_annotation_type("string"), ann::VISIBILITY_PUBLIC},
                    {"b", ann::parse_annotation_type("string"), ann::VISIBILITY_PUBLIC}};
  ann::ClassDeclaration bar;
  bar.name = "Bar";
  bar.members = {{"x", ann::parse_annotation_type("number"), ann::VISIBILITY_PUBLIC}};
  xml.push_back(bar);
  // An upper-case extension is a Lua file's: its Bar is the namesake the XML Bar joins.
  ann::ClassDeclaration bar_upper = bar;
  bar_upper.members = {{"y", ann::parse_annotation_type("number"), ann::VISIBILITY_PUBLIC}};
  // This path sorts after /w/b.xml, yet its member y is expected ahead of the XML member x. The
  // extension's case decides which declaration is the base and which one joins it, not the order
  // of the paths.
  state.classes_by_file["/w/c.XML"] = {bar_upper};

  const workspace::WorkspaceGlobalsInputs in = state.collect_globals_inputs();
  ASSERT_EQ(class_names(in.classes), (std::vector<std::string>{"Foo", "Bar"}));
  EXPECT_EQ(member_names(in.classes[0]), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(in.classes[0].members[0].typ, ann::parse_annotation_type("number"));
  EXPECT_EQ(member_names(in.classes[1]), (std::vector<std::string>{"y", "x"}));
}

// Two classes without a Lua class declaration are treated differently. Panel comes from an XML
// file and is kept, while Frame comes from pattern_classes_by_file and is left out because the
// stub index already has that name.
TEST(WorkspaceTables, XmlOnlyClassesStandAloneAndStubOnlyFurtherClassesAreDropped) {
  ServerState state;
  state.stub_index.classes.resize(1);
  state.stub_index.classes[0].name = "Frame";
  ann::ClassDeclaration panel;
  panel.name = "Panel";
  state.classes_by_file["/w/ui.xml"] = {panel};
  ann::ClassDeclaration frame;
  frame.name = "Frame";
  state.pattern_classes_by_file["/w/a.lua"] = {frame};

  EXPECT_EQ(class_names(state.collect_globals_inputs().classes), (std::vector<std::string>{"Panel"}));
}

TEST(WorkspaceTables, DiscoveredFieldsJoinTheirClassAndSelfFieldGlobalsFollowTheFileGlobals) {
  ServerState state;
  add_lua(state, "/w/a.lua", "---@class Foo\n---@field declared number\n---@field guessed any\nFoo = {}\n");
  // Marking guessed as inferred is what lets a discovered type replace its declared any. The
  // member declared has no such mark, so its number must survive the string found for it.
  state.classes_by_file["/w/a.lua"].edit()[0].inferred_members = {"guessed"};
  auto field = [](std::string class_name, std::string name, std::string type) {
    ann::DiscoveredSelfField out;
    out.class_name = std::move(class_name);
    out.field_name = std::move(name);
    out.field_type = ann::parse_annotation_type(type);
    return out;
  };
  // Each field takes a different path: declared keeps its own type, guessed takes the discovered
  // one, fresh is appended as a new member, and the field of Missing is dropped, because a
  // discovered field does not create a class.
  state.self_fields_by_file["/w/b.lua"] = {field("Foo", "declared", "string"), field("Foo", "guessed", "string"),
                                           field("Foo", "fresh", "boolean"), field("Missing", "x", "number")};
  // This global has the same name as the Foo that /w/a.lua defines. It must still be added as a
  // further entry, so the list grows by one and names are not made unique here.
  ann::ExternalGlobal from_self;
  from_self.name = "Foo";
  from_self.kind = ann::global_kind::Field{{}, "made", {}};
  state.self_field_globals_by_file["/w/b.lua"] = {from_self};

  const workspace::WorkspaceGlobalsInputs in = state.collect_globals_inputs();
  ASSERT_EQ(in.classes.size(), 1u);
  EXPECT_EQ(member_names(in.classes[0]), (std::vector<std::string>{"declared", "guessed", "fresh"}));
  EXPECT_EQ(in.classes[0].members[0].typ, ann::parse_annotation_type("number"));
  EXPECT_EQ(in.classes[0].members[1].typ, ann::parse_annotation_type("string"));
  // A member that was added by discovery records the file it was found in, here /w/b.lua, and not
  // the file that declares the class.
  EXPECT_EQ(in.classes[0].member_origins.at("fresh"), std::filesystem::path("/w/b.lua"));
  ASSERT_FALSE(in.globals.empty());
  // Order matters as well as presence: globals found through self fields come after the ones from
  // the files' own tables.
  EXPECT_EQ(in.globals.back(), from_self);
  EXPECT_EQ(in.globals.size(), state.globals_by_file["/w/a.lua"].size() + 1);
}

TEST(WorkspaceTables, TriggerNamesAndCallbackNamesComeFromTheStubAndWorkspaceGlobals) {
  ServerState state;
  ann::ExternalGlobal defines;  // Maker.Define(...) makes classes
  // The trigger name is the part before the dot, so Maker.Define is expected to yield Maker.
  defines.name = "Maker.Define";
  defines.kind = ann::global_kind::Function{};
  defines.edit_rare().defclass = "name";
  ann::ExternalGlobal builds;  // Lib:NewThing("Name") builds a class name
  builds.name = "Lib";
  builds.kind = ann::global_kind::Method{{}, "NewThing", true};
  builds.edit_rare().built_name = 1;
  ann::ExternalGlobal registers;  // Registry:RegisterEvent(...) generates events
  registers.name = "Registry";
  registers.kind = ann::global_kind::Method{{}, "RegisterEvent", true};
  registers.edit_rare().generates_events = ann::GeneratedEvents{1, "EVENT"};
  state.stub_index.annotated = {builds, registers};
  // A function counts as a trigger when its return type names the owner of a name builder. LibStub
  // returns Lib, so it joins Lib in the list, while GetTime returns a number and stays out.
  ann::StubFunctionReturns accessor;  // LibStub() returns the builder's owner
  accessor.path = "LibStub";
  accessor.returns = {ann::parse_annotation_type("Lib")};
  ann::StubFunctionReturns unrelated;
  unrelated.path = "GetTime";
  unrelated.returns = {ann::parse_annotation_type("number")};
  state.stub_index.returns = {accessor, unrelated};
  // The class-making function comes from a workspace file and the other two from the stub index,
  // so the refresh has to read both sources to fill all the name lists.
  state.globals_by_file["/w/a.lua"] = {defines};
  state.annotation_names_by_file["/w/a.lua"] = {"Callable"};
  state.annotation_names_by_file["/w/b.lua"] = {"Other"};

  state.refresh_merged_tables();
  EXPECT_TRUE(state.class_pattern_scan_enabled);
  EXPECT_TRUE(state.built_name_scan_enabled);
  EXPECT_EQ(state.class_pattern_trigger_names, (std::vector<std::string>{"Maker"}));
  EXPECT_EQ(state.built_name_trigger_names, (std::vector<std::string>{"Lib", "LibStub"}));
  // The callback set holds the bare method name without its owner Registry, unlike the two trigger
  // lists, which hold owners and accessors.
  EXPECT_EQ(state.callback_function_names, (std::set<std::string>{"RegisterEvent"}));
  EXPECT_EQ(state.index_names, (std::unordered_set<std::string>{"Callable", "Other"}));
  // Stub globals feed the trigger and callback names but are not copied into merged_globals, which
  // holds the workspace's single global.
  EXPECT_EQ(state.merged_globals, (std::vector<ann::ExternalGlobal>{defines}));
}

TEST(WorkspaceTables, EqualTablesBuildEqualLayers) {
  // The same steps run on two separate states, so any difference between the layers would come
  // from the build or the merge and not from the input.
  auto fill = [](ServerState& state) {
    state.stub_store = stubs::stub_store_of(STUB_API);
    add_lua(state, "/w/core.lua",
            "---@class Addon\n---@field version number\nAddon = {}\n"
            "function Addon:Start(delay) return delay end\n"
            "Settings = { scale = 1, name = 'x' }\n");
    add_lua(state, "/w/util.lua",
            "---@alias Mode 'a'|'b'\n---@class Util\nUtil = {}\n"
            "function Util.Clamp(v, lo, hi) return v end\nfunction Helper() return Util end\n");
    state.refresh_merged_tables();
  };
  ServerState first;
  ServerState second;
  fill(first);
  fill(second);
  const auto a = workspace::build_workspace_globals(first.collect_globals_inputs());
  const auto b = workspace::build_workspace_globals(second.collect_globals_inputs());
  // Without this check the comparisons below could pass on two layers that hold nothing but the
  // stub symbols.
  EXPECT_GT(a->symbols.len(), first.stub_store->symbols.len());
  // Scopes, symbols, functions, expressions and tables are compared by count only. The class table
  // and the symbols of scope 0 are compared by content.
  EXPECT_EQ(a->scopes.len(), b->scopes.len());
  EXPECT_EQ(a->symbols.len(), b->symbols.len());
  EXPECT_EQ(a->functions.len(), b->functions.len());
  EXPECT_EQ(a->exprs.len(), b->exprs.len());
  EXPECT_EQ(a->tables.len(), b->tables.len());
  EXPECT_EQ(a->classes, b->classes);
  for (const char* name : {"Addon", "Util", "Frame"}) EXPECT_TRUE(a->classes.contains(name)) << name;
  EXPECT_EQ(a->scope0_symbols, b->scope0_symbols);
}

// A build that stops on a broken invariant; everything else as without an index.
class FailingUpkeep final : public WorkspaceUpkeep {
 public:
  // Work that this class does not override by itself is passed on to the inert upkeep, so the
  // failing build is the one behaviour that sets it apart from a state without an index.
  std::shared_ptr<const WorkspaceUpkeep> inert = make_inert_workspace_upkeep();
  void apply_display_refresh(DisplayRefreshResult r, OpenDocuments& d, ServerState& s,
                             const ClientFlags& f) const override {
    inert->apply_display_refresh(std::move(r), d, s, f);
  }
  void spawn_display_refresh(ServerState& s, platform::Sender<DisplayRefreshResult> r,
                             platform::Sender<std::monostate> w) const override {
    inert->spawn_display_refresh(s, std::move(r), std::move(w));
  }
  void collect_open_document_references(const OpenDocuments&, ServerState&) const override {}
  void spawn_crossfile_check(ServerState& s, platform::Sender<CrossFileResult> r,
                             platform::Sender<std::monostate> w) const override {
    inert->spawn_crossfile_check(s, std::move(r), std::move(w));
  }
  bool apply_crossfile_result(ServerState& s, CrossFileResult r) const override {
    return inert->apply_crossfile_result(s, std::move(r));
  }
  void apply_warm_crossfile(ServerState&, std::any) const override {}
  // The changed names come back as they are, with no dependent names added.
  std::set<std::string> affected_names(const ServerState&, std::set<std::string> changed) const override {
    return changed;
  }
  std::shared_ptr<const workspace::PreResolvedGlobals> build_workspace_globals(const ServerState&) const override {
    // The build ends in this stop and produces no layer, so the caller has to handle a failure
    // that arrives by another way than a null result.
    platform::invariant_stop("a broken table");
  }
  IndexUpdate update_open_file(ServerState&, const std::filesystem::path&, const DocumentAnalysis&) const override {
    return {};
  }
};

TEST(WorkspaceTables, ARebuildInstallsTheLayerAndMovesOnAFailedOneChangesNothing) {
  ServerState state;
  state.services.upkeep = make_index_upkeep();
  state.stub_store = stubs::stub_store_of(STUB_API);
  add_lua(state, "/w/a.lua", "---@class Foo\nFoo = {}\n");
  state.refresh_merged_tables();
  // Both display refresh fields are set beforehand so that the rebuild's clearing of them can be
  // seen; from their default values the checks below would prove nothing.
  state.display_refresh_wanted = true;
  state.display_refresh_paths = {"/w/a.lua"};

  state.rebuild_workspace_globals();
  ASSERT_TRUE(state.workspace_globals);
  EXPECT_TRUE(state.workspace_globals->classes.contains("Foo"));
  EXPECT_EQ(state.workspace_globals->open_texts, state.open_texts);
  // The plain counter and the shared cell must move together: each is 1 after the first successful
  // rebuild, and neither moves on the failed one.
  EXPECT_EQ(state.generation, 1u);
  EXPECT_EQ(state.generation_cell->load(), 1u);
  EXPECT_TRUE(state.refresh_all && state.crossfile_wanted);
  EXPECT_FALSE(state.display_refresh_wanted);
  EXPECT_TRUE(state.display_refresh_paths.empty());

  state.services.upkeep = std::make_shared<FailingUpkeep>();
  // Keeping a reference to the installed layer allows the later check to compare identity: after a
  // failed build the state must hold this very object, not an equal one.
  const workspace::StoreRef before = state.workspace_globals;
  // The successful rebuild raised these two flags and cleared the display refresh. All four fields
  // are put back to the opposite values, so that any step of a rebuild that ran despite the
  // failure would show.
  state.refresh_all = false;
  state.crossfile_wanted = false;
  state.display_refresh_wanted = true;
  state.display_refresh_paths = {"/w/a.lua"};
  state.rebuild_workspace_globals();
  EXPECT_EQ(state.workspace_globals, before);
  EXPECT_EQ(state.generation, 1u);
  EXPECT_EQ(state.generation_cell->load(), 1u);
  EXPECT_FALSE(state.refresh_all || state.crossfile_wanted);
  EXPECT_TRUE(state.display_refresh_wanted);
  EXPECT_EQ(state.display_refresh_paths, (std::set<std::string>{"/w/a.lua"}));
}

TEST(WorkspaceTables, ARebuildFreesTheReplacedLayerOffTheLoopUnlessSomeoneStillReadsIt) {
  ServerState state;
  state.services.upkeep = make_index_upkeep();
  state.stub_store = stubs::stub_store_of(STUB_API);
  add_lua(state, "/w/a.lua", "---@class Foo\nFoo = {}\n");
  state.refresh_merged_tables();

  state.rebuild_workspace_globals();
  // A weak reference observes the layer without keeping it alive; a strong one here would prevent
  // the release that the test waits for.
  std::weak_ptr<const workspace::PreResolvedGlobals> first = state.workspace_globals;
  state.rebuild_workspace_globals();
  // Replaced layers are let go away from the calling thread, so the checks on expiry and on the
  // count are only meaningful once that work is idle. Two rebuilds release one layer, as the first
  // had none to replace.
  state.released_layers->wait_idle();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(state.released_layers->released(), 1u);
  // The new layer is installed and still reads the stub store.
  ASSERT_TRUE(state.workspace_globals);
  EXPECT_TRUE(state.workspace_globals->classes.contains("Foo"));
  EXPECT_TRUE(state.workspace_globals->classes.contains("Frame"));

  // A reader holding the layer keeps it, and it is freed where the reader lets go.
  const workspace::StoreRef reader = state.workspace_globals;
  state.rebuild_workspace_globals();
  state.released_layers->wait_idle();
  // The count stays at 1 although a second layer was replaced, because reader still owns that one.
  // Its contents must remain readable after the state has moved on to the new layer.
  EXPECT_EQ(state.released_layers->released(), 1u);
  EXPECT_TRUE(reader->classes.contains("Foo"));
  EXPECT_NE(state.workspace_globals, reader);
}

}  // namespace
}  // namespace orvane::server::lsp

// The workspace layer built from small Lua files through the real per-file scans, over a stub
// store built the same way from stub texts.
#include <gtest/gtest.h>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../scanned_stubs.hpp"
#include "../store_pair.hpp"
#include "engine/pre_globals/blob/codec_helpers.hpp"
#include "engine/pre_globals/blob/store_codec.hpp"
#include "engine/pre_globals/store_parts.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "platform/invariant.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

using model::PreResolvedGlobals;
using testing::ScannedStubs;

struct LuaFile {
  std::string path;
  std::string text;
};

// Each text scanned as the workspace scan scans a file, in the given order.
ScannedStubs scan_texts(const std::vector<LuaFile>& files) {
  ScannedStubs out;
  for (const LuaFile& file : files) {
    ++out.files;
    testing::scan_stub_text(out, file.path, file.text);
  }
  return out;
}

const char* const kScanStubText = R"lua(
---@class Frame
---@field shown boolean
local Frame = {}

---@param text string
function print(text) end

---@return number
function GetTime() end

---@class C_Timer
C_Timer = {}
---@param seconds number
function C_Timer.After(seconds) end
)lua";

// The stub store as the loader hands it over: its own functions end where the workspace's begin.
PreResolvedGlobals scan_stub_store() {
  PreResolvedGlobals store = testing::build_scanned(scan_texts({{"stubs/Api.lua", kScanStubText}}));
  store.stub_functions_end = store.functions.len();
  return store;
}

// The stored form of a store, byte for byte.
orvane::test::Bytes scan_stored_bytes(const PreResolvedGlobals& store) { return blob::testing::encode_ok(store); }

// The workspace built over the stub store; the stub store's stored form is unchanged afterwards.
struct ScannedLayer {
  PreResolvedGlobals stub = scan_stub_store();
  PreResolvedGlobals layer;

  explicit ScannedLayer(const std::vector<LuaFile>& files) : ScannedLayer(files, core::PathMap<std::string>{}) {}
  ScannedLayer(const std::vector<LuaFile>& files, const core::PathMap<std::string>& namespace_classes) {
    const orvane::test::Bytes before = scan_stored_bytes(stub);
    ScannedStubs ws = scan_texts(files);
    // The workspace scan marks the globals of `---@meta` files.
    for (annotations::ExternalGlobal& g : ws.globals)
      for (const LuaFile& file : files)
        if (g.source_path && g.source_path->string() == file.path && file.text.starts_with("---@meta")) g.meta_file = true;
    layer = build_on_stubs(stub, ws.globals, ws.classes, ws.aliases, false, namespace_classes, {});
    EXPECT_EQ(scan_stored_bytes(stub), before);
  }

  const model::TableInfo& table(TableIndex id) const { return table_at(layer.tables, id); }
  const model::TableInfo& class_table(std::string_view name) const { return table(layer.classes.at(std::string(name))); }
  // The type of the last version of the global `name`.
  std::optional<core::ValueType> global_type(std::string_view name) const {
    auto it = layer.scope0_symbols.find(model::SymbolNameRef::name(name));
    if (it == layer.scope0_symbols.end()) return std::nullopt;
    const model::Symbol& symbol = layer.symbols.get(it->second.position());
    return symbol.versions.empty() ? std::nullopt : symbol.versions.back().resolved;
  }
  // The function a field's expression holds as a literal.
  std::optional<FunctionIndex> field_function(const model::TableInfo& t, std::string_view name) const {
    const model::FieldInfo* field = t.fields.find(name);
    if (!field) return std::nullopt;
    const model::Expr* e = store_expr(layer.exprs, field->value_expr);
    const auto* literal = e ? e->as<model::Expr::FunctionLiteral>() : nullptr;
    if (!literal) return std::nullopt;
    return literal->function;
  }
  // The type of a field's constant expression.
  std::optional<core::ValueType> field_constant(const model::TableInfo& t, std::string_view name) const {
    const model::FieldInfo* field = t.fields.find(name);
    const core::ValueType* c = field ? constant_type(layer.exprs, field->value_expr) : nullptr;
    return c ? std::optional<core::ValueType>(*c) : std::nullopt;
  }
  std::string qualified_name(FunctionIndex f) const {
    auto it = layer.qualified_function_names.find(f);
    return it == layer.qualified_function_names.end() ? std::string() : it->second;
  }
};

TEST(BuildOnStubsScan, ClassDeclaredInOneFileAndExtendedInAnother) {
  const ScannedLayer built(std::vector<LuaFile>{
      {"Addon/Widget.lua", R"lua(
---@class Widget
---@field size number
Widget = {}
)lua"},
      {"Addon/WidgetMethods.lua", R"lua(
---@param n number
---@return string
function Widget:Label(n) return "" end
function Widget:Plain(x) end
)lua"},
      {"Addon/Again.lua", R"lua(
function Widget:Label(n) end
)lua"},
  });
  const model::TableInfo& widget = built.class_table("Widget");
  EXPECT_EQ(widget.name, std::optional<std::string>("Widget"));
  EXPECT_EQ(widget.fields.find("size")->ty, core::ValueType::number());

  // The annotated method is a function field of the class, with its `self` typed by the class.
  const std::optional<FunctionIndex> label = built.field_function(widget, "Label");
  ASSERT_TRUE(label);
  EXPECT_GE(label->position(), built.stub.functions.len());
  EXPECT_EQ(built.qualified_name(*label), "Widget:Label");
  const model::Function& function = built.layer.functions.get(label->position());
  ASSERT_FALSE(function.args.empty());
  EXPECT_EQ(built.layer.symbols.get(function.args[0].position()).versions.front().resolved,
            core::ValueType::table(built.layer.classes.at("Widget")));
  EXPECT_EQ(built.layer.function_locations.get(*label)->path, "Addon/WidgetMethods.lua");

  // A method without annotations gets a function of its own, typed by the files that read it;
  // repeating an annotated one with matching parameters only marks the existing function.
  const std::optional<FunctionIndex> plain = built.field_function(widget, "Plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(built.qualified_name(*plain), "Widget:Plain");
  EXPECT_EQ(built.layer.function_locations.get(*plain)->path, "Addon/WidgetMethods.lua");
  EXPECT_TRUE(built.layer.untyped_param_functions.contains(*plain));
  EXPECT_EQ(built.layer.qualified_function_names.size(), 2u);
  EXPECT_TRUE(built.layer.matched_functions.contains(*label));
}

// Every declaration of a class adds its declared fields to the names other files' writes are
// checked against; a class that declares none has no entry. A copy of the layer that changes
// those names leaves the class fields the layer resolves with as they were.
TEST(BuildOnStubsScan, ClassMemberNamesGatherEveryDeclarationOfTheClass) {
  const ScannedLayer built(std::vector<LuaFile>{
      {"Addon/Widget.lua", "---@class Widget\n---@field size number\nWidget = {}\n"},
      {"Addon/More.lua", "---@class Widget\n---@field label string\n---@field size number\nlocal w = {}\n"},
      {"Addon/Bare.lua", "---@class Bare\nBare = {}\n"},
      {"Addon/Button.lua", "---@class Button : Widget\n---@field pressed boolean\nButton = {}\n"},
  });
  const model::StringMap<model::StringSet> expected = {{"Widget", {"size", "label"}}, {"Button", {"pressed"}}};
  EXPECT_EQ(built.layer.cross_file_class_fields.get(), expected);
  EXPECT_EQ(built.layer.declared_class_fields.get(), expected);

  PreResolvedGlobals copy = built.layer;
  copy.cross_file_class_fields.write().clear();
  EXPECT_EQ(built.layer.cross_file_class_fields.get(), expected);
  EXPECT_EQ(copy.declared_class_fields.get(), expected);
}

TEST(BuildOnStubsScan, NamespaceFromTheVarargAndItsClass) {
  const ScannedLayer built(
      {
          {"Addon/Core.lua", R"lua(
local addonName, ns = ...
---@class AddonCore
local Core = {}
ns.Core = Core
ns.version = 3
---@param who string
function ns:Hello(who) end
)lua"},
      },
      {{"Addon/Core.lua", "AddonCore"}});
  ASSERT_TRUE(built.layer.addon_table_idx);
  const model::TableInfo& ns = built.table(*built.layer.addon_table_idx);
  EXPECT_EQ(built.field_constant(ns, "version"), core::ValueType::number());
  const std::optional<FunctionIndex> hello = built.field_function(ns, "Hello");
  ASSERT_TRUE(hello);
  // The namespace root is left out of the qualified name.
  EXPECT_EQ(built.qualified_name(*hello), "Hello");
  // The namespace's method belongs to the file's class as well, its `self` typed by the class.
  EXPECT_EQ(built.layer.namespace_functions, std::vector<FunctionIndex>{*hello});
  const model::TableInfo& core_class = built.class_table("AddonCore");
  EXPECT_EQ(built.field_function(core_class, "Hello"), hello);
  const model::Function& function = built.layer.functions.get(hello->position());
  EXPECT_EQ(built.layer.symbols.get(function.args[0].position()).versions.front().resolved,
            core::ValueType::table(built.layer.classes.at("AddonCore")));
}

TEST(BuildOnStubsScan, MixinsBecomeParents) {
  const ScannedLayer built(std::vector<LuaFile>{{"Addon/Mixin.lua", R"lua(
---@class ShowMixin
ShowMixin = {}
---@param now boolean
function ShowMixin:Reveal(now) end
---@class Panel
Panel = CreateFromMixins(ShowMixin)
)lua"}});
  EXPECT_EQ(built.class_table("Panel").parents, std::vector<TableIndex>{built.layer.classes.at("ShowMixin")});
  EXPECT_TRUE(built.field_function(built.class_table("ShowMixin"), "Reveal"));
}

TEST(BuildOnStubsScan, MetaFileRedefiningStubFunctions) {
  const ScannedLayer built(std::vector<LuaFile>{{"Addon/Meta.lua", R"lua(---@meta
---@param seconds number
---@param callback function
function C_Timer.After(seconds, callback) end
---@return string
function GetTime() end
)lua"}});
  const std::optional<core::ValueType> timer_type = built.global_type("C_Timer");
  ASSERT_TRUE(timer_type && timer_type->table_index());
  const TableIndex timer = *timer_type->table_index();
  const std::optional<FunctionIndex> stub_after = [&]() -> std::optional<FunctionIndex> {
    const model::FieldInfo* field = table_at(built.stub.tables, timer).fields.find("After");
    const model::Expr* e = field ? store_expr(built.stub.exprs, field->value_expr) : nullptr;
    const auto* literal = e ? e->as<model::Expr::FunctionLiteral>() : nullptr;
    return literal ? std::optional<FunctionIndex>(literal->function) : std::nullopt;
  }();
  ASSERT_TRUE(stub_after);
  // The member replaces the stub function in the layer only, and its sites start at the stub's.
  const std::optional<FunctionIndex> after = built.field_function(built.table(timer), "After");
  ASSERT_TRUE(after);
  EXPECT_NE(*after, *stub_after);
  EXPECT_EQ(built.layer.functions.get(after->position()).args.size(), 2u);
  ASSERT_TRUE(built.layer.workspace_function_sites.contains(*after));
  const std::vector<core::ExternalLocation>& sites = built.layer.workspace_function_sites.at(*after);
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[0].path, "Addon/Meta.lua");
  EXPECT_EQ(sites[1].path, "stubs/Api.lua");
  // The stub store's field still holds the stub function.
  EXPECT_EQ(built.stub.tables.copy_count(), 0u);
  // A global function of the stubs stays the stub's; the workspace definition is a site of it.
  const std::optional<core::ValueType> get_time = built.global_type("GetTime");
  ASSERT_TRUE(get_time && get_time->function_index());
  EXPECT_LT(get_time->function_index()->position(), built.stub.functions.len());
  EXPECT_EQ(built.layer.workspace_global_sites.at("GetTime").front().path, "Addon/Meta.lua");
}

TEST(BuildOnStubsScan, GlobalsAssignedEachOther) {
  const ScannedLayer built(std::vector<LuaFile>{{"Addon/Names.lua", R"lua(
Alias = Holder
Holder = {}
Count = Number
Number = 1
)lua"}});
  // A global assigned another takes its table type; other types are not copied.
  EXPECT_EQ(built.global_type("Alias"), built.global_type("Holder"));
  EXPECT_EQ(built.global_type("Number"), core::ValueType::number());
  EXPECT_EQ(built.global_type("Count"), std::nullopt);
}

TEST(BuildOnStubsScan, FieldsAssignedCallsReferencesAndLiterals) {
  const ScannedLayer built(std::vector<LuaFile>{{"Addon/Fields.lua", R"lua(
Holder = {}
Settings = { depth = 2 }
---@type number
Holder.typedCall = GetTime()
Holder.call = GetTime()
Holder.settings = Settings
Holder.depth = Settings.depth
Holder.name = "x"
Holder.count = 4
Holder.nested = { on = true }
)lua"}});
  const model::TableInfo& holder = built.table(*built.global_type("Holder")->table_index());
  const std::optional<core::ValueType> settings = built.global_type("Settings");
  ASSERT_TRUE(settings && settings->table_index());
  struct Case {
    const char* field;
    std::optional<core::ValueType> constant;
  };
  const Case cases[] = {
      {"typedCall", core::ValueType::number()},
      {"call", core::ValueType::any()},
      {"settings", *settings},
      // Only table types are copied from a reference; others are typed where they are read.
      {"depth", core::ValueType::any()},
      {"name", core::ValueType::string()},
      {"count", core::ValueType::number()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::to_debug_string(built.field_constant(holder, c.field)), core::to_debug_string(c.constant)) << c.field;
  const std::optional<core::ValueType> nested = built.field_constant(holder, "nested");
  ASSERT_TRUE(nested && nested->table_index());
  EXPECT_NE(built.table(*nested->table_index()).fields.find("on"), nullptr);
}

TEST(BuildOnStubsScan, DefinitionSitesOfAGlobalDeclaredInTwoFiles) {
  const ScannedLayer built(std::vector<LuaFile>{
      {"Addon/A.lua", "Shared = {}\n"},
      {"Addon/B.lua", "\n\nShared = {}\n"},
  });
  const std::vector<core::ExternalLocation>& sites = built.layer.workspace_global_sites.at("Shared");
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[0].path, "Addon/A.lua");
  EXPECT_EQ(sites[1].path, "Addon/B.lua");
  EXPECT_LT(sites[0].start, sites[1].start);
}

// The build reads the per-file lists where they lie; split at every file (with an empty list
// between) it must build what the one joined list builds, ids and all.
TEST(BuildOnStubsScan, GlobalListsBuildWhatTheJoinedListBuilds) {
  const std::vector<LuaFile> files = {
      {"Addon/Core.lua", "local _, ns = ...\nns.version = 1\nShared = {}\nFirst = Second\n"},
      {"Addon/Widget.lua", "---@class Widget\n---@field size number\nWidget = {}\nfunction Widget:Plain(x) end\n"},
      {"Addon/Methods.lua",
       "---@param n number\n---@return string\nfunction Widget:Label(n) return '' end\nSecond = First\n"},
      {"Addon/Late.lua", "\n\nShared = { on = true }\nfunction Widget:Label(n) end\nWidget.count = GetTime()\n"},
  };
  const PreResolvedGlobals stub = scan_stub_store();
  const ScannedStubs ws = scan_texts(files);
  const core::PathMap<std::string> namespace_classes{{"Addon/Core.lua", "MyAddon"}};

  std::vector<std::vector<annotations::ExternalGlobal>> per_file;
  for (const annotations::ExternalGlobal& g : ws.globals) {
    if (per_file.empty() || per_file.back().front().source_path != g.source_path) {
      per_file.emplace_back();      // an empty list between files reads as nothing
      per_file.emplace_back();
    }
    per_file.back().push_back(g);
  }
  ASSERT_GE(per_file.size(), 2 * files.size());
  annotations::GlobalLists lists;
  for (const auto& list : per_file) lists.append(list);

  const PreResolvedGlobals joined =
      build_on_stubs(stub, ws.globals, ws.classes, ws.aliases, false, namespace_classes, {});
  const PreResolvedGlobals in_place = build_on_stubs(stub, lists, ws.classes, ws.aliases, false, namespace_classes, {});
  ASSERT_GT(joined.symbols.len(), stub.symbols.len());
  testing::expect_same_store(in_place, joined);
  EXPECT_EQ(scan_stored_bytes(in_place), scan_stored_bytes(joined));
  EXPECT_EQ(in_place.qualified_function_names, joined.qualified_function_names);
  EXPECT_EQ(in_place.workspace_global_sites, joined.workspace_global_sites);
  EXPECT_EQ(in_place.workspace_function_sites, joined.workspace_function_sites);
  EXPECT_EQ(in_place.marked_functions_by_file, joined.marked_functions_by_file);
  EXPECT_EQ(in_place.file_deferred_globals, joined.file_deferred_globals);
}

// A stub class whose table id addresses nothing: the first pass that reads it stops the build,
// the stop reaches the caller as the invariant stop and the stub store still reads as built.
TEST(BuildOnStubsScan, AStopInAPassReachesTheCallerAndLeavesTheStubStore) {
  analysis::testing::TestStoreBuilder b;
  b.global("print");
  b.class_table("Frame");
  b.fields().classes.insert_or_assign("Broken", TableIndex::global(1000));
  const PreResolvedGlobals stub = b.build_value();
  const auto symbols = stub.symbols.to_list();
  const auto tables = stub.tables.to_list();
  const auto classes = stub.classes;
  const ScannedStubs ws = scan_texts({{"Addon/Broken.lua", R"lua(
---@class Broken
---@field size number
)lua"}});
  ASSERT_EQ(ws.classes.size(), 1u);
  try {
    (void)build_on_stubs(stub, ws.globals, ws.classes, ws.aliases, false, {}, {});
    ADD_FAILURE() << "the build ended without a stop";
  } catch (const platform::InvariantError& e) {
    EXPECT_NE(e.message().find("index out of bounds"), std::string::npos) << e.message();
  }
  EXPECT_EQ(stub.symbols.to_list(), symbols);
  EXPECT_EQ(stub.tables.to_list(), tables);
  EXPECT_EQ(stub.classes, classes);
  EXPECT_EQ(stub.symbols.copy_count() + stub.tables.copy_count() + stub.functions.copy_count(), 0u);
  // The same store without the broken entry builds a layer.
  EXPECT_NO_THROW((void)build_on_stubs(scan_stub_store(), ws.globals, ws.classes, ws.aliases, false, {}, {}));
}

// Builds share the stub store and its one-time cells and run steps side by side on the pool:
// builds running at once from pool tasks and from a thread outside the pool, and one confined to
// a single thread, all give the lone build's store.
TEST(BuildOnStubsScan, BuildsFromPoolTasksAndPlainThreadsGiveTheSameStore) {
  const std::vector<LuaFile> files = {
      {"Addon/Widget.lua", "---@class Widget\n---@field size number\n---@field label string\nWidget = {}\n"
                           "function Widget:Plain(x) end\n"},
      {"Addon/Button.lua", "---@class Button : Widget\n---@field pressed boolean\nButton = {}\n"
                           "---@param n number\nfunction Button:Press(n) end\nWidget.count = 1\n"},
      {"Addon/Extra.lua", "Button.extra = true\nfunction Widget:Late() end\n"},
  };
  const PreResolvedGlobals stub = scan_stub_store();
  const ScannedStubs ws = scan_texts(files);
  ASSERT_EQ(ws.classes.size(), 2u);
  auto build = [&] { return build_on_stubs(stub, ws.globals, ws.classes, ws.aliases, false, {}, {}); };
  const PreResolvedGlobals lone = build();
  ASSERT_FALSE(lone.class_field_sites.empty());
  ASSERT_FALSE(lone.class_writer_files.empty());
  const auto expect_like_lone = [&](const PreResolvedGlobals& built) {
    testing::expect_same_store(built, lone);
    EXPECT_EQ(scan_stored_bytes(built), scan_stored_bytes(lone));
    EXPECT_EQ(built.constructor_method_names, lone.constructor_method_names);
    EXPECT_EQ(built.class_locations, lone.class_locations);
    EXPECT_EQ(built.workspace_class_sites, lone.workspace_class_sites);
    EXPECT_EQ(built.class_field_sites, lone.class_field_sites);
    EXPECT_EQ(built.file_class_fields, lone.file_class_fields);
    EXPECT_EQ(built.class_writer_files, lone.class_writer_files);
    EXPECT_EQ(built.cross_file_class_fields, lone.cross_file_class_fields);
  };
  std::vector<PreResolvedGlobals> from_pool(4);
  PreResolvedGlobals from_thread;
  std::thread plain([&] { from_thread = build(); });
  tbb::parallel_for(0, 4, [&](int i) { from_pool[static_cast<std::size_t>(i)] = build(); });
  plain.join();
  expect_like_lone(from_thread);
  for (const PreResolvedGlobals& built : from_pool) expect_like_lone(built);
  tbb::task_arena single(1);
  expect_like_lone(single.execute(build));
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace

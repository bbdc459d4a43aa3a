// A file's reference record read against a store with a stub layer and a workspace
// layer, and the definitions that name the file's own functions.
#include "engine/diagnostics/function_references.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::diagnostics {
namespace {

using analysis::Expr;
using analysis::FunctionIndex;
using analysis::testing::field_of;
using analysis::testing::table_of;
using analysis::testing::TestStoreBuilder;
using core::ValueType;
using Names = NameList;

// A stub global and function below the layer line, workspace ones above it.
analysis::StoreRef layered_store() {
  // The order of creation matters. The stub entries must be added first, because a layer is told
  // apart by position alone: whatever is created after the line is drawn belongs to the workspace.
  TestStoreBuilder sb;
  const FunctionIndex stub = sb.function();
  const analysis::SymbolIndex stub_global = sb.global("StubFn", {ValueType::function(stub)});
  sb.fields().qualified_function_names.write()[stub] = "StubFn";
  // Both limits are exclusive ends, one past the last stub entry, and symbols and functions have
  // separate ones because they are numbered separately. Without the `+ 1`, StubFn itself would
  // count as a workspace name.
  sb.fields().stub_symbols_end = stub_global.position() + 1;
  sb.fields().stub_functions_end = stub.position() + 1;

  const FunctionIndex helper = sb.function();
  sb.global("Helper", {ValueType::function(helper)});
  sb.fields().qualified_function_names.write()[helper] = "Helper";
  // `draw` is reachable only as a field of the Widget table and has no global of its own. Its
  // qualified name is written with a colon, and the record must give that form even though the
  // fixture calls it with a dot.
  const FunctionIndex draw = sb.function();
  sb.fields().qualified_function_names.write()[draw] = "Widget:draw";
  const analysis::TableIndex widget =
      sb.class_table("Widget", table_of({"Widget", {{"draw", field_of(sb.expr(Expr::FunctionLiteral{draw}))}}}));
  sb.global("Widget", {ValueType::table(widget)});
  // A workspace global that the fixture never reads. It must stay out of the record, which shows
  // that the names come from the file's reads and not from the store's contents.
  sb.global("Unread", {ValueType::function(sb.function())});
  return sb.build();
}

TEST(FunctionReferences, WorkspaceLayerNamesOnly) {
  const std::string source =
      "Helper()\nStubFn()\nWidget.draw(Widget)\nlocal M = {}\nfunction M.run() end\nM.run()\nlocal unused = 1\n";
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source, {.store = layered_store()});
  // A definition is keyed by the offset at which the function starts in the source, which is how
  // the collector can match a function of this file to its qualified name.
  const FunctionDefinitions definitions = {{fixture.at("function M.run"), {"M.run"}}};
  const FunctionReferences record = collect_function_references(fixture.file, definitions);
  // StubFn is called in the fixture but lies below the layer line, so it is absent here. `M` is a
  // local, so it is absent too and shows up among the root names instead.
  EXPECT_EQ(record.global_names, (Names{"Helper", "Widget"}));
  // The three names arrive by different routes: Helper through a global, `Widget:draw` through a
  // table field, and `M.run` through the definitions passed in.
  EXPECT_EQ(record.function_names, (Names{"Helper", "M.run", "Widget:draw"}));
  EXPECT_TRUE(record.root_names.contains("M"));
  // `unused` is assigned but never read, and a declaration alone does not count as a reference.
  EXPECT_FALSE(record.root_names.contains("unused"));
  EXPECT_FALSE(record.is_meta_file);

  // Without the definitions the file's own function has no name to give.
  EXPECT_FALSE(collect_function_references(fixture.file, {}).function_names.contains("M.run"));
}

TEST(FunctionReferences, AMethodNamedByAKeyOfArgument) {
  // Neither method is called by name. Passing 'Fire' for a parameter typed `keyof T`, with T bound
  // to Obj, is what refers to `Obj:Fire`. `Obj:Idle` is defined just as well, yet nothing names
  // it, so it must not appear.
  const std::string source =
      "---@class Obj\nlocal Obj = {}\nfunction Obj:Fire() end\nfunction Obj:Idle() end\n"
      "---@generic T, K: keyof T\n---@param obj T\n---@param key K\nlocal function call(obj, key) end\n"
      "call(Obj, 'Fire')\n";
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source);
  const FunctionDefinitions definitions = {{fixture.at("function Obj:Fire"), {"Obj:Fire"}},
                                           {fixture.at("function Obj:Idle"), {"Obj:Idle"}}};
  EXPECT_EQ(collect_function_references(fixture.file, definitions).function_names, Names{"Obj:Fire"});
}

TEST(FunctionReferences, TheEmptyStoreAndMetaFiles) {
  const testing::AnalysedFixture plain = testing::analyse_fixture("local x = 1\n");
  // Comparing with a default-constructed record checks all of its compared fields at once,
  // including that the meta flag is off.
  EXPECT_EQ(collect_function_references(plain.file, {}), FunctionReferences{});
  const testing::AnalysedFixture meta = testing::analyse_fixture("---@meta\nlocal x = 1\n");
  EXPECT_TRUE(collect_function_references(meta.file, {}).is_meta_file);
}

TEST(FunctionDefinitions, QualifiedNamesByFileAndStart) {
  // Builds a global that describes a member of `root`. The `is_method` flag decides the separator
  // in the qualified name: `M` with `f` gives `M.f` when false, and `M` with `g` gives `M:g` when
  // true.
  const auto member = [](std::string root, std::string name, bool is_method, const char* path, std::uint32_t start) {
    annotations::ExternalGlobal g;
    g.name = std::move(root);
    g.kind = annotations::global_kind::Method{{}, std::move(name), is_method};
    g.source_path = path;
    g.decl_start = start;
    return g;
  };
  // This global names no member and sets no start offset. It shares the path "a.lua" with two
  // members, but no entry for it is expected in the results.
  annotations::ExternalGlobal plain;
  plain.name = "PlainFn";
  plain.source_path = "a.lua";
  // Two members share the path and the start offset 10, so they must be gathered under one key as
  // two names instead of one replacing the other.
  const std::vector<annotations::ExternalGlobal> globals = {member("M", "f", false, "a.lua", 10),
                                                            member("M", "g", true, "a.lua", 10), plain,
                                                            member("N", "h", false, "dir/b.lua", 4)};

  const core::PathMap<FunctionDefinitions> all = collect_function_definitions(globals);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.at("a.lua"), (FunctionDefinitions{{10, {"M.f", "M:g"}}}));
  // The path was given as "dir/b.lua" and is looked up as "./dir/b.lua", so the map has to treat
  // both spellings as the same file.
  EXPECT_EQ(all.at("./dir/b.lua"), (FunctionDefinitions{{4, {"N.h"}}}));
  // The first three globals all come from a.lua, which suits the single-file collector: it returns
  // one map with no path key. Its result must equal the a.lua entry of the full collection.
  EXPECT_EQ(collect_file_function_definitions(std::span(globals).first(3)),
            (FunctionDefinitions{{10, {"M.f", "M:g"}}}));
}

}  // namespace
}  // namespace orvane::engine::diagnostics

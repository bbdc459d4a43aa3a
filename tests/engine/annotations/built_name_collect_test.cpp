// Built-name collection: naming functions, forwarding through returned builder tables,
// field builders and `built:` parents, stub globals first and the workspace's after.
#include <gtest/gtest.h>

#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"

namespace orvane::engine::annotations {
namespace {

using namespace testing;
using ParamMap = std::unordered_map<std::string, ArgPosition>;
using TextMap = std::unordered_map<std::string, std::string>;

// Takes the global by value and edits that copy, so it can wrap a helper's result directly inside
// an initializer list.
ExternalGlobal naming(ExternalGlobal g, ArgPosition position) {
  g.edit_rare().built_name = position;
  return g;
}

TEST(BuiltNameCollect, NamingFunctionsAndForwarding) {
  StubScanIndex stubs;
  // Builder:SetName names with argument 1; Lib.NewBuilder returns a Builder.
  stubs.annotated = {naming(member_global("Builder", {}, "SetName"), 1)};
  // Only the first record forwards. Its function returns Builder itself and so takes over
  // SetName's position 1; the flagged record and the union with nil are both left out of the
  // expected maps.
  stubs.returns = {{"Lib.NewBuilder", 4, {simple("Builder")}, false},
                   {"Lib.Flagged", 4, {simple("Builder")}, true},
                   {"Lib.Union", 4, {AnnotationType::union_of({simple("Builder"), simple("nil")})}, false}};
  const std::vector<ExternalGlobal> workspace = {
      naming(plain_global("NewThing"), 2),
      // Deeper member: the root table is the builder table; the later index wins.
      naming(member_global("A", {"B"}, "SetName"), 3),
      plain_global("MakeA", {simple("A")}),
      plain_global("MakeThing", {simple("NewThing")}),  // a plain naming function is no builder table
      naming(plain_global("Direct", {simple("Builder")}), 5),
      member_global("Ns", {}, "Later", {simple("array"), simple("Builder")}),
  };
  // Workspace globals are passed as references, so the vector has to stay alive and unchanged
  // while they are in use.
  const auto globals = refs(workspace);
  const BuiltNameIndex index = collect_built_names(stubs, globals);
  // MakeA returns A, whose naming position is 3, so it gets 3 as well. Direct keeps its own 5
  // although it returns Builder, and Ns.Later is absent because Builder is only its second return.
  EXPECT_EQ(index.name_param_by_path, (ParamMap{{"Builder.SetName", 1}, {"Lib.NewBuilder", 1}, {"NewThing", 2},
                                                {"A.B.SetName", 3}, {"MakeA", 3}, {"Direct", 5}}));
  // A member function maps to its root table, a plain naming function to its own path, and a
  // forwarding function to the table it returns.
  EXPECT_EQ(index.builder_by_path, (TextMap{{"Builder.SetName", "Builder"}, {"Lib.NewBuilder", "Builder"},
                                            {"NewThing", "NewThing"}, {"A.B.SetName", "A"}, {"MakeA", "A"},
                                            {"Direct", "Direct"}}));
  // The narrower collector must agree with the full one on naming paths.
  EXPECT_EQ(collect_name_param_by_path(stubs, globals), index.name_param_by_path);
  // Keyed by root table, so the plain functions NewThing and Direct do not appear.
  EXPECT_EQ(built_name_param_by_table(stubs, globals), (ParamMap{{"Builder", 1}, {"A", 3}}));
}

TEST(BuiltNameCollect, WorkspaceReplacesStubsButParentsKeepTheFirst) {
  StubScanIndex stubs;
  ExternalGlobal stub_field = member_global("B", {}, "Add");
  stub_field.edit_rare().builds_field = std::make_pair(ArgPosition{1}, simple("string"));
  // The stubs give B a name position, a field builder and a parent, and the workspace declares
  // each of them again with another value, so every expectation below shows which side won.
  stubs.annotated = {naming(member_global("B", {}, "Name"), 1), stub_field,
                     member_global("B", {}, "Build", {simple("built:Base")})};
  ExternalGlobal ws_field = member_global("B", {}, "Add");
  ws_field.edit_rare().builds_field = std::make_pair(ArgPosition{2}, simple("T"));
  ws_field.edit_rare().generics = {GenericDoc{"T", std::nullopt}};
  ws_field.params = {ParamInfo{"name", simple("string"), false, {}}};
  // Table C has an empty parent name before a real one: the empty one is passed over and Real is
  // taken. Plain belongs to no table, so its built: return sets no parent.
  const std::vector<ExternalGlobal> workspace = {
      naming(member_global("B", {}, "Name"), 2), ws_field,
      member_global("B", {}, "Other", {simple("built:Other")}),
      member_global("C", {}, "Empty", {simple("built:"), simple("built:Real")}),
      plain_global("Plain", {simple("built:Ignored")}),
  };
  const auto globals = refs(workspace);
  const BuiltNameIndex index = collect_built_names(stubs, globals);
  EXPECT_EQ(index.name_param_by_path, (ParamMap{{"B.Name", 2}}));
  // Must stop the test on failure, since at() on the next line throws for a missing key.
  ASSERT_TRUE(index.field_builders.contains("B.Add"));
  // The workspace entry replaces the stub's as a whole: generics, parameters, type and position
  // all come from ws_field.
  EXPECT_EQ(index.field_builders.at("B.Add"), (FieldBuilder{ws_field.rare().generics, ws_field.params, simple("T"), 2}));
  // Parents go the other way from names and fields: Base from the stub stays, and the later Other
  // is dropped.
  EXPECT_EQ(index.parent_by_builder, (TextMap{{"B", "Base"}, {"C", "Real"}}));
}

TEST(BuiltNameCollect, FirstReturnRecordOfAPathWins) {
  StubScanIndex stubs;
  stubs.annotated = {naming(member_global("Builder", {}, "SetName"), 1)};
  stubs.returns = {{"Lib.Make", 4, {simple("Builder")}, false}};
  const std::vector<ExternalGlobal> workspace = {
      naming(member_global("Other", {}, "Name"), 2),
      plain_global("Lib.Make", {simple("Other")}),   // the stub record came first
      plain_global("Ws.Make", {simple("Other")}),
      plain_global("Ws.Make", {simple("Builder")}),  // a second record of the path
  };
  const BuiltNameIndex index = collect_built_names(stubs, refs(workspace));
  // Lib.Make keeps the stub's Builder and so position 1, while Ws.Make keeps its first record,
  // Other, and so position 2. For return records the earlier one counts, unlike annotated naming
  // functions, where the workspace replaces the stub.
  EXPECT_EQ(index.name_param_by_path,
            (ParamMap{{"Builder.SetName", 1}, {"Other.Name", 2}, {"Lib.Make", 1}, {"Ws.Make", 2}}));
  EXPECT_EQ(index.builder_by_path, (TextMap{{"Builder.SetName", "Builder"}, {"Other.Name", "Other"},
                                            {"Lib.Make", "Builder"}, {"Ws.Make", "Other"}}));
}

TEST(BuiltNameCollect, NoNamingFunctionStillCollectsBuildersAndParents) {
  ExternalGlobal field = member_global("B", {}, "Add");
  field.edit_rare().builds_field = std::make_pair(ArgPosition{1}, simple("number"));
  StubScanIndex stubs;
  // B has a field builder and a parent but no naming function, so returning B gives this path no
  // position to forward.
  stubs.returns = {{"C_Timer.After", 8, {simple("B")}, false}};
  const std::vector<ExternalGlobal> workspace = {field, member_global("B", {}, "X", {simple("built:P")})};
  const BuiltNameIndex index = collect_built_names(stubs, refs(workspace));
  EXPECT_TRUE(index.name_param_by_path.empty());
  EXPECT_TRUE(index.builder_by_path.empty());
  EXPECT_EQ(index.field_builders.size(), 1u);
  EXPECT_EQ(index.parent_by_builder, (TextMap{{"B", "P"}}));
}

TEST(BuiltNameCollect, WorkspaceReturnRecords) {
  const std::vector<ExternalGlobal> workspace = {
      plain_global("A.b", {simple("R")}), member_global("T", {"x"}, "m", {simple("S")}), plain_global("NoTypes"),
      naming(plain_global("Named", {simple("R")}), 1)};
  const auto globals = refs(workspace);
  // Records are pulled one at a time. NoTypes is skipped for having no return types and Named for
  // having its own name position, which leaves two.
  auto records = workspace_returns_without_built_name(globals);
  auto first = records.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, "A.b");
  // The leaf is the part after the last dot, even where the dotted path was given as a plain
  // global's name.
  EXPECT_EQ(first->leaf, "b");
  auto second = records.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->path, "T.x.m");
  EXPECT_EQ(second->leaf, "m");
  // The address is compared, not the contents: the record points into the workspace global's own
  // return list, so it is valid only while that global lives unchanged.
  EXPECT_EQ(second->returns, &workspace[1].rare().types.vector());
  EXPECT_FALSE(records.next());
}

}  // namespace
}  // namespace orvane::engine::annotations

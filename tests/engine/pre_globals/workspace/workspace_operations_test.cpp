// The small operations of the workspace passes: name mentions, unique locations, `self`
// retargeting, annotation resolution in the layer and field definition sites.
#include "engine/pre_globals/workspace/workspace_operations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../records.hpp"
#include "../stub_symbols.hpp"
#include "globals_layer.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::AnnotationType;
using core::ValueType;
using testing::GlobalsLayer;
using testing::TestStoreBuilder;
using workspace::DefinitionSite;
namespace ty = annotations::ty;

// The type nodes are built directly, not parsed from text, so a case can hold a shape such as a
// union with no members. The argument is moved into the wrapper, which keeps long chains cheap to
// build.
AnnotationType ops_non_nil(AnnotationType inner) { return AnnotationType(ty::NonNil{std::move(inner)}); }
AnnotationType ops_union(std::vector<AnnotationType> members) { return AnnotationType(ty::Union{std::move(members)}); }
AnnotationType ops_intersection(std::vector<AnnotationType> members) {
  return AnnotationType(ty::Intersection{std::move(members)});
}

// The search goes through unions, intersections and non-nil wrappers and stops at other composite
// types. "Button|Frame" with the set {"Frame"} is true through its second member, while "Frame[]"
// with the same set is false because the array's element type is not entered. Names are compared
// with their case.
TEST(AnnotationMentionsName, LooksThroughUnionsIntersectionsAndNonNilOnly) {
  const model::StringSet frame{"Frame"};
  struct Case {
    const char* label;
    AnnotationType type;
    model::StringSet names;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"simple name, empty set", testing::type("Frame"), {}, false},
      {"simple name in the set", testing::type("Frame"), frame, true},
      {"case differs", testing::type("frame"), frame, false},
      {"union member", testing::type("Button|Frame"), frame, true},
      {"empty union", ops_union({}), frame, false},
      {"intersection member", ops_intersection({testing::type("Button"), testing::type("Frame")}), frame, true},
      {"non-nil around a union with nil",
       ops_non_nil(ops_union({testing::type("Frame"), testing::type("nil")})), frame, true},
      {"array element", testing::type("Frame[]"), frame, false},
      {"generic argument", testing::type("table<string, Frame>"), frame, false},
      {"function signature", testing::type("fun(f: Frame)"), frame, false},
      {"no member named", testing::type("Button|nil"), frame, false},
  };
  for (const Case& c : cases) {
    // The label names the row in a failure message. EXPECT lets the loop go on, so one run can
    // report several failing rows.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(workspace::annotation_mentions_name(c.type, c.names), c.expected);
  }
}

// With 200000 nested wrappers, a search that called itself once per wrapper would need as many
// stack frames. The search has to step through them without that.
TEST(AnnotationMentionsName, DeepWrappersEndWithoutExhaustingTheStack) {
  AnnotationType type = testing::type("Frame");
  // Moving the chain into its new outer wrapper avoids copying what is built so far. A copy at
  // each step would make the work grow with the square of the depth.
  for (int i = 0; i < 200000; ++i) type = ops_non_nil(std::move(type));
  EXPECT_TRUE(workspace::annotation_mentions_name(type, {"Frame"}));
  // Both names are needed: the true answer shows that the innermost type is reached, the false one
  // that depth alone does not count as a match.
  EXPECT_FALSE(workspace::annotation_mentions_name(type, {"Button"}));
  // Tear the chain down without deep recursion in the test itself.
  while (auto* wrapper = type.as<ty::NonNil>()) {
    // The inner type goes through a local because the wrapper that owns it lives inside `type`.
    // Assigning straight from it would overwrite the owner while its content is still being read.
    AnnotationType inner = std::move(*wrapper->inner);
    type = std::move(inner);
  }
}

core::ExternalLocation ops_site(std::string path, std::uint32_t start, std::uint32_t end) {
  core::ExternalLocation l;
  l.path = std::move(path);
  l.start = start;
  l.end = end;
  return l;
}

// Two sites are the same when their path and start agree; the end plays no part. Paths compare
// with "/" and "\" as equal but with letter case kept. Pushing (a/b.lua, 3, 9) and then (a/b.lua,
// 3, 12) leaves the first alone, so the end 12 is dropped.
TEST(PushUniqueLocation, OneSitePerPathAndStart) {
  struct Case {
    const char* label;
    std::vector<core::ExternalLocation> pushed;
    std::vector<core::ExternalLocation> expected;
  };
  const std::vector<Case> cases = {
      {"same path and start, other end: the first stays",
       {ops_site("a/b.lua", 3, 9), ops_site("a/b.lua", 3, 12)},
       {ops_site("a/b.lua", 3, 9)}},
      {"same path, other start", {ops_site("a/b.lua", 3, 9), ops_site("a/b.lua", 4, 9)},
       {ops_site("a/b.lua", 3, 9), ops_site("a/b.lua", 4, 9)}},
      {"separators differ", {ops_site("a/b.lua", 3, 9), ops_site("a\\b.lua", 3, 9)}, {ops_site("a/b.lua", 3, 9)}},
      {"other file, same start", {ops_site("a/b.lua", 3, 9), ops_site("a/c.lua", 3, 9)},
       {ops_site("a/b.lua", 3, 9), ops_site("a/c.lua", 3, 9)}},
      {"other case is another file", {ops_site("a/b.lua", 3, 9), ops_site("A/b.lua", 3, 9)},
       {ops_site("a/b.lua", 3, 9), ops_site("A/b.lua", 3, 9)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<core::ExternalLocation> kept;
    // The list starts empty and takes the sites in the order of the row, so the comparison below
    // checks the kept order as well as the kept sites.
    for (const core::ExternalLocation& l : c.pushed) workspace::push_unique_location(kept, l);
    EXPECT_EQ(kept, c.expected);
  }
}

// A method of `owner` whose `self` parameter is typed `self_type` (none: untyped).
FunctionIndex ops_add_method(TestStoreBuilder& b, TableIndex owner, std::string name,
                         std::optional<ValueType> self_type) {
  model::Symbol self;
  self.name = model::SymbolName::name("self");
  model::SymbolVersion version;
  // With no type given, `resolved` stays empty; this is how a `self` without a type is stored.
  version.resolved = std::move(self_type);
  self.versions.push_back(std::move(version));
  model::Function f;
  // `self` is the first parameter, and the tests below read it back with args.front().
  f.args.push_back(b.symbol(std::move(self)));
  const FunctionIndex function = b.function(std::move(f));
  // The function record must exist first, because the field's value holds its index. Adding a
  // second method under the same name would replace the first field.
  b.table_at(owner).fields.insert_or_assign(name, testing::valued(b, model::Expr::FunctionLiteral{function}));
  return function;
}

TEST(RetargetSelfParams, RetypesOnlySelfOfTheOldTableAndCopiesWhatItVisits) {
  TestStoreBuilder b;
  const TableIndex old_table = b.class_table("Old");
  const TableIndex new_table = b.class_table("New");
  const TableIndex other = b.class_table("Other");
  const FunctionIndex mine = ops_add_method(b, old_table, "Show", ValueType::table(old_table));
  const FunctionIndex foreign = ops_add_method(b, old_table, "Hide", ValueType::table(other));
  const FunctionIndex untyped = ops_add_method(b, old_table, "Raw", std::nullopt);
  // A field whose value is no function must be passed over too. It has no parameters to look at
  // and adds nothing to the copy count below.
  b.table_at(old_table).fields.insert_or_assign("count", testing::constant_field(b, ValueType::number()));
  // A function without parameters is passed over.
  b.table_at(old_table).fields.insert_or_assign("Free",
                                                testing::valued(b, model::Expr::FunctionLiteral{b.function()}));
  GlobalsLayer layer(b);
  workspace::WorkspaceBuilder& w = layer.builder;

  workspace::retarget_self_params(w, old_table, new_table);

  // Reads go through the layer, which gives its own copy of a symbol where it has one and
  // otherwise the stub record. The lambda needs a function with at least one parameter, so it is
  // not used for "Free".
  auto self_type = [&](FunctionIndex f) {
    const SymbolIndex self = w.functions.get(f.position()).args.front();
    return w.symbols.get(self.position()).versions.front().resolved;
  };
  EXPECT_EQ(self_type(mine), ValueType::table(new_table));
  EXPECT_EQ(self_type(foreign), ValueType::table(other));
  EXPECT_EQ(self_type(untyped), std::nullopt);
  // Every visited `self` became a copy in the layer, changed or not.
  EXPECT_EQ(w.symbols.copy_count(), 3u);
  // The copies keep the stub store intact: through the layer, "Show" has a `self` of type New,
  // while the stub symbol read directly below still has type Old.
  layer.expect_stub_unchanged(b);
  EXPECT_EQ(layer.stub.symbols.get(layer.stub.functions.get(mine.position()).args.front().position())
                .versions.front()
                .resolved,
            ValueType::table(old_table));
}

TEST(RetargetSelfParams, ATableWithoutOldSelfTypesChangesNoType) {
  TestStoreBuilder b;
  const TableIndex old_table = b.class_table("Old");
  const TableIndex other = b.class_table("Other");
  const TableIndex new_table = b.class_table("New");
  ops_add_method(b, old_table, "Show", ValueType::table(other));
  GlobalsLayer layer(b);
  // The symbols are compared by value before and after. The `self` of "Show" is typed Other, so
  // its content stays equal even though visiting it makes one copy, which the copy count shows.
  const std::vector<model::Symbol> before = layer.builder.symbols.to_list();
  workspace::retarget_self_params(layer.builder, old_table, new_table);
  EXPECT_EQ(layer.builder.symbols.to_list(), before);
  EXPECT_EQ(layer.builder.symbols.copy_count(), 1u);
  layer.expect_stub_unchanged(b);
}

TEST(ResolveInLayer, ResolvesAgainstTheLayerAndAppendsThere) {
  TestStoreBuilder b;
  const TableIndex frame = b.class_table("Frame");
  GlobalsLayer layer(b);
  workspace::WorkspaceBuilder& w = layer.builder;
  // A class only the layer knows.
  model::TableInfo own;
  own.name = "Own";
  // A layer class needs both steps: the table is appended to get an index, then the name is
  // registered in `classes` so that the lookup by name finds that index.
  const TableIndex own_table = push_table(w.tables, std::move(own));
  w.classes.emplace("Own", own_table);

  EXPECT_EQ(workspace::resolve_in_layer(w, testing::type("Frame")), ValueType::table(frame));
  EXPECT_EQ(workspace::resolve_in_layer(w, testing::type("Own")), ValueType::table(own_table));
  // A name that matches nothing gives no type at all, not `any`, so callers can tell a failed
  // lookup from a resolved one.
  EXPECT_EQ(workspace::resolve_in_layer(w, testing::type("Missing")), std::nullopt);

  // The length is taken just before the literal is resolved, so the growth checked below belongs
  // to "{ a: number }" alone. The check asks for growth, not for an exact number of tables.
  const std::uint64_t tables_before = w.tables.len();
  const std::optional<ValueType> literal = workspace::resolve_in_layer(w, testing::type("{ a: number }"));
  ASSERT_TRUE(literal);
  EXPECT_EQ(literal->kind(), core::TypeKind::Table);
  EXPECT_GT(w.tables.len(), tables_before);
  layer.expect_stub_unchanged(b);
}

// Makes the call-valued field Addon.ui.frame in src/ui.lua, with a first offset of 40 and further
// ones at 80 and 120. The cases below start from this complete declaration and take away or change
// one part.
annotations::ExternalGlobal ops_call_field(std::optional<std::string> own_text) {
  annotations::ExternalGlobal g =
      testing::from_file(testing::field_member("Addon", {"ui"}, "frame", testing::call_value()), "src/ui.lua");
  g.edit_working().init_call_offset = 40;
  g.edit_working().further_call_offsets = {80, 120};
  g.edit_working().value_source_label = std::move(own_text);
  return g;
}

TEST(DefinitionSites, TextOffsetsAndTheDeclarationsThatHaveNone) {
  // Builds the expected list with one site per offset, all sharing the same flag, text and file.
  // The flag tells whether the text was the declaration's own or the name passed by the caller.
  auto sites = [](std::vector<std::uint32_t> offsets, bool is_explicit, std::string text) {
    std::vector<DefinitionSite> out;
    for (std::uint32_t offset : offsets) out.push_back({is_explicit, text, "src/ui.lua", offset});
    return out;
  };
  annotations::ExternalGlobal no_offset = ops_call_field(std::nullopt);
  no_offset.edit_working().init_call_offset.reset();
  annotations::ExternalGlobal no_file = ops_call_field(std::nullopt);
  no_file.source_path.reset();
  annotations::ExternalGlobal string_field = ops_call_field(std::nullopt);
  // Only the kind is replaced, so the file and the three offsets stay. The empty result for this
  // row therefore comes from the value being a string, and the copy below shows that a label alone
  // brings the sites back.
  string_field.kind = annotations::global_kind::Field{{"ui"}, "frame", testing::string_value("\"x\"")};
  annotations::ExternalGlobal labelled_string = string_field;
  labelled_string.edit_working().value_source_label = "local_frame";
  // This global has a file, an offset and a label, which leaves its kind as the one reason for
  // having no sites.
  annotations::ExternalGlobal function = testing::function_global("Addon");
  function.source_path = "src/ui.lua";
  function.edit_working().init_call_offset = 40;
  function.edit_working().value_source_label = "Make";
  annotations::ExternalGlobal single = ops_call_field(std::nullopt);
  single.edit_working().further_call_offsets.clear();

  struct Case {
    const char* label;
    annotations::ExternalGlobal global;
    std::vector<DefinitionSite> expected;
  };
  // Own text is cut at the first "#" and not trimmed: "Make  # one # two" gives "Make  " with both
  // spaces. "#tail" gives an empty text that still counts as explicit, so an empty text must not
  // be taken for a missing one.
  const std::vector<Case> cases = {
      {"a call without own text takes the given name", ops_call_field(std::nullopt), sites({40, 80, 120}, false, "frame")},
      {"own text up to the first #, spaces kept", ops_call_field("Make  # one # two"),
       sites({40, 80, 120}, true, "Make  ")},
      {"own text without #", ops_call_field("CreateFrame"), sites({40, 80, 120}, true, "CreateFrame")},
      {"own text starting with #", ops_call_field("#tail"), sites({40, 80, 120}, true, "")},
      {"one offset", single, sites({40}, false, "frame")},
      {"own text on a non-call value", labelled_string, sites({40, 80, 120}, true, "local_frame")},
      {"a non-call value without own text", string_field, {}},
      {"no definition offset", no_offset, {}},
      {"no file", no_file, {}},
      {"not a field declaration", function, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(workspace::definition_sites(c.global, "frame"), c.expected);
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals

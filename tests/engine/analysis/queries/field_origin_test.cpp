// Where fields come from: the declaring table through parents (cycles included), the
// definition location from the file, the store and the file's added fields, the
// other-file test of paths, and the self-return and type-argument texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/field_origin.hpp"
#include "engine/analysis/queries/other_file_path.hpp"
#include "engine/analysis/queries/self_type_texts.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using core::ValueType;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

// The expression id is what ties a field to the same field of a parent in these tests. The range
// is the place of the name in the file, absent unless a test needs it.
FieldInfo field_of(ExprId value, std::optional<TextRange> at = std::nullopt) {
  FieldInfo field;
  field.value_expr = value;
  field.name_range = at;
  return field;
}

TableInfo table_with(std::string name, std::vector<std::pair<std::string, FieldInfo>> fields,
                     std::vector<TableIndex> parents = {}) {
  TableInfo table;
  table.name = std::move(name);
  for (auto& [n, f] : fields) table.fields.insert_or_assign(n, std::move(f));
  table.parents = std::move(parents);
  return table;
}

TEST(FieldOriginTable, FollowsTheSameValueUpTheParents) {
  ContextBuilder b;
  // Three expressions of one type but with different ids. Origin is followed by id, so a parent
  // whose `x` is another number expression counts as a separate definition.
  const ExprId shared = b.constant(Num());
  const ExprId other = b.constant(Num());
  const ExprId own = b.constant(Num());
  const TableIndex grand = b.table(table_with("Grand", {{"x", field_of(shared)}}));
  const TableIndex parent = b.table(table_with("Parent", {{"x", field_of(shared)}}, {grand}));
  const TableIndex child = b.table(table_with("Child", {{"x", field_of(shared)}}, {parent}));
  const TableIndex redefines = b.table(table_with("Redefines", {{"x", field_of(own)}}, {parent}));
  // The second parent holds the same value; the first holds another.
  const TableIndex side = b.table(table_with("Side", {{"x", field_of(other)}}));
  // Side comes first but holds `other`, so the search passes it over and goes on to Grand, which
  // holds `shared`. Looking at the first parent alone would end at Second itself.
  const TableIndex second = b.table(table_with("Second", {{"x", field_of(shared)}}, {side, grand}));
  const TableIndex orphan = b.table(table_with("Orphan", {{"x", field_of(shared)}}));
  struct Case {
    const char* what;
    TableIndex table;
    TableIndex origin;
  };
  const std::vector<Case> cases = {
      {"two levels of unchanged inheritance", child, grand},
      {"the parents define it otherwise", redefines, redefines},
      {"the first parent with the same value", second, grand},
      {"no parents", orphan, orphan},
  };
  for (const Case& c : cases) {
    const FieldInfo& field = *b.ctx().table(c.table).fields.find("x");
    EXPECT_EQ(field_origin_table(b.ctx(), c.table, "x", field), c.origin) << c.what;
  }
}

TEST(FieldOriginTable, ACycleEndsAtTheFirstTableMetTwice) {
  ContextBuilder b;
  const ExprId value = b.constant(Num());
  const TableIndex a = b.table(table_with("A", {{"x", field_of(value)}}));
  const TableIndex c = b.table(table_with("C", {{"x", field_of(value)}}, {a}));
  // C needs the index of A before it can be built, so the cycle is closed by writing the parent
  // into A afterwards. The search has to remember the tables it has met, or it would not end.
  b.ctx().tables[a.value()].parents = {c};
  const TableIndex answer = field_origin_table(b.ctx(), a, "x", *b.ctx().table(a).fields.find("x"));
  // A -> C -> A: A is met twice.
  EXPECT_EQ(answer, a);
  // A table that is its own parent.
  const TableIndex self = b.table(table_with("Self", {{"x", field_of(value)}}));
  b.ctx().tables[self.value()].parents = {self};
  EXPECT_EQ(field_origin_table(b.ctx(), self, "x", *b.ctx().table(self).fields.find("x")), self);
}

TEST(FieldOriginTable, TheTableAFileFieldWasAssignedIn) {
  ContextBuilder b;
  const ExprId value = b.constant(Num());
  // Mixin has no `x` and is no parent of Child, yet it is the first answer: an entry in
  // field_assignment_classes under the start of the name range, 40 here, decides before the
  // parents are looked at.
  const TableIndex assigned_in = b.table(table_with("Mixin", {}));
  const TableIndex parent = b.table(table_with("Parent", {{"x", field_of(value)}}));
  const TableIndex child = b.table(table_with("Child", {{"x", field_of(value, TextRange{40, 41})}}, {parent}));
  b.ctx().field_assignment_classes[40] = assigned_in;
  EXPECT_EQ(field_origin_table(b.ctx(), child, "x", *b.ctx().table(child).fields.find("x")), assigned_in);
  // Without an entry at that offset the parents are searched.
  b.ctx().field_assignment_classes.clear();
  EXPECT_EQ(field_origin_table(b.ctx(), child, "x", *b.ctx().table(child).fields.find("x")), parent);
}

TEST(FieldDefinitionLocation, FileStoreByTableStoreByClassAndAddedFields) {
  TestStoreBuilder store;
  const TableIndex stub = store.class_table("Frame", table_with("Frame", {{"Show", FieldInfo{}}, {"Hide", FieldInfo{}}}));
  core::ExternalLocation in_stub = testing::location("stubs/Frame.lua");
  in_stub.start = 120;
  // Another spelling of the current path set below. The two match once separators and the leading
  // `.` are evened out, so the answer carries no path, just offset 7.
  core::ExternalLocation in_this_file = testing::location(".\\addon\\main.lua");
  in_this_file.start = 7;
  auto locations = SharedMap<TableIndex, StringMap<core::ExternalLocation>>::Map{
      {stub, StringMap<core::ExternalLocation>{{"Show", in_stub}, {"Hide", in_this_file}}}};
  // Locations are kept per table and field name, and are put in place before build() because the
  // context is made over the finished store.
  store.fields().field_locations = SharedMap<TableIndex, StringMap<core::ExternalLocation>>::from_map(locations);
  ContextBuilder b(store.build());
  b.ctx().current_path = "addon/main.lua";
  // A file table of the same class name finds the store's location through the class.
  const TableIndex own_frame = b.table(table_with("Frame", {}));
  const TableIndex own = b.table(table_with("Own", {{"placed", field_of(ExprId(), TextRange{30, 36})}}));
  // Fields the file adds are kept apart from the table's own, in the overlay under the same table
  // index. They are found by name, so the rows below can pass an empty FieldInfo.
  b.ctx().field_overlay[own].insert_or_assign("added", field_of(ExprId(), TextRange{55, 60}));
  b.ctx().field_overlay[own].insert_or_assign("unplaced", FieldInfo{});
  using Loc = FieldDefinitionLocation;
  struct Case {
    const char* what;
    TableIndex table;
    std::string name;
    FieldInfo field;
    // An empty optional means no location at all, while a location with an empty path means an
    // offset in the current file.
    std::optional<Loc> location;
  };
  const std::vector<Case> cases = {
      {"own field's name range", own, "placed", field_of(ExprId(), TextRange{30, 36}), Loc{std::nullopt, 30}},
      {"store location of the table", stub, "Show", FieldInfo{}, Loc{"stubs/Frame.lua", 120}},
      {"store location naming this file", stub, "Hide", FieldInfo{}, Loc{std::nullopt, 7}},
      {"store field ranges are not the file's", stub, "Show", field_of(ExprId(), TextRange{1, 2}),
       Loc{"stubs/Frame.lua", 120}},
      {"through the class name", own_frame, "Show", FieldInfo{}, Loc{"stubs/Frame.lua", 120}},
      {"a field the file adds", own, "added", FieldInfo{}, Loc{std::nullopt, 55}},
      {"an added field without a place", own, "unplaced", FieldInfo{}, std::nullopt},
      {"nowhere", own, "missing", FieldInfo{}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(field_definition_location(b.ctx(), c.table, c.name, c.field), c.location) << c.what;
}

TEST(OtherFilePath, ComparedByThePathKey) {
  ContextBuilder b;
  struct Case {
    std::optional<std::string> current;
    std::string path;
    bool other;
  };
  // Backslashes, a leading `./` and doubled slashes do not make a different file, but letter case
  // does. With no current path there is nothing to match, so the path counts as another file's.
  const std::vector<Case> cases = {
      {"a/b.lua", "a/b.lua", false},
      {"a/b.lua", "a\\b.lua", false},
      {"a/b.lua", "./a//b.lua", false},
      {"a/b.lua", "a/c.lua", true},
      {"a/b.lua", "A/b.lua", true},
      {std::nullopt, "a/b.lua", true},
  };
  for (const Case& c : cases) {
    b.ctx().current_path = c.current;
    const std::optional<std::string> answer = other_file_path(b.ctx(), c.path);
    // Another file's path comes back as it was passed in; the current file's gives an empty
    // optional.
    EXPECT_EQ(answer, c.other ? std::optional<std::string>(c.path) : std::nullopt) << c.path;
  }
}

TEST(SelfTypeTexts, SelfReturnAndTypeArguments) {
  ContextBuilder b;
  model::Function plain;
  plain.returns_self = true;
  EXPECT_EQ(self_return_text(b.ctx(), plain), "self");
  model::Function empty_list = plain;
  // A list that is present but empty reads like no list: `self`, not `self<>`.
  empty_list.returns_self_type_args = std::vector<annotations::AnnotationType>{};
  EXPECT_EQ(self_return_text(b.ctx(), empty_list), "self");
  model::Function with_args = plain;
  with_args.returns_self_type_args =
      std::vector<annotations::AnnotationType>{annotations::AnnotationType::simple("T"),
                                               annotations::AnnotationType::simple("U")};
  EXPECT_EQ(self_return_text(b.ctx(), with_args), "self<T, U>");
  // T is bound and becomes `string`, while U has no binding and keeps its name.
  const GenericBindings bindings{{"T", Str()}};
  EXPECT_EQ(self_return_text(b.ctx(), with_args, &bindings), "self<string, U>");

  // This text has no angle brackets of its own, so an empty list gives an empty string.
  EXPECT_EQ(type_args_text(b.ctx(), {}), "");
  const std::vector<ValueType> args = {Str(), U({Num(), Nil()})};
  EXPECT_EQ(type_args_text(b.ctx(), args), "string, number?");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

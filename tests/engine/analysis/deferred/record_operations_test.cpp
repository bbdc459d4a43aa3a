// Record equalities, merged-field lookups, the keyed writer walk and the per-field harvest steps.
#include "engine/analysis/deferred/record_operations.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/deferred/field_records.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using testing_fields::valued;
using analysis::testing::ContextBuilder;
using analysis::testing::TestStoreBuilder;

// Checks the record helpers one by one: those that judge a type, look up or compare merged fields,
// walk candidate files, and turn a field record into a type or a method request. The first tests
// build their records by hand. The last two need a store, because an expression id has meaning
// only against the store or file that holds it. There the expressions are added first and the
// store is built from them; file-local expressions come later, from a context over the finished
// store.
TEST(ContainsBareTableTest, AtAnyDepthOfUnionsAndIntersections) {
  EXPECT_TRUE(contains_bare_table(ValueType::table()));
  // A table type that carries an index refers to a particular table, so it does not count as bare.
  EXPECT_FALSE(contains_bare_table(ValueType::table(TableIndex(3))));
  EXPECT_TRUE(contains_bare_table(ValueType::union_of({ValueType::number(), ValueType::table()})));
  // The bare table sits two levels down, in a union inside an intersection, so a check of the
  // direct members alone would miss it.
  EXPECT_TRUE(contains_bare_table(ValueType::intersection(
      {ValueType::string(), ValueType::union_unchecked({ValueType::nil(), ValueType::table()})})));
  // A shape or a wrapper is not looked into.
  EXPECT_FALSE(contains_bare_table(ValueType::secret(ValueType::table())));
  EXPECT_FALSE(contains_bare_table(ValueType::number()));
}

// Makes a field with one writer and no writer list or extended type, so the c lookup can only fall
// back on the type given here.
MergedField single(std::string path, std::optional<ValueType> type, bool enriched) {
  MergedField f;
  f.single_writer = std::move(path);
  f.type = std::move(type);
  f.enriched = enriched ? 1 : 0;
  return f;
}

TEST(HarvestEntryByNameTest, EnrichedSingleWriterAndExtendedTypes) {
  TableFields fields;
  fields["own"] = single("addon/a.lua", ValueType::number(), true);
  fields["plain"] = single("addon/a.lua", ValueType::string(), false);
  MergedField shared;
  shared.writer_types = {{"addon/a.lua", 0, ValueType::number()}, {"addon/b.lua", 1, ValueType::string()}};
  // The field's own type differs from the types its writers give. The answer therefore shows its
  // source: number for b.lua, which itself writes string, must be the extended type, and boolean
  // for c.lua must be the field's own.
  shared.type = ValueType::boolean();
  shared.extended_type = ValueType::number();
  fields["shared"] = shared;
  MergedField unextended;
  unextended.type = ValueType::string();
  fields["unextended"] = unextended;

  struct Case {
    std::string field;
    std::string path;
    std::optional<ValueType> b;
    std::optional<ValueType> c;
  };
  // Some paths are spelt with a backslash or a dot component and must still match the stored
  // writer. The row for own asked from b.lua shows that c, unlike b, does not care who the single
  // writer is.
  const std::vector<Case> cases{
      {"own", "addon\\a.lua", ValueType::number(), ValueType::number()},
      {"own", "addon/b.lua", std::nullopt, ValueType::number()},
      {"plain", "addon/a.lua", std::nullopt, ValueType::string()},
      {"shared", "addon/./b.lua", std::nullopt, ValueType::number()},
      {"shared", "addon/c.lua", std::nullopt, ValueType::boolean()},
      {"unextended", "addon/a.lua", std::nullopt, ValueType::string()},
      {"absent", "addon/a.lua", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(harvest_entry_by_name_b(c.field, c.path, fields), c.b) << c.field << " " << c.path;
    EXPECT_EQ(harvest_entry_by_name_c(c.field, c.path, fields), c.c) << c.field << " " << c.path;
  }
}

TEST(HarvestRefsEqualTest, ComparesKindsAndMapsStructurally) {
  auto fields_a = std::make_shared<TableFields>();
  (*fields_a)["x"] = single("a.lua", ValueType::union_of({ValueType::number(), ValueType::nil()}), false);
  // A copy in its own allocation, so the two maps can only be found equal by their contents.
  auto fields_b = std::make_shared<TableFields>(*fields_a);
  EXPECT_TRUE(table_fields_equal(*fields_a, *fields_b));
  EXPECT_TRUE(harvest_refs_equal(HarvestRef::of_fields(fields_a), HarvestRef::of_fields(fields_b)));

  (*fields_b)["x"].single_writer_mark = 1;
  EXPECT_FALSE(table_fields_equal(*fields_a, *fields_b));
  auto fields_c = std::make_shared<TableFields>(*fields_a);
  (*fields_c)["y"];
  EXPECT_FALSE(table_fields_equal(*fields_a, *fields_c));
  // Asked in both directions because the maps differ by an extra key: a comparison that walked
  // only the keys of its first argument would see y in one order and miss it in the other.
  EXPECT_FALSE(table_fields_equal(*fields_c, *fields_a));

  auto file_a = std::make_shared<FileHarvest>();
  file_a->global_types[5] = ValueType::string();
  file_a->table_fields["T"] = *fields_a;
  auto file_b = std::make_shared<FileHarvest>(*file_a);
  EXPECT_TRUE(harvest_refs_equal(HarvestRef::of_file(file_a), HarvestRef::of_file(file_b)));
  // A written key without a usable type differs from an unwritten key.
  file_b->call_site_types[10] = std::nullopt;
  EXPECT_FALSE(harvest_refs_equal(HarvestRef::of_file(file_a), HarvestRef::of_file(file_b)));
  // Starts again from an equal copy, so that the next change is the only difference between the
  // two.
  file_b = std::make_shared<FileHarvest>(*file_a);
  file_b->global_types[5] = std::nullopt;
  EXPECT_FALSE(harvest_refs_equal(HarvestRef::of_file(file_a), HarvestRef::of_file(file_b)));

  // Kinds differ, even when both are empty; a null harvest reads as an empty one.
  EXPECT_FALSE(harvest_refs_equal(HarvestRef::of_file(std::make_shared<FileHarvest>()),
                                  HarvestRef::of_fields(std::make_shared<TableFields>())));
  EXPECT_TRUE(harvest_refs_equal(HarvestRef::of_file(nullptr), HarvestRef::of_file(std::make_shared<FileHarvest>())));
}

// The function returns the index of the first kept entry at or after a start position, and a
// caller walks the list by asking again from the index after it. The indices refer to the whole
// list, not to the kept entries.
TEST(NextKeptCandidateTest, WalksUnderTheRootAndPassesTheSkippedFile) {
  const std::vector<std::string> files{"/w/other/x.lua", "/w/addon/a.lua", "/w/addonx/b.lua", "/w/addon/sub/c.lua"};
  struct Case {
    std::string name;
    std::optional<std::string_view> root;
    std::optional<std::string_view> skip;
    std::vector<std::size_t> want;
  };
  const std::vector<Case> cases{
      {"no root, no skip", std::nullopt, std::nullopt, {0, 1, 2, 3}},
      // Component-wise: /w/addonx is not under /w/addon.
      {"root", "/w/addon", std::nullopt, {1, 3}},
      {"root with other separators", "\\w\\addon\\", std::nullopt, {1, 3}},
      {"root and skip", "/w/addon", "/w/addon/./a.lua", {3}},
      {"skip only", std::nullopt, "\\w\\other\\x.lua", {1, 2, 3}},
      {"root holding nothing", "/elsewhere", std::nullopt, {}},
  };
  // With root and skip both set, index 0 is outside the root, 1 is the skipped file, 2 only shares
  // a text prefix with the root, and 3 is kept. The next call starts at 4, the size of the list,
  // and ends the walk.
  for (const Case& c : cases) {
    std::vector<std::size_t> got;
    for (auto at = next_kept_candidate(std::span<const std::string>(files), 0, c.root, c.skip); at;
         at = next_kept_candidate(std::span<const std::string>(files), *at + 1, c.root, c.skip)) {
      got.push_back(*at);
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
  // The writer records of the store walk the same way.
  const std::vector<model::WriterEntry> writers{{"/w/addon/a.lua", 0}, {"/w/addon/b.lua", 1}};
  EXPECT_EQ(next_kept_candidate(std::span<const model::WriterEntry>(writers), 0, "/w/addon", "/w/addon/a.lua"), 1u);
  // A start equal to the size is allowed and gives nothing, which is how each walk finishes.
  EXPECT_EQ(next_kept_candidate(std::span<const model::WriterEntry>(writers), 2, std::nullopt, std::nullopt),
            std::nullopt);
}

TEST(FieldEntryTypeTest, OwnTypeThenStoreConstant) {
  TestStoreBuilder builder;
  const ExprId constant = builder.expr(Expr::Constant{ValueType::string()});
  const ExprId call = builder.expr(Expr::Call{});
  const StoreRef store = builder.build();

  model::FieldInfo typed;
  typed.ty = ValueType::number();
  // The field has both a type and a constant value, and they disagree, so the number in the answer
  // proves that the field's own type comes first.
  typed.value_expr = constant;
  EXPECT_EQ(field_entry_type(*store, "a", typed), (std::pair<std::string, ValueType>{"a", ValueType::number()}));
  model::FieldInfo by_value;
  by_value.value_expr = constant;
  EXPECT_EQ(field_entry_type(*store, "b", by_value), (std::pair<std::string, ValueType>{"b", ValueType::string()}));
  model::FieldInfo computed;
  computed.value_expr = call;
  // A call is no constant, so its type cannot be read from the store and the field gets no entry,
  // not even one without a type.
  EXPECT_EQ(field_entry_type(*store, "c", computed), std::nullopt);
  // A file-local or out-of-range id names no store constant.
  model::FieldInfo local;
  local.value_expr = ExprId(0);
  EXPECT_EQ(field_entry_type(*store, "d", local), std::nullopt);
  model::FieldInfo beyond;
  beyond.value_expr = ExprId::global(10'000);
  EXPECT_EQ(field_entry_type(*store, "e", beyond), std::nullopt);
}

// A request needs a value for the field in the store table that is also listed in
// indexed_value_exprs, and a write in the current file to judge. That write must be a method
// definition according to the caller's predicate, or all the writes must be nil.
TEST(MethodRequestForFieldTest, MethodDefinitionsAndNilOnlyWrites) {
  TestStoreBuilder builder;
  const ExprId method_value = builder.expr(Expr::Constant{ValueType::function()});
  const ExprId other_value = builder.expr(Expr::Constant{ValueType::function()});
  TableInfo owner;
  owner.fields.insert_or_assign("Run", valued(method_value));
  owner.fields.insert_or_assign("Stop", valued(other_value));
  const TableIndex owner_id = builder.table(owner);
  // Only the value of Run is listed, which is the sole difference that matters between Run and
  // Stop in the checks below.
  builder.fields().indexed_value_exprs.write().insert(method_value);
  const StoreRef store = builder.build();
  const TableInfo& store_table = store->table_at(owner_id.position());

  ContextBuilder file(store);
  const ExprId nil_write = file.constant(ValueType::nil());
  const ExprId fn_write = file.constant(ValueType::function(FunctionIndex(0)));
  // The caller decides what counts as a method definition; here it is any field that has a
  // signature text.
  const auto method_style = [](const model::FieldInfo& f) { return f.signature_text.has_value(); };

  model::FieldInfo defined = valued(fn_write);
  defined.signature_text = "function T:Run()";
  auto request = method_request_for_field(*store, store_table, "Run", defined, file.ctx(), method_style);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->expr, method_value);
  // The request points at the very record passed in, not at a copy, so that record must outlive
  // the request.
  EXPECT_EQ(request->record, &defined);

  // A typed field is no method definition; only nil writes answer, without the record.
  model::FieldInfo cleared = valued(nil_write, {nil_write});
  cleared.ty = ValueType::nil();
  request = method_request_for_field(*store, store_table, "Run", cleared, file.ctx(), method_style);
  ASSERT_TRUE(request);
  // A request made for nil writes carries no record, so its users must check the pointer before
  // reading it.
  EXPECT_EQ(request->record, nullptr);

  // One function among the writes is enough to rule out the nil-only case, and without a signature
  // text the field is no method definition either.
  model::FieldInfo mixed = valued(nil_write, {fn_write});
  EXPECT_FALSE(method_request_for_field(*store, store_table, "Run", mixed, file.ctx(), method_style));
  // Only store values: no file-local definition to judge.
  model::FieldInfo store_only = valued(other_value);
  EXPECT_FALSE(method_request_for_field(*store, store_table, "Run", store_only, file.ctx(), method_style));
  // A field whose store value no file writes as a method, or that the store table lacks.
  EXPECT_FALSE(method_request_for_field(*store, store_table, "Stop", defined, file.ctx(), method_style));
  EXPECT_FALSE(method_request_for_field(*store, store_table, "Missing", defined, file.ctx(), method_style));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred

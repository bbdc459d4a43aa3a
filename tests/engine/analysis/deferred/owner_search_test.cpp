// Field-owner search over own tables, store mirrors and parents, and the field store.
#include "engine/analysis/deferred/owner_search.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/deferred/field_records.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::deferred {
namespace owner_search_test {
namespace {

using analysis::testing::ContextBuilder;
using analysis::testing::table_of;
using analysis::testing::TestStoreBuilder;
using core::ValueType;
using testing_fields::valued;

// A store table `Mirror` with fields x and y, a store parent with field p, and expressions
// the file's fields can carry.
struct OwnerFixture {
  // The order matters: the shared expressions come before the tables that use them, the parent
  // before the mirror that names it, and the store is finished before the file context is built on
  // it.
  OwnerFixture() {
    TestStoreBuilder builder;
    shared_x = builder.expr(Expr::Constant{ValueType::number()});
    shared_y = builder.expr(Expr::Constant{ValueType::string()});
    other_shared = builder.expr(Expr::Constant{ValueType::boolean()});
    // The parent also has an x, with a different value from the mirror's, so the two fields can be
    // told apart by their expressions.
    parent = builder.table(table_of({"Parent", {{"p", valued(shared_x)}, {"x", valued(other_shared)}}}));
    mirror = builder.table(table_of({"Mirror", {{"x", valued(shared_x)}, {"y", valued(shared_y)}}, {parent}}));
    file.emplace(builder.build());
    // Created in the file and not in the store, which marks a field carrying it as the file's own.
    local = file->constant(ValueType::number());
  }
  AnalysisContext& ctx() { return file->ctx(); }
  // An own table with the given fields and parents, linked to the mirror when asked.
  TableIndex own(analysis::testing::TableFixture fixture, bool linked) {
    // The new table is always a file table. The link is an entry in stub_table_links and is
    // separate from the parent list, so a table can have either, both or neither.
    const TableIndex t = file->table(table_of(std::move(fixture)));
    if (linked) ctx().ir.stub_table_links.emplace(t, mirror);
    return t;
  }

  ExprId shared_x, shared_y, other_shared, local;
  TableIndex parent, mirror;
  // Optional because the context needs the finished store, which exists only part way through the
  // constructor.
  std::optional<ContextBuilder> file;
};

// A store table is looked up in its store fields and in the overlay of this file, so z appears
// once the overlay has it.
TEST(TableHasFieldTest, StoreTablesCountTheirOverlayCopies) {
  OwnerFixture f;
  EXPECT_TRUE(table_has_field(f.ctx(), f.mirror, "x"));
  EXPECT_FALSE(table_has_field(f.ctx(), f.mirror, "z"));
  f.ctx().field_overlay[f.mirror].insert_or_assign("z", valued(f.shared_x));
  EXPECT_TRUE(table_has_field(f.ctx(), f.mirror, "z"));
  // An own table reads only its own map.
  const TableIndex t = f.own({std::nullopt, {{"a", valued(f.local)}}}, true);
  EXPECT_TRUE(table_has_field(f.ctx(), t, "a"));
  // The table is linked to the mirror, which does have x, but this check does not follow the link.
  EXPECT_FALSE(table_has_field(f.ctx(), t, "x"));
}

// The mirror is a parent here and not a link, so y is reached through the parent list only.
TEST(FindFieldOwnerRecordTest, TableThenParentsAndNoRecordOnceWritten) {
  OwnerFixture f;
  const TableIndex t = f.own({std::nullopt, {{"a", valued(f.local)}}, {f.mirror}}, false);

  auto found = find_field_owner_record(f.ctx(), t, "a");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->owner, t);
  ASSERT_TRUE(found->record);
  // The record is identified by its value expression, which shows which table's field was found.
  EXPECT_EQ(found->record->value_expr, f.local);

  found = find_field_owner_record(f.ctx(), t, "y");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->owner, f.mirror);
  ASSERT_TRUE(found->record);
  EXPECT_EQ(found->record->value_expr, f.shared_y);

  // Only direct parents are searched.
  EXPECT_FALSE(find_field_owner_record(f.ctx(), t, "p"));

  // The file has written the store field: the owner stays, without a record to look up.
  f.ctx().field_overlay[f.mirror].insert_or_assign("y", valued(f.shared_y));
  found = find_field_owner_record(f.ctx(), t, "y");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->owner, f.mirror);
  // The overlay copy carries the same value as the store field, so it is the presence of the copy,
  // not a changed value, that withholds the record.
  EXPECT_FALSE(found->record);
}

// The value decides the owner. One from the file keeps the field with the own table, and the same
// value as the mirror's x gives the mirror. Any other store value, such as shared_y in x, fits
// neither, so the search moves on to the parents and may end with nothing.
TEST(FindFieldOwnerTest, Cases) {
  struct Case {
    std::string name;
    // Field x of the own table: none, a local value, the mirror's value, another store value.
    enum class X { None, Local, MirrorValue, OtherValue, MirrorValueLocalDefinition } x;
    bool linked;
    bool parent_has_x;
    enum class Want { Own, Mirror, Parent, None } want;
  };
  // Rows one to three differ only in x: a file value, the mirror's own value, and that same value
  // plus a definition made in the file, which is enough to keep the field with the own table.
  const std::vector<Case> cases{
      {"local value stays with the own table", Case::X::Local, true, false, Case::Want::Own},
      {"mirror value belongs to the mirror", Case::X::MirrorValue, true, false, Case::Want::Mirror},
      {"a local definition keeps it own", Case::X::MirrorValueLocalDefinition, true, false, Case::Want::Own},
      {"other store value skips both tables", Case::X::OtherValue, true, true, Case::Want::Parent},
      {"other store value without a parent field", Case::X::OtherValue, true, false, Case::Want::None},
      {"store value without a mirror", Case::X::MirrorValue, false, true, Case::Want::Parent},
      {"missing field read from the mirror", Case::X::None, true, false, Case::Want::Mirror},
      {"missing field without a mirror", Case::X::None, false, true, Case::Want::Parent},
  };
  for (const Case& c : cases) {
    OwnerFixture f;
    // Stays empty for the None case, so the own table then has no x at all.
    std::vector<std::pair<std::string, model::FieldInfo>> fields;
    switch (c.x) {
      case Case::X::None: break;
      case Case::X::Local: fields.emplace_back("x", valued(f.local)); break;
      case Case::X::MirrorValue: fields.emplace_back("x", valued(f.shared_x)); break;
      case Case::X::OtherValue: fields.emplace_back("x", valued(f.shared_y)); break;
      case Case::X::MirrorValueLocalDefinition: fields.emplace_back("x", valued(f.shared_x, {f.local})); break;
    }
    // The own table's parent: a file table holding x, or one without it.
    const TableIndex own_parent =
        f.own({std::nullopt, c.parent_has_x ? std::vector<std::pair<std::string, model::FieldInfo>>{{"x", valued(f.local)}}
                                            : std::vector<std::pair<std::string, model::FieldInfo>>{}},
              false);
    // The parent is always listed, with or without x, so the rows without a parent field test a
    // parent that lacks it and not an empty parent list.
    const TableIndex t = f.own({std::nullopt, fields, {own_parent}}, c.linked);
    const std::optional<TableIndex> got = find_field_owner(f.ctx(), t, "x");
    switch (c.want) {
      case Case::Want::Own: EXPECT_EQ(got, t) << c.name; break;
      case Case::Want::Mirror: EXPECT_EQ(got, f.mirror) << c.name; break;
      case Case::Want::Parent: EXPECT_EQ(got, own_parent) << c.name; break;
      case Case::Want::None: EXPECT_EQ(got, std::nullopt) << c.name; break;
    }
  }
}

// A store table needs no link: x is its own, p comes from its direct parent, and q is in neither.
TEST(FindFieldOwnerTest, StoreTableAnswersForItselfOrItsParents) {
  OwnerFixture f;
  EXPECT_EQ(find_field_owner(f.ctx(), f.mirror, "x"), f.mirror);
  EXPECT_EQ(find_field_owner(f.ctx(), f.mirror, "p"), f.parent);
  EXPECT_EQ(find_field_owner(f.ctx(), f.mirror, "q"), std::nullopt);
}

// Store records are not changed by a file's analysis. The new type goes into a copy under
// field_overlay, which keeps the value expression of the original.
TEST(StoreFieldTypeTest, StoreTableGetsAnOverlayCopyAndTheStoreStays) {
  OwnerFixture f;
  store_field_type(f.ctx(), f.mirror, "x", ValueType::string());
  // The const view makes the check a pure read that cannot add or alter an overlay entry.
  const model::FieldInfo* copy = std::as_const(f.ctx().field_overlay).at(f.mirror).find("x");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->value_expr, f.shared_x);
  EXPECT_EQ(copy->ty, ValueType::string());
  // Reads the store record directly: its type is still unset although the overlay copy now says
  // string.
  EXPECT_FALSE(f.ctx().store().tables.get(f.mirror.position()).fields.find("x")->ty);

  // A later write replaces the copy from the store record.
  store_field_type(f.ctx(), f.mirror, "x", ValueType::boolean());
  EXPECT_EQ(std::as_const(f.ctx().field_overlay).at(f.mirror).find("x")->ty, ValueType::boolean());

  // For a store table an unknown name breaks an invariant and throws, because there is no record
  // to copy.
  EXPECT_THROW(store_field_type(f.ctx(), f.mirror, "missing", ValueType::string()), platform::InvariantError);
}

// An own table is changed in place and needs no overlay. Here an unknown name is ignored without
// an error and no field is created for it.
TEST(StoreFieldTypeTest, OwnTableDropsAMissingName) {
  OwnerFixture f;
  const TableIndex t = f.own({std::nullopt, {{"a", valued(f.local)}}}, false);
  store_field_type(f.ctx(), t, "a", ValueType::number());
  store_field_type(f.ctx(), t, "b", ValueType::number());
  EXPECT_EQ(f.ctx().table(t).fields.find("a")->ty, ValueType::number());
  EXPECT_FALSE(f.ctx().table(t).fields.contains("b"));
  EXPECT_TRUE(f.ctx().field_overlay.empty());
}

TEST(StoreFieldTypeTest, AddonStandInSeedsTheAddonOverlayOnce) {
  OwnerFixture f;
  f.ctx().addon_table = f.mirror;
  // Here x has the mirror's value and y a file value, while the mirror's y is shared_y, so only x
  // qualifies for the overlay.
  const TableIndex standin = f.own({std::nullopt, {{"x", valued(f.shared_x)}, {"y", valued(f.local)}}}, false);
  f.ctx().addon_namespace_tables.insert(standin);

  store_field_type(f.ctx(), standin, "x", ValueType::number());
  const auto& overlay = std::as_const(f.ctx().field_overlay).at(f.mirror);
  ASSERT_NE(overlay.find("x"), nullptr);
  EXPECT_EQ(overlay.find("x")->ty, ValueType::number());

  // The second write changes only the stand-in.
  store_field_type(f.ctx(), standin, "x", ValueType::string());
  EXPECT_EQ(std::as_const(f.ctx().field_overlay).at(f.mirror).find("x")->ty, ValueType::number());
  EXPECT_EQ(f.ctx().table(standin).fields.find("x")->ty, ValueType::string());

  // A field whose value differs from the add-on table's is the stand-in's own.
  store_field_type(f.ctx(), standin, "y", ValueType::string());
  EXPECT_FALSE(std::as_const(f.ctx().field_overlay).at(f.mirror).contains("y"));
}

// The context's addon_table is not set here, so the add-on table has to come from addon_table_idx
// in the store.
TEST(StoreFieldTypeTest, AddonTableFallsBackToTheStoreIndex) {
  TestStoreBuilder builder;
  const ExprId value = builder.expr(Expr::Constant{ValueType::any()});
  const TableIndex addon = builder.table(table_of({"Addon", {{"x", valued(value)}}}));
  builder.fields().addon_table_idx = addon;
  ContextBuilder file(builder.build());
  // Both fields use the same value expression, which is the condition for the write to reach the
  // overlay.
  const TableIndex standin = file.table(table_of({std::nullopt, {{"x", valued(value)}}}));
  file.ctx().addon_namespace_tables.insert(standin);
  store_field_type(file.ctx(), standin, "x", ValueType::number());
  EXPECT_EQ(std::as_const(file.ctx().field_overlay).at(addon).find("x")->ty, ValueType::number());
}

}  // namespace
}  // namespace owner_search_test
}  // namespace orvane::engine::analysis::deferred

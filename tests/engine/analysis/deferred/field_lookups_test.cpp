// The deferred field lookups: when they ask, what they keep, and that each question is asked
// once. Writer answers come from cache entries, so no writer file is analysed.
#include "engine/analysis/deferred/field_lookups.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/field_records.hpp"
#include "engine/analysis/deferred/owner_search.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace field_lookups_test {
namespace {

using analysis::testing::ContextBuilder;
using analysis::testing::table_of;
using analysis::testing::TestStoreBuilder;
using core::ValueType;
using testing_fields::valued;

constexpr const char* kWriter = "/ws/writer.lua";
constexpr const char* kReader = "/ws/reader.lua";

bool depends_on(const AnalysisContext& ctx, const std::string& path) {
  // Lookups add the files they used to this set. The tests check it because a reader that does not
  // list the writer would not be known to depend on it.
  return ctx.resolve.dependency_files.contains(DependencyFile{path, 0});
}

const model::FieldInfo* overlay_field(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  auto it = ctx.field_overlay.find(table);
  // Gives null both when the table has no overlay and when the overlay lacks the field. as_const
  // selects the const find, so looking does not touch the overlay.
  return it == ctx.field_overlay.end() ? nullptr : std::as_const(it->second).find(name);
}

// What the cached harvest of the writer file says; stored before the reading analysis asks.
void cache_writer_harvest(const model::StoreRef& store, FileHarvest harvest) {
  // The entry goes into the state that belongs to this store, which is where the lookups search.
  // Its in-progress and dependency lists are empty, so no running file makes it unusable.
  deferred_state_of(*store)->store_entry(
      DeferredKey::file(kWriter),
      DeferredEntry{HarvestRef::of_file(std::make_shared<const FileHarvest>(std::move(harvest))), {}, {}, nullptr});
}

FileHarvest keyed_writes(ExprId value, std::vector<ValueType> types) {
  FileHarvest h;
  // The harvest is keyed by the value's expression id, so the writer's answer belongs to that one
  // value and not to a field name.
  h.path_writes[{0, value.value()}] = PathWriteHarvest{std::move(types), false, false};
  return h;
}

// ---- the field-owner lookup

// A store table `Shared` whose field f holds a store value that the writer file writes.
struct OwnerLookupFixture {
  // `table_constant`: the store value is a constant of the table record `record`.
  explicit OwnerLookupFixture(bool table_constant = false) {
    // The record has to be created first, because the constant may refer to its id, and the shared
    // table in turn holds the constant.
    record = builder.table();
    value = builder.expr(Expr::Constant{table_constant ? ValueType::table(record) : ValueType::any()});
    shared = builder.table(table_of({"Shared", {{"f", valued(value)}}}));
    // The lookup needs both entries: this one marks the value as one whose type is found on
    // demand, the next names the file that writes it.
    builder.fields().deferred_value_exprs.write().insert(value);
    builder.fields().expr_writer_records.write()[value] = {model::WriterEntry{kWriter, 0}};
  }
  AnalysisContext& open(FileHarvest harvest) {
    // The order matters. The harvest is cached in the state of the finished store, and the reading
    // file is opened on that same store, so it finds the answer there.
    store = builder.build();
    cache_writer_harvest(store, std::move(harvest));
    file.emplace(store);
    file->ctx().current_path = kReader;
    return file->ctx();
  }

  TestStoreBuilder builder;
  ExprId value;
  TableIndex record, shared;
  model::StoreRef store;
  std::optional<ContextBuilder> file;
};

TEST(FieldOwnerLookupTest, StoresTheWritersTypeOnTheStoreOwnerOnce) {
  OwnerLookupFixture f;
  AnalysisContext& ctx = f.open(keyed_writes(f.value, {ValueType::string()}));

  EXPECT_TRUE(deferred_field_owner_lookup(ctx, f.shared, "f"));
  const model::FieldInfo* copy = overlay_field(ctx, f.shared, "f");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ty, ValueType::string());
  EXPECT_TRUE(depends_on(ctx, kWriter));
  // The store record is never written.
  EXPECT_FALSE(ctx.store().tables.get(f.shared.position()).fields.find("f")->ty);
  // Asked once: the overlay copy now stands for the field.
  EXPECT_FALSE(deferred_field_owner_lookup(ctx, f.shared, "f"));
}

// The harvest has an answer ready in all three cases. A missing type thus shows that the question
// was not put, not that there was nothing to find.
TEST(FieldOwnerLookupTest, OwnFieldsWrittenHereOrDeclaredAreNeverAsked) {
  struct Case {
    std::string name;
    bool local_value;
    bool local_definition;
    bool declared;
  };
  const std::vector<Case> cases{
      {"file-local value", true, false, false},
      {"file-local definition", false, true, false},
      {"declared field", false, false, true},
  };
  for (const Case& c : cases) {
    OwnerLookupFixture f;
    AnalysisContext& ctx = f.open(keyed_writes(f.value, {ValueType::string()}));
    const ExprId local = f.file->constant(ValueType::number());
    model::FieldInfo field = valued(c.local_value ? local : f.value);
    // The main value still comes from the store here. A single further definition in this file is
    // enough to rule the lookup out.
    if (c.local_definition) field.other_exprs.push_back(local);
    if (c.declared) field.signature_text = "string";
    const TableIndex own = f.file->table(table_of({std::nullopt, {{"f", field}}}));

    EXPECT_FALSE(deferred_field_owner_lookup(ctx, own, "f")) << c.name;
    // The field was turned down before an attempt was marked, so it could still be asked should it
    // later qualify.
    EXPECT_TRUE(ctx.deferred.attempted_owner_fields.empty()) << c.name;
    EXPECT_FALSE(ctx.table(own).fields.find("f")->ty) << c.name;
  }
}

TEST(FieldOwnerLookupTest, OwnTableWithOnlyStoreIdsTakesTheAnswer) {
  OwnerLookupFixture f;
  AnalysisContext& ctx = f.open(keyed_writes(f.value, {ValueType::number(), ValueType::nil()}));
  // The table belongs to this file, but its value and its further definition are both store
  // expressions, so nothing in this file settles the type.
  const TableIndex own = f.file->table(table_of({std::nullopt, {{"f", valued(f.value, {f.value})}}}));
  EXPECT_TRUE(deferred_field_owner_lookup(ctx, own, "f"));
  // Nil stays in the folded writer type.
  EXPECT_EQ(ctx.table(own).fields.find("f")->ty, ValueType::union_of({ValueType::number(), ValueType::nil()}));
  // A table of this file can be changed directly, so the type goes onto the field itself and no
  // overlay is made.
  EXPECT_TRUE(ctx.field_overlay.empty());
}

TEST(FieldOwnerLookupTest, StrictFieldRejectsABareTableAndIsNotAskedAgain) {
  OwnerLookupFixture f;
  AnalysisContext& ctx =
      f.open(keyed_writes(f.value, {ValueType::union_of({ValueType::table(), ValueType::string()})}));
  model::FieldInfo field = valued(f.value);
  // The field already refers to a known table record, which makes it strict. The answer is a union
  // with a bare table in it, and taking it would lose the known record.
  field.ty = ValueType::table(f.record);
  const TableIndex own = f.file->table(table_of({std::nullopt, {{"f", field}}}));

  EXPECT_FALSE(deferred_field_owner_lookup(ctx, own, "f"));
  EXPECT_EQ(ctx.table(own).fields.find("f")->ty, ValueType::table(f.record));
  // The mark is set even though the answer was rejected. It is the pair of table and value, so the
  // same value in another table could still be asked about.
  EXPECT_TRUE(ctx.deferred.attempted_owner_fields.contains(std::make_pair(own, f.value)));

  // No longer strict, the same answer would be taken, but the question is not asked again.
  ctx.table_mut(own).fields.find("f")->ty.reset();
  EXPECT_FALSE(deferred_field_owner_lookup(ctx, own, "f"));
  EXPECT_FALSE(ctx.table(own).fields.find("f")->ty);
}

TEST(FieldOwnerLookupTest, StoreConstantOfATableRecordMakesItStrict) {
  // The field itself has no type here. The strictness comes from its value, a store constant that
  // names a table record, and a bare table is rejected just as before.
  OwnerLookupFixture f(true);
  AnalysisContext& ctx = f.open(keyed_writes(f.value, {ValueType::table()}));
  EXPECT_FALSE(deferred_field_owner_lookup(ctx, f.shared, "f"));
  EXPECT_EQ(overlay_field(ctx, f.shared, "f"), nullptr);
}

TEST(FieldOwnerLookupTest, SettledPairIsNotLookedUpAgain) {
  OwnerLookupFixture f;
  AnalysisContext& ctx = f.open(keyed_writes(f.value, {ValueType::string()}));
  // Settled means that the type for this pair has been decided already. The lookup stops before it
  // marks an attempt, and the ready string answer is not taken.
  ctx.deferred.settled_fields.emplace(f.shared, f.value);
  EXPECT_FALSE(deferred_field_owner_lookup(ctx, f.shared, "f"));
  EXPECT_TRUE(ctx.deferred.attempted_owner_fields.empty());
  EXPECT_EQ(overlay_field(ctx, f.shared, "f"), nullptr);
}

TEST(FieldOwnerLookupTest, NoWriterAnswerLeavesTheMark) {
  OwnerLookupFixture f;
  // The cached harvest is empty, so the writer is known but has nothing to say. The attempt is
  // still marked, which spares a second search.
  AnalysisContext& ctx = f.open(FileHarvest{});
  EXPECT_FALSE(deferred_field_owner_lookup(ctx, f.shared, "f"));
  EXPECT_TRUE(ctx.deferred.attempted_owner_fields.contains(std::make_pair(f.shared, f.value)));
  EXPECT_EQ(overlay_field(ctx, f.shared, "f"), nullptr);
}

TEST(FieldOwnerLookupTest, TableWrittenInOneFileIsTypedInAnother) {
  struct Case {
    std::string name;
    bool addon_namespace;
    std::string writer_text;
  };
  const std::vector<Case> cases{
      {"global table", false, "Addon.x = 'hello'\n"},
      {"add-on namespace table", true, "local _, ns = ...\nns.x = 'hello'\n"},
  };
  for (const Case& c : cases) {
    TestStoreBuilder builder;
    const ExprId value = builder.expr(Expr::Constant{ValueType::any()});
    const TableIndex shared = builder.table(table_of({std::nullopt, {{"x", valued(value)}}}));
    // The two cases differ in how the writer reaches the table: through the global name Addon or
    // through the second value of the file's varargs. The store must link the shared table
    // accordingly.
    if (c.addon_namespace) {
      builder.fields().addon_table_idx = shared;
    } else {
      builder.global("Addon", {ValueType::table(shared)});
    }
    builder.fields().deferred_value_exprs.write().insert(value);
    builder.fields().expr_writer_records.write()[value] = {model::WriterEntry{kWriter, 0}};
    // The writer's text is an open document: the on-demand analysis reads it from there.
    auto open = std::make_shared<model::OpenTexts>();
    // No harvest is cached in this test, so the type has to come from analysing this text. The
    // assignment of 'hello' to x is what yields string.
    open->texts.emplace(kWriter, c.writer_text);
    builder.fields().open_texts = std::move(open);
    ContextBuilder file(builder.build());
    AnalysisContext& ctx = file.ctx();
    ctx.current_path = kReader;

    EXPECT_TRUE(deferred_field_owner_lookup(ctx, shared, "x")) << c.name;
    const model::FieldInfo* copy = overlay_field(ctx, shared, "x");
    ASSERT_NE(copy, nullptr) << c.name;
    EXPECT_EQ(copy->ty, ValueType::string()) << c.name;
    EXPECT_TRUE(depends_on(ctx, kWriter)) << c.name;
  }
}

// ---- the class-member (field write) lookup

// A store class `Cls` written by the writer file, with field x, and an own table mirroring it.
struct WriteLookupFixture {
  WriteLookupFixture() {
    value = builder.expr(Expr::Constant{ValueType::any()});
    cls = builder.class_table("Cls", table_of({"Cls", {{"x", valued(value)}}}));
    // Here the writer is found through the class name, not through the value as in the fixture
    // above.
    builder.fields().class_writer_files.write()["Cls"] = {model::WriterEntry{kWriter, 0}};
  }
  AnalysisContext& open(FileHarvest harvest = {}) {
    store = builder.build();
    cache_writer_harvest(store, std::move(harvest));
    file.emplace(store);
    file->ctx().current_path = kReader;
    // The own table holds the same store value as the class field. The link added next makes it a
    // mirror of the class, which is how a lookup on it reaches the class writers.
    own = file->table(table_of({std::nullopt, {{"x", valued(value)}}}));
    file->ctx().ir.stub_table_links.emplace(own, cls);
    return file->ctx();
  }

  TestStoreBuilder builder;
  ExprId value;
  TableIndex cls, own;
  model::StoreRef store;
  std::optional<ContextBuilder> file;
};

FileHarvest class_member(std::string table, std::string field, ValueType type) {
  FileHarvest h;
  MergedField merged;
  merged.type = std::move(type);
  // The result is filed by class name and then field name, so both must match the fixture's "Cls"
  // and "x" for the lookup to find it.
  h.table_fields[std::move(table)][std::move(field)] = std::move(merged);
  return h;
}

TEST(FieldWriteLookupTest, AsksTheClassWritersAndCopiesOntoTheOwnTable) {
  WriteLookupFixture f;
  AnalysisContext& ctx = f.open(class_member("Cls", "x", ValueType::number()));

  EXPECT_TRUE(deferred_field_write_lookup(ctx, f.own, "x"));
  // One answer lands in two places: in the overlay for the class, which belongs to the store, and
  // directly on the file's own table. Both pairs are then settled, so later lookups leave them
  // alone.
  ASSERT_NE(overlay_field(ctx, f.cls, "x"), nullptr);
  EXPECT_EQ(overlay_field(ctx, f.cls, "x")->ty, ValueType::number());
  EXPECT_EQ(ctx.table(f.own).fields.find("x")->ty, ValueType::number());
  EXPECT_TRUE(ctx.deferred.settled_fields.contains(std::make_pair(f.cls, f.value)));
  EXPECT_TRUE(ctx.deferred.settled_fields.contains(std::make_pair(f.own, f.value)));
  EXPECT_TRUE(depends_on(ctx, kWriter));
  // Nothing changes the second time.
  EXPECT_FALSE(deferred_field_write_lookup(ctx, f.own, "x"));
}

TEST(FieldWriteLookupTest, ExistingOverlayCopyIsCopiedAndTrueOnlyWhenItChanged) {
  WriteLookupFixture f;
  AnalysisContext& ctx = f.open();
  model::FieldInfo copy = valued(f.value);
  copy.ty = ValueType::string();
  // The class field has been typed earlier in this analysis. The harvest is empty, so the string
  // can only come from this copy.
  ctx.field_overlay[f.cls].insert_or_assign("x", copy);

  EXPECT_TRUE(deferred_field_write_lookup(ctx, f.own, "x"));
  EXPECT_EQ(ctx.table(f.own).fields.find("x")->ty, ValueType::string());
  EXPECT_TRUE(ctx.deferred.settled_fields.contains(std::make_pair(f.own, f.value)));
  // The own field already has the type, and true is kept for a change. A caller that repeats its
  // work on true would otherwise never finish.
  EXPECT_FALSE(deferred_field_write_lookup(ctx, f.own, "x"));
  // No resolver was asked: the copy answered.
  EXPECT_TRUE(ctx.deferred.attempted_class_members.empty());

  // From the store table itself an existing copy is no news.
  EXPECT_FALSE(deferred_field_write_lookup(ctx, f.cls, "x"));
}

TEST(FieldWriteLookupTest, StoreStartingTableKeepsTheAnswerInItsOverlay) {
  WriteLookupFixture f;
  AnalysisContext& ctx = f.open(class_member("Cls", "x", ValueType::boolean()));
  // The lookup starts at the store table itself, so the overlay alone takes the answer. The own
  // table that mirrors it is not touched.
  EXPECT_TRUE(deferred_field_write_lookup(ctx, f.cls, "x"));
  EXPECT_EQ(overlay_field(ctx, f.cls, "x")->ty, ValueType::boolean());
  EXPECT_FALSE(ctx.table(f.own).fields.find("x")->ty);
}

TEST(FieldWriteLookupTest, DeclaredOrUnlistedFieldsAreNotAsked) {
  {
    WriteLookupFixture f;
    // The declaration is added before the store is built, since open() takes the builder's tables
    // as they are at that moment.
    f.builder.table_at(f.cls).fields.find("x")->signature_text = "string";
    AnalysisContext& ctx = f.open(class_member("Cls", "x", ValueType::number()));
    EXPECT_FALSE(deferred_field_write_lookup(ctx, f.own, "x"));
    EXPECT_EQ(overlay_field(ctx, f.cls, "x"), nullptr);
    // Marked, though: the class is listed and the field exists.
    EXPECT_FALSE(ctx.deferred.attempted_class_members.empty());
  }
  {
    WriteLookupFixture f;
    f.builder.fields().class_writer_files.write().clear();
    // Another class stays listed, so the list is not empty and the lookup has to notice that "Cls"
    // itself is missing. It then stops before marking an attempt.
    f.builder.fields().class_writer_files.write()["Other"] = {model::WriterEntry{kWriter, 0}};
    AnalysisContext& ctx = f.open(class_member("Cls", "x", ValueType::number()));
    EXPECT_FALSE(deferred_field_write_lookup(ctx, f.own, "x"));
    EXPECT_TRUE(ctx.deferred.attempted_class_members.empty());
  }
}

// ---- the class-field lookup

struct ClassFieldFixture {
  explicit ClassFieldFixture(ValueType constant) {
    value = builder.expr(Expr::Constant{std::move(constant)});
    shared = builder.table(table_of({"Holder", {{"c", valued(value)}}}));
    builder.fields().class_field_writer_exprs.write().insert(value);
    core::ExternalLocation at;
    at.path = kWriter;
    // The site is identified by its path and start, here 12. open() files the call-site type under
    // the same 12, and the two must agree for the lookup to find it.
    at.start = 12;
    builder.fields().expr_definition_sites[value] = {at};
  }
  AnalysisContext& open(std::optional<ValueType> site_type) {
    store = builder.build();
    FileHarvest h;
    h.call_site_types[12] = std::move(site_type);
    cache_writer_harvest(store, std::move(h));
    file.emplace(store);
    file->ctx().current_path = kReader;
    return file->ctx();
  }

  TestStoreBuilder builder;
  ExprId value;
  TableIndex shared;
  model::StoreRef store;
  std::optional<ContextBuilder> file;
};

// A value of any is a placeholder that says nothing, so the type found at the site, string, is
// taken as it is.
TEST(ClassFieldLookupTest, PlaceholderTakesTheSiteType) {
  ClassFieldFixture f(ValueType::any());
  AnalysisContext& ctx = f.open(ValueType::string());
  EXPECT_TRUE(deferred_class_field_lookup(ctx, f.shared, "c"));
  EXPECT_EQ(overlay_field(ctx, f.shared, "c")->ty, ValueType::string());
  EXPECT_TRUE(ctx.deferred.settled_fields.contains(std::make_pair(f.shared, f.value)));
  EXPECT_TRUE(depends_on(ctx, kWriter));
}

TEST(ClassFieldLookupTest, AnswersThatSayNothingOrHaveNothingToJoinAreDropped) {
  // A placeholder does not take `any`.
  ClassFieldFixture open_field(ValueType::any());
  AnalysisContext& a = open_field.open(ValueType::any());
  EXPECT_FALSE(deferred_class_field_lookup(a, open_field.shared, "c"));
  // The attempt is marked although the answer was of no use, and the repeated call just below
  // returns false without a new search.
  EXPECT_TRUE(a.deferred.attempted_class_fields.contains(std::make_pair(open_field.shared, open_field.value)));
  EXPECT_FALSE(deferred_class_field_lookup(a, open_field.shared, "c"));

  // A known value without a type, a class table or a placeholder has nothing to join.
  ClassFieldFixture known(ValueType::number());
  AnalysisContext& b = known.open(ValueType::string());
  EXPECT_FALSE(deferred_class_field_lookup(b, known.shared, "c"));
  EXPECT_EQ(overlay_field(b, known.shared, "c"), nullptr);
}

TEST(ClassFieldLookupTest, ClassTableWidensTheAnswer) {
  model::TableInfo cls;
  cls.is_class = true;
  ClassFieldFixture f(ValueType::any());
  const TableIndex class_table = f.builder.table(cls);
  // The type must be set before open() builds the store. It turns the field from a plain
  // placeholder into one that holds a class table.
  f.builder.table_at(f.shared).fields.find("c")->ty = ValueType::table(class_table);
  AnalysisContext& ctx = f.open(ValueType::table());
  EXPECT_TRUE(deferred_class_field_lookup(ctx, f.shared, "c"));
  // Joining the bare table with the class table leaves the class table alone, as the bare one adds
  // nothing to it. The lookup still counts as a change, because the overlay had no copy before.
  EXPECT_EQ(overlay_field(ctx, f.shared, "c")->ty, ValueType::table(class_table));
}

TEST(ClassFieldWriterSitesTest, ListedValuesOnly) {
  ClassFieldFixture f(ValueType::any());
  const model::StoreRef store = f.builder.build();
  // The site is made from the definition's path and start, which gives {writer, 12}. An id that is
  // not listed has no sites and therefore no type either.
  EXPECT_EQ(class_field_writer_sites(*store, f.value), (std::vector<WriterSite>{{kWriter, 12}}));
  EXPECT_TRUE(class_field_writer_sites(*store, ExprId::global(999)).empty());
  EXPECT_FALSE(deferred_class_field_type(store, ExprId::global(999)));
}

// ---- the method-owner check

struct MethodOwnerFixture {
  MethodOwnerFixture() {
    value = builder.expr(Expr::Constant{ValueType::any()});
    model::TableInfo cls;
    cls.is_class = true;
    class_table = builder.table(cls);
    // The check needs two facts about the value: that it is listed as an indexed value, and which
    // file writes it. That file's method types then give the answer.
    builder.fields().indexed_value_exprs.write().insert(value);
    builder.fields().expr_writer_files[value] = {kWriter};
  }
  AnalysisContext& open() {
    store = builder.build();
    auto types = std::make_shared<MethodTypes>();
    // Method types are filed by the value's expression id. Storing them for the writer beforehand
    // means that the check finds them without an analysis.
    types->types.emplace(value.value(), ValueType::function());
    deferred_state_of(*store)->store_method_types(kWriter, types);
    file.emplace(store);
    file->ctx().current_path = kReader;
    return file->ctx();
  }
  model::FieldInfo method_field() const {
    model::FieldInfo field = valued(value);
    // The flag and the class type on the next line together make the field an open method. The
    // test of refused fields takes each away in turn.
    field.weak = true;
    field.ty = ValueType::table(class_table);
    return field;
  }

  TestStoreBuilder builder;
  ExprId value;
  TableIndex class_table;
  model::StoreRef store;
  std::optional<ContextBuilder> file;
};

TEST(MethodOwnerCheckTest, ClassTypedMethodFieldTakesTheWritersMethod) {
  MethodOwnerFixture f;
  AnalysisContext& ctx = f.open();
  const TableIndex own = f.file->table(table_of({std::nullopt, {{"m", f.method_field()}}}));
  EXPECT_TRUE(deferred_method_owner_check(ctx, own, "m"));
  // The writer's function type replaces the class type; the two are not joined.
  EXPECT_EQ(ctx.table(own).fields.find("m")->ty, ValueType::function());
  EXPECT_TRUE(ctx.deferred.settled_fields.contains(std::make_pair(own, f.value)));
  EXPECT_TRUE(depends_on(ctx, kWriter));
  // The field now has a function type and its pair is settled, so nothing is left for a second
  // check to change.
  EXPECT_FALSE(deferred_method_owner_check(ctx, own, "m"));
}

TEST(MethodOwnerCheckTest, FieldsThatAreNotOpenMethodsAreNeverAsked) {
  struct Case {
    std::string name;
    // A plain function pointer is enough, as the cases capture nothing. The file's constant is
    // passed in because it does not exist until the fixture has been opened.
    void (*change)(model::FieldInfo&, ExprId local);
  };
  const std::vector<Case> cases{
      {"file-local value", [](model::FieldInfo& f, ExprId local) { f.value_expr = local; }},
      {"file-local definition", [](model::FieldInfo& f, ExprId local) { f.other_exprs.push_back(local); }},
      {"declared", [](model::FieldInfo& f, ExprId) { f.signature_text = "fun()"; }},
      {"no declaration flag", [](model::FieldInfo& f, ExprId) { f.weak = false; }},
      {"no type", [](model::FieldInfo& f, ExprId) { f.ty.reset(); }},
      {"not a class type", [](model::FieldInfo& f, ExprId) { f.ty = ValueType::string(); }},
  };
  for (const Case& c : cases) {
    MethodOwnerFixture f;
    AnalysisContext& ctx = f.open();
    model::FieldInfo field = f.method_field();
    // Each case changes one thing in a field that would otherwise be accepted, so a refusal can be
    // put down to that one change.
    c.change(field, f.file->constant(ValueType::number()));
    const TableIndex own = f.file->table(table_of({std::nullopt, {{"m", field}}}));
    EXPECT_FALSE(deferred_method_owner_check(ctx, own, "m")) << c.name;
    EXPECT_TRUE(ctx.deferred.attempted_method_owners.empty()) << c.name;
  }
}

// ---- mirrors, candidates and the settling pass

TEST(MirroredTableWithFieldTest, Cases) {
  TestStoreBuilder builder;
  const ExprId value = builder.expr(Expr::Constant{ValueType::any()});
  const TableIndex mirror = builder.table(table_of({"M", {{"x", valued(value)}}}));
  ContextBuilder file(builder.build());
  const TableIndex linked = file.table(table_of({std::nullopt, {{"own", valued(value)}}}));
  const TableIndex unlinked = file.table();
  file.ctx().ir.stub_table_links.emplace(linked, mirror);

  EXPECT_EQ(mirrored_table_with_field(file.ctx(), linked, "x"), mirror);
  // The field exists on the linked table but not on its mirror. It is the mirror that must have
  // it.
  EXPECT_EQ(mirrored_table_with_field(file.ctx(), linked, "own"), std::nullopt);
  EXPECT_EQ(mirrored_table_with_field(file.ctx(), linked, "missing"), std::nullopt);
  // Without a link there is no mirror to search, even though a store table with field x exists.
  EXPECT_EQ(mirrored_table_with_field(file.ctx(), unlinked, "x"), std::nullopt);
}

TEST(CollapseFieldCandidatesTest, Cases) {
  TestStoreBuilder builder;
  model::TableInfo cls;
  cls.is_class = true;
  const TableIndex class_table = builder.table(cls);
  const TableIndex plain = builder.table();
  const ExprId class_value = builder.expr(Expr::Constant{ValueType::table(class_table)});
  const ExprId plain_value = builder.expr(Expr::Constant{ValueType::table(plain)});
  ContextBuilder file(builder.build());
  // The same class table is also held by a constant of this file, so the collapse is tested with a
  // value from either side.
  const ExprId own_class_value = file.constant(ValueType::table(class_table));
  const ValueType ct = ValueType::table(class_table);

  struct Case {
    std::string name;
    ExprId value;
    std::vector<ValueType> candidates;
    std::vector<ValueType> want;
  };
  // When the value is a class table, the other candidates are joined into a union and intersected
  // with the table: {class, number, table} becomes class & (number | table). A single other
  // candidate needs no union. With no others, or with a table that is not a class, the list comes
  // back unchanged.
  const std::vector<Case> cases{
      {"only the table itself", class_value, {ct}, {ct}},
      {"others join the table", class_value, {ct, ValueType::number(), ValueType::table()},
       {ValueType::intersection({ct, ValueType::union_of({ValueType::number(), ValueType::table()})})}},
      {"own constant of the class", own_class_value, {ct, ValueType::string()},
       {ValueType::intersection({ct, ValueType::string()})}},
      {"not a class", plain_value, {ValueType::table(plain), ValueType::number()},
       {ValueType::table(plain), ValueType::number()}},
      {"no candidates", class_value, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collapse_field_candidates(file.ctx(), c.value, c.candidates), c.want) << c.name;
  }
}

// An own table linked to store table `Owner`, whose field x the file typed in its overlay.
struct SettleFixture {
  SettleFixture() {
    value = builder.expr(Expr::Constant{ValueType::any()});
    owner = builder.table(table_of({"Owner", {{"x", valued(value)}}}));
    file.emplace(builder.build());
    local = file->constant(ValueType::number());
    // Field x shares the owner's store value, while "l" has a value from this file. The second
    // shows that settling leaves fields alone that have no counterpart in the owner.
    own = file->table(table_of({std::nullopt, {{"x", valued(value)}, {"l", valued(local)}}}));
    file->ctx().ir.stub_table_links.emplace(own, owner);
  }
  void write_overlay(ValueType type) {
    // Stands for the state after the file has typed the owner's field: the copy in the overlay has
    // the type, and the own table has not yet received it.
    model::FieldInfo copy = valued(value);
    copy.ty = std::move(type);
    file->ctx().field_overlay[owner].insert_or_assign("x", copy);
  }
  AnalysisContext& ctx() { return file->ctx(); }

  TestStoreBuilder builder;
  ExprId value, local;
  TableIndex owner, own;
  std::optional<ContextBuilder> file;
};

TEST(SettleDeferredClassFieldsTest, CopiesTheOwnersTypeOntoTheMirroringTable) {
  SettleFixture f;
  f.write_overlay(ValueType::string());
  settle_deferred_class_fields(f.ctx());
  EXPECT_EQ(f.ctx().table(f.own).fields.find("x")->ty, ValueType::string());
  // The copied field is marked as settled, so the lookups that heed this mark will not ask about
  // it again.
  EXPECT_TRUE(f.ctx().deferred.settled_fields.contains(std::make_pair(f.own, f.value)));
  EXPECT_FALSE(f.ctx().table(f.own).fields.find("l")->ty);
}

TEST(SettleDeferredClassFieldsTest, LeavesFieldsWithNothingToSettle) {
  {
    SettleFixture f;  // no overlay at all
    settle_deferred_class_fields(f.ctx());
    EXPECT_FALSE(f.ctx().table(f.own).fields.find("x")->ty);
    EXPECT_TRUE(f.ctx().deferred.settled_fields.empty());
  }
  {
    SettleFixture f;  // the own field already has the type
    f.write_overlay(ValueType::string());
    // With the type already in place nothing is copied, and the pair is not marked as settled
    // either. The mark goes with an actual change.
    f.ctx().table_mut(f.own).fields.find("x")->ty = ValueType::string();
    settle_deferred_class_fields(f.ctx());
    EXPECT_TRUE(f.ctx().deferred.settled_fields.empty());
  }
  {
    SettleFixture f;  // the overlay copy has no type
    // An overlay copy can exist without a type. It must not count as an answer, and the own field
    // stays untyped.
    f.ctx().field_overlay[f.owner].insert_or_assign("x", valued(f.value));
    settle_deferred_class_fields(f.ctx());
    EXPECT_FALSE(f.ctx().table(f.own).fields.find("x")->ty);
  }
}

}  // namespace
}  // namespace field_lookups_test
}  // namespace orvane::engine::analysis::deferred

// Merging writer files' field harvests into per-field verdicts, and the field-harvest conversion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/apply_harvest.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using core::TypeKind;
using core::ValueType;

// Builds a record with named fields and neither key nor value type, so a test can tell whether the
// merge added an index.
ValueType merge_shape(std::vector<core::TableShapeField> fields) {
  return ValueType::table_shape(core::TableShape::create(std::move(fields), {}));
}

// The write flag makes the file count as a writer of the field. A harvest without it can still add
// types or nested members, but its file is not named as a writer.
FieldHarvest counted_write(std::vector<ValueType> types) {
  FieldHarvest h;
  h.types = std::move(types);
  h.is_write = 1;
  return h;
}

// Each entry is keyed by table name and field name. A repeated key keeps the last harvest, so one
// file cannot give two harvests for the same field.
WriterHarvest writer_harvest(std::string path, std::uint8_t mark,
                        std::vector<std::pair<std::pair<std::string, std::string>, FieldHarvest>> entries) {
  auto fields = std::make_shared<FieldWriteHarvest>();
  for (auto& [key, harvest] : entries) fields->insert_or_assign(key, std::move(harvest));
  return WriterHarvest{std::move(path), mark, std::move(fields)};
}

// Null means that the table or the field has no entry at all, which differs from an entry without
// a type. The pointer leads into `tables`, so the result must be kept in a variable for as long as
// the pointer is used.
const MergedField* merged_verdict(const HarvestedTables& tables, const std::string& table, const std::string& field) {
  const auto t = tables.find(table);
  if (t == tables.end()) return nullptr;
  const auto f = t->second.find(field);
  return f == t->second.end() ? nullptr : &f->second;
}

// Class `Holder` (written by a.lua and b.lua) holds two store tables:
//  - `sub`: fields x (located in a.lua), y (located in other.lua), z (no location), so other
//    files are known to fill it;
//  - `known`: one any-typed field and no locations, so only its writers know it.
// Class `Widget` has one declared field.
struct HolderStore {
  // The table indexes are kept beside the store so that tests can build types pointing at the very
  // tables the store holds.
  model::StoreRef store;
  model::TableIndex sub, known, widget;
  HolderStore() {
    analysis::testing::TestStoreBuilder b;
    model::TableInfo sub_table;
    for (auto [name, type] : {std::pair{"x", ValueType::number()}, std::pair{"y", ValueType::string()},
                              std::pair{"z", ValueType::boolean()}}) {
      model::FieldInfo f;
      f.ty = type;
      sub_table.fields.try_emplace(name, f);
    }
    // Both inner tables are added before the holder, because its fields need their indexes.
    sub = b.table(sub_table);
    model::TableInfo known_table;
    model::FieldInfo loose;
    loose.ty = ValueType::any();
    known_table.fields.try_emplace("loose", loose);
    known = b.table(known_table);
    model::TableInfo holder;
    model::FieldInfo sub_field, known_field;
    sub_field.ty = ValueType::table(sub);
    known_field.ty = ValueType::table(known);
    holder.fields.try_emplace("sub", sub_field);
    holder.fields.try_emplace("known", known_field);
    b.class_table("Holder", holder);
    model::TableInfo widget_table;
    model::FieldInfo own;
    own.ty = ValueType::string();
    widget_table.fields.try_emplace("own", own);
    widget = b.class_table("Widget", widget_table);
    // Field z gets no entry on purpose, so that a field with an unknown origin can be told from
    // one located in a foreign file.
    auto& sites = b.fields().field_locations.get_mut_copy(sub);
    sites["x"] = analysis::testing::location("a.lua");
    sites["y"] = analysis::testing::location("other.lua");
    // Locations are compared with this list: a.lua is on it, so x belongs to the writers, while
    // other.lua is not, so y counts as foreign.
    b.fields().class_writer_files.write()["Holder"] = {{"a.lua", 0}, {"b.lua", 0}};
    store = b.build();
  }
};

TEST(ApplyHarvest, NothingToMergeGivesNothing) {
  const HolderStore s;
  EXPECT_TRUE(apply_harvest(*s.store, {}).empty());
  // Two ways of having no fields: a null harvest pointer and an empty map. Neither may crash or
  // leave an empty table entry behind.
  const std::vector<WriterHarvest> hollow = {WriterHarvest{"a.lua", 0, nullptr}, writer_harvest("b.lua", 0, {})};
  EXPECT_TRUE(apply_harvest(*s.store, hollow).empty());
}

TEST(ApplyHarvest, OneWriterOwnsTheFieldAndCarriesItsMark) {
  const HolderStore s;
  // The mark 7 differs from the default, so the check below shows that it travels from the harvest
  // into the verdict.
  const std::vector<WriterHarvest> harvests = {writer_harvest("w.lua", 7, {{{"T", "f"}, counted_write({ValueType::number()})}})};
  const HarvestedTables out = apply_harvest(*s.store, harvests);
  const MergedField* f = merged_verdict(out, "T", "f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->single_writer, "w.lua");
  EXPECT_EQ(f->single_writer_mark, 7);
  // A sole writer is named in `single_writer`; the list of writers with their types is filled when
  // several files write the field.
  EXPECT_TRUE(f->writer_types.empty());
  ASSERT_TRUE(f->type);
  EXPECT_TRUE(f->type->eq(ValueType::number()));
  EXPECT_FALSE(f->extended_type);
  EXPECT_EQ(f->enriched, 0);
}

// A single writer's declaration wins unless it says nothing or only repeats the store's table.
TEST(ApplyHarvest, SingleWriterDeclarationsThatSayNothingFallBackToAssignedTypes) {
  const HolderStore s;
  // The two shapes differ in b alone, nil against any, which shows whether the nil field was
  // widened on the way.
  const ValueType assigned = merge_shape({{"a", ValueType::number()}, {"b", ValueType::nil()}});
  const ValueType widened = merge_shape({{"a", ValueType::number()}, {"b", ValueType::any()}});
  struct Case {
    const char* name;
    std::string field;
    ValueType declared;
    ValueType expected;
  };
  // The first three declarations say nothing, so the assigned shape comes back with b still nil.
  // The string declaration replaces the shape. In the last row the declaration is the table the
  // store already holds, so the assigned shape is used again, now with b as any.
  const std::vector<Case> cases = {
      {"any", "f", ValueType::any(), assigned},
      {"nil", "f", ValueType::nil(), assigned},
      {"empty union", "f", ValueType::union_of({}), assigned},
      {"a real declaration", "f", ValueType::string(), ValueType::string()},
      // Repeating the store's table: nil fields widen, since the store already knows the table.
      {"the store's own table", "known", ValueType::table(s.known), widened},
  };
  for (const Case& c : cases) {
    FieldHarvest h = counted_write({assigned});
    h.declared = c.declared;
    // The last row needs the class whose stored field holds that table. The others use "T", which
    // the store does not have, so no stored table can influence them.
    const std::string table = c.field == "known" ? "Holder" : "T";
    const std::vector<WriterHarvest> harvests = {writer_harvest("a.lua", 0, {{{table, c.field}, h}})};
    const HarvestedTables out = apply_harvest(*s.store, harvests);
    const MergedField* f = merged_verdict(out, table, c.field);
    ASSERT_NE(f, nullptr) << c.name;
    ASSERT_TRUE(f->type) << c.name;
    EXPECT_TRUE(f->type->eq(c.expected)) << c.name << ": " << to_debug_string(*f->type);
    // Falling back to the assigned type is not enrichment; the flag stays 0 without nested
    // members.
    EXPECT_EQ(f->enriched, 0) << c.name;
  }
}

TEST(ApplyHarvest, NestedMembersEnrichTheSingleWritersType) {
  const HolderStore s;
  // A nested member is a write one level down, such as a number put into `extra` of the field's
  // table.
  NestedFieldWrite member;
  member.types = {ValueType::number()};
  member.location = analysis::testing::location("a.lua");

  // Declared class gains the member the class lacks.
  FieldHarvest declared = counted_write({ValueType::table()});
  // Widget declares `own` and lacks `extra`, so the member below is new to it.
  declared.declared = ValueType::table(s.widget);
  declared.nested_fields.emplace("extra", member);
  // Assigned record shape gains it too; the member can come from a non-counting pair.
  FieldHarvest record = counted_write({merge_shape({{"a", ValueType::number()}})});
  // This harvest has no write flag and no types of its own. All it brings is the nested member.
  FieldHarvest reader;
  reader.nested_fields.emplace("extra", member);
  // The same record as above but without a member from either file, as the control for the
  // enrichment flag.
  FieldHarvest plain = counted_write({merge_shape({{"a", ValueType::number()}})});

  const std::vector<WriterHarvest> harvests = {
      writer_harvest("a.lua", 0, {{{"T", "declared"}, declared}, {{"T", "record"}, record}, {{"T", "plain"}, plain}}),
      writer_harvest("b.lua", 0, {{{"T", "record"}, reader}})};
  // All three fields go through one merge, which also shows that the member of one field does not
  // leak into another.
  const HarvestedTables out = apply_harvest(*s.store, harvests);

  const MergedField* d = merged_verdict(out, "T", "declared");
  ASSERT_TRUE(d && d->type);
  EXPECT_EQ(d->enriched, 1);
  // The declared class is kept and combined with the extra member in an intersection, so the
  // shared store table need not change.
  EXPECT_TRUE(d->type->is(TypeKind::Intersection)) << to_debug_string(*d->type);

  const MergedField* r = merged_verdict(out, "T", "record");
  ASSERT_TRUE(r && r->type);
  EXPECT_EQ(r->single_writer, "a.lua");  // b.lua wrote nothing to the field itself
  EXPECT_EQ(r->enriched, 1);
  // Checks just that the record is no longer the one assigned; its exact new form is left open.
  EXPECT_FALSE(r->type->eq(merge_shape({{"a", ValueType::number()}}))) << to_debug_string(*r->type);

  const MergedField* p = merged_verdict(out, "T", "plain");
  ASSERT_TRUE(p && p->type);
  // Without nested members the record must not be flagged as enriched.
  EXPECT_EQ(p->enriched, 0);
}

TEST(ApplyHarvest, SeveralWritersListTheirOwnTypesInPathOrder) {
  const HolderStore s;
  // Component order puts "a/z.lua" before "a-b/c.lua"; plain byte order would not.
  const std::vector<WriterHarvest> harvests = {
      writer_harvest("a-b/c.lua", 1,
                {{{"T", "same"}, counted_write({ValueType::number()})}, {{"T", "mixed"}, counted_write({ValueType::string()})}}),
      writer_harvest("a/z.lua", 2,
                {{{"T", "same"}, counted_write({ValueType::number()})}, {{"T", "mixed"}, counted_write({ValueType::number()})}}),
  };
  // The harvests are passed in the opposite of the expected order, so a merge that kept the input
  // order would fail. By components, "a" comes before "a-b"; by bytes, "-" comes before "/" and
  // would turn the order round.
  const HarvestedTables out = apply_harvest(*s.store, harvests);
  const MergedField* same = merged_verdict(out, "T", "same");
  ASSERT_TRUE(same && same->type);
  // Two writers that agree give the plain type, not a union of number with itself.
  EXPECT_TRUE(same->type->eq(ValueType::number()));
  EXPECT_FALSE(same->single_writer);
  EXPECT_EQ(same->enriched, 0);
  ASSERT_EQ(same->writer_types.size(), 2u);
  EXPECT_EQ(same->writer_types[0].path, "a/z.lua");
  // The marks 1 and 2 show that each entry keeps the mark of its own file after the reordering.
  EXPECT_EQ(same->writer_types[0].mark, 2);
  EXPECT_EQ(same->writer_types[1].path, "a-b/c.lua");
  EXPECT_EQ(same->writer_types[1].mark, 1);

  const MergedField* mixed = merged_verdict(out, "T", "mixed");
  ASSERT_TRUE(mixed && mixed->type);
  // The expected union starts with string, the type of the harvest passed first, while the writer
  // list below starts with the number from a/z.lua.
  EXPECT_TRUE(mixed->type->eq(ValueType::union_of({ValueType::string(), ValueType::number()})))
      << to_debug_string(*mixed->type);
  ASSERT_EQ(mixed->writer_types.size(), 2u);
  // Each writer keeps what it assigned itself, so the union does not hide which file gave which
  // type.
  ASSERT_TRUE(mixed->writer_types[0].type && mixed->writer_types[1].type);
  EXPECT_TRUE(mixed->writer_types[0].type->eq(ValueType::number()));
  EXPECT_TRUE(mixed->writer_types[1].type->eq(ValueType::string()));
}

TEST(ApplyHarvest, NoCountedWriterIsTheSharedCaseWithoutWriterTypes) {
  const HolderStore s;
  // The write flag is left unset here, unlike in counted_write. The types still merge into number
  // or string, but neither file is named as a writer.
  FieldHarvest a, b;
  a.types = {ValueType::number()};
  b.types = {ValueType::string()};
  const std::vector<WriterHarvest> harvests = {writer_harvest("a.lua", 0, {{{"T", "f"}, a}}),
                                               writer_harvest("b.lua", 0, {{{"T", "f"}, b}})};
  const HarvestedTables out = apply_harvest(*s.store, harvests);
  const MergedField* f = merged_verdict(out, "T", "f");
  ASSERT_TRUE(f && f->type);
  EXPECT_TRUE(f->writer_types.empty());
  EXPECT_FALSE(f->single_writer);
  EXPECT_TRUE(f->type->eq(ValueType::union_of({ValueType::number(), ValueType::string()})));
}

// One writer's bare table says less than another's record: it is dropped from the merge
// and from that writer's own entry.
TEST(ApplyHarvest, StructuredWritersDropBareTables) {
  const HolderStore s;
  // The record says which fields the table has, so adding the bare table to it in a union would
  // only blur the result.
  const ValueType record = merge_shape({{"a", ValueType::number()}});
  const std::vector<WriterHarvest> harvests = {writer_harvest("a.lua", 0, {{{"T", "f"}, counted_write({ValueType::table()})}}),
                                               writer_harvest("b.lua", 0, {{{"T", "f"}, counted_write({record})}})};
  const HarvestedTables out = apply_harvest(*s.store, harvests);
  const MergedField* f = merged_verdict(out, "T", "f");
  ASSERT_TRUE(f && f->type);
  EXPECT_TRUE(f->type->eq(record)) << to_debug_string(*f->type);
  // The writer of the bare table keeps its place in the list and loses just its type. A reader of
  // the list must therefore expect entries without one.
  ASSERT_EQ(f->writer_types.size(), 2u);
  EXPECT_FALSE(f->writer_types[0].type);
  ASSERT_TRUE(f->writer_types[1].type);
  EXPECT_TRUE(f->writer_types[1].type->eq(record));
}

TEST(ApplyHarvest, AFieldOtherFilesFillIsLeftToTheStore) {
  const HolderStore s;
  // `sub` has a field located in other.lua: whatever a.lua assigns, the store knows better.
  const std::vector<WriterHarvest> harvests = {
      writer_harvest("a.lua", 0, {{{"Holder", "sub"}, counted_write({merge_shape({{"q", ValueType::number()}})})}})};
  const HarvestedTables out = apply_harvest(*s.store, harvests);
  const MergedField* f = merged_verdict(out, "Holder", "sub");
  ASSERT_NE(f, nullptr);
  // The entry exists but equals a default one, with neither type nor writer. That is how the merge
  // says that the stored type stands, as opposed to never having seen the field.
  EXPECT_EQ(*f, MergedField{});
}

// A vague table must not replace the concrete table the store holds; elsewhere it stays.
TEST(ApplyHarvest, BareTablesGiveWayToAKnownStoreTable) {
  const HolderStore s;
  struct Case {
    const char* name;
    std::vector<WriterHarvest> harvests;
    std::string table;
    bool kept;
  };
  // Here the bare table is one member of a union, which must give way just as a bare table alone
  // does.
  const ValueType bare_or_number = ValueType::union_of({ValueType::table(), ValueType::number()});
  // In the first two rows the store holds a concrete table for the field, so the merged type is
  // given up, including the number that b.lua wrote in the second. In the last row the store has
  // no "T", so the bare table is the best type there is and stays.
  const std::vector<Case> cases = {
      {"single writer, known", {writer_harvest("a.lua", 0, {{{"Holder", "known"}, counted_write({ValueType::table()})}})},
       "Holder", false},
      {"shared, union, known",
       {writer_harvest("a.lua", 0, {{{"Holder", "known"}, counted_write({bare_or_number})}}),
        writer_harvest("b.lua", 0, {{{"Holder", "known"}, counted_write({ValueType::number()})}})},
       "Holder", false},
      {"single writer, unknown", {writer_harvest("a.lua", 0, {{{"T", "known"}, counted_write({ValueType::table()})}})}, "T",
       true},
  };
  for (const Case& c : cases) {
    const HarvestedTables out = apply_harvest(*s.store, c.harvests);
    const MergedField* f = merged_verdict(out, c.table, "known");
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->type.has_value(), c.kept) << c.name;
    if (!c.kept) {
      // Giving way clears the whole verdict, the writer's name included, and not just the type.
      EXPECT_EQ(*f, MergedField{}) << c.name;
    }
  }
}

// Bracketed-key writes open the record to string keys of the stored values and add the
// store fields that files other than the table's writers put there.
TEST(ApplyHarvest, IndexedWritesAddAStringIndexAndForeignFields) {
  const HolderStore s;
  // The assigned record is empty, so each named field in the result must have come from the store
  // and not from the harvest.
  auto indexed = [](std::vector<ValueType> values) {
    FieldHarvest h = counted_write({merge_shape({})});
    h.has_indexed_writes = 1;
    h.indexed_value_types = std::move(values);
    return h;
  };
  // Used for both runs: whether one file or two stored the values, the index must end up with
  // number or string.
  const ValueType values = ValueType::union_of({ValueType::number(), ValueType::string()});
  // y is the only field located outside Holder's writers (x is a.lua's, z has no location).
  const ValueType foreign = merge_shape({{"y", ValueType::string()}});

  const std::vector<WriterHarvest> one = {
      writer_harvest("a.lua", 0, {{{"Holder", "sub"}, indexed({ValueType::number(), ValueType::string()})}})};
  // An ordinary write to `sub` leaves the field to the store, because y is foreign. With bracketed
  // keys the merge gives a type of its own instead and carries y over into it.
  const HarvestedTables single = apply_harvest(*s.store, one);
  const MergedField* f = merged_verdict(single, "Holder", "sub");
  ASSERT_TRUE(f && f->type);
  ASSERT_TRUE(f->type->is(TypeKind::TableShape)) << to_debug_string(*f->type);
  const core::TableShape& shape = f->type->table_shape();
  ASSERT_EQ(shape.fields.size(), 1u);
  EXPECT_EQ(shape.fields[0].name, "y");
  // The stored values become the value type and string the key type; both must be set, since a
  // half-open index would not describe the writes.
  ASSERT_TRUE(shape.key_type && shape.value_type);
  EXPECT_TRUE(shape.key_type->eq(ValueType::string()));
  EXPECT_TRUE(shape.value_type->eq(values)) << to_debug_string(*shape.value_type);
  // Fields taken over from the store do not count as enrichment; nested members do.
  EXPECT_EQ(f->enriched, 0);
  EXPECT_FALSE(f->extended_type);
  EXPECT_EQ(f->single_writer, "a.lua");

  // Two writers: the same values once, and the record before indexing kept as extended type.
  const std::vector<WriterHarvest> two = {
      writer_harvest("a.lua", 0, {{{"Holder", "sub"}, indexed({ValueType::number()})}}),
      writer_harvest("b.lua", 0, {{{"Holder", "sub"}, indexed({ValueType::string(), ValueType::number()})}})};
  // One file gives number, the other string and number. The repeated number appears once, so the
  // type equals that of the single-writer run.
  const HarvestedTables shared = apply_harvest(*s.store, two);
  const MergedField* g = merged_verdict(shared, "Holder", "sub");
  ASSERT_TRUE(g && g->type && g->extended_type);
  // `f` points into the result of the first run, so `single` has to stay alive up to here.
  EXPECT_TRUE(g->type->eq(*f->type)) << to_debug_string(*g->type);
  // The extended type has y but neither key nor value type, so a user of it sees the record
  // without the string index.
  EXPECT_TRUE(g->extended_type->eq(foreign)) << to_debug_string(*g->extended_type);
  EXPECT_EQ(g->writer_types.size(), 2u);
}

TEST(ApplyHarvest, FieldsGroupAcrossWritersAndTables) {
  const HolderStore s;
  // Field f of T comes from both files and g of U from a.lua alone, so one merge has to yield a
  // shared field and a singly owned one side by side.
  const std::vector<WriterHarvest> harvests = {
      writer_harvest("a.lua", 0, {{{"T", "f"}, counted_write({ValueType::number()})}, {{"U", "g"}, counted_write({ValueType::string()})}}),
      writer_harvest("b.lua", 0, {{{"T", "f"}, counted_write({ValueType::number()})}})};
  const HarvestedTables out = apply_harvest(*s.store, harvests);
  // Counts tables, not fields or harvests: T from two files is one entry.
  EXPECT_EQ(out.size(), 2u);
  ASSERT_NE(merged_verdict(out, "T", "f"), nullptr);
  EXPECT_EQ(merged_verdict(out, "T", "f")->writer_types.size(), 2u);
  ASSERT_NE(merged_verdict(out, "U", "g"), nullptr);
  EXPECT_EQ(merged_verdict(out, "U", "g")->single_writer, "a.lua");
}

TEST(ApplyHarvest, UntypedBareTablesGiveNoTypeOnlyUnderTheCheck) {
  const HolderStore s;
  const ValueType bare_or_number = ValueType::union_of({ValueType::table(), ValueType::number()});
  struct Case {
    const char* name;
    ValueType type;
    bool untyped;
    bool check;
    bool has_type;
  };
  // The type is withheld when three things meet: a bare table, an untyped write and the check.
  // Each of the last three rows takes one of them away and gets its type back unchanged.
  const std::vector<Case> cases = {
      {"bare, untyped, checked", ValueType::table(), true, true, false},
      {"union with bare, untyped, checked", bare_or_number, true, true, false},
      {"bare, untyped, unchecked", ValueType::table(), true, false, true},
      {"bare, typed, checked", ValueType::table(), false, true, true},
      {"number, untyped, checked", ValueType::number(), true, true, true},
  };
  for (const Case& c : cases) {
    FieldHarvest h = counted_write({c.type});
    // The flag is set on the harvest itself, while the check is an argument, so the same harvest
    // can be asked for with or without it.
    h.has_untyped_write = c.untyped ? 1 : 0;
    // Calls the conversion directly, without a merge, so no stored table or second writer plays a
    // part in the result.
    const std::optional<ValueType> type = field_harvest_to_type(*s.store, h, c.check);
    EXPECT_EQ(type.has_value(), c.has_type) << c.name;
    if (type) {
      EXPECT_TRUE(type->eq(c.type)) << c.name;
    }
  }
  // Nothing harvested, nothing to give.
  EXPECT_FALSE(field_harvest_to_type(*s.store, FieldHarvest{}, false));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred

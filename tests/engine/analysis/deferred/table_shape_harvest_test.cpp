// Pairing file tables with store tables, the clean-up of class members in intersections,
// adding fields to shapes and the store's field-table lookup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/deferred/class_field_harvest.hpp"
#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "engine/analysis/deferred/table_shape_harvest.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using core::TypeKind;
using core::ValueType;
using analysis::testing::TestStoreBuilder;

// The tree travels with its analysis because `map_file_tables_to_store` takes both, and the two
// must come from the same parse.
struct AnalysedSource {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  FileAnalysis analysis;
};

// One parsed tree is shared by the pipeline call and the returned struct, so a later lookup sees
// the very nodes that were analysed. The path is the same for each source, which is enough because
// a test hands over one file at a time.
AnalysedSource analyse_source(const StoreRef& store, const std::string& source) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  ir::AnalysisOptions options;
  options.file_path = ir::FilePath{"a.lua"};
  return {tree, pipeline::analyze_file(tree, store, options)};
}

// The global `Known` holds a chain of store tables nested through their field `a`, six deep.
struct ChainStore {
  StoreRef store;
  std::vector<TableIndex> chain;
  ChainStore() {
    TestStoreBuilder b;
    chain.resize(6);
    // Built from the deepest table outwards: table i stores the index of table i + 1 in its field
    // `a`, and that index exists only once `b.table` has returned it. Counting upwards would store
    // a default index instead.
    for (int i = 5; i >= 0; --i) {
      TableInfo table;
      // The table at i = 5 gets no `a`, which ends the chain. It still has `v` like the others, so
      // the depth limit is the only thing that can keep it out of the pairs.
      if (i < 5) {
        FieldInfo a;
        a.ty = ValueType::table(chain[i + 1]);
        table.fields.try_emplace("a", a);
      }
      FieldInfo v;
      v.ty = ValueType::number();
      table.fields.try_emplace("v", v);
      chain[i] = b.table(table);
    }
    // Only the outermost table is bound to a name. The other five can be reached solely by
    // following `a`, so pairing them takes a walk down both sides at once.
    b.global("Known", {ValueType::table(chain[0])});
    store = b.build();
  }
};

// Keeps just the store side of each pair, in the order the pairs came, so a comparison with this
// list checks order as well as content.
std::vector<TableIndex> paired_store_tables(const std::vector<TablePair>& pairs) {
  std::vector<TableIndex> out;
  for (const auto& [own, shared] : pairs) out.push_back(shared);
  return out;
}

TEST(TableShapeHarvest, AGlobalTableAndItsNestedTablesPairDownToFourLevels) {
  const ChainStore s;
  // The source nests as deep as the store does: `Known` is depth 0 and `{ v = 2 }` is depth 5.
  // Both sides therefore have a table at depth 5, and its absence from the result can't be blamed
  // on a missing partner.
  const AnalysedSource a = analyse_source(s.store, "Known = { v = 1, a = { a = { a = { a = { a = { v = 2 } } } } } }\n");
  const std::vector<TableIndex> shared = paired_store_tables(map_file_tables_to_store(a.analysis, *a.tree, *s.store));
  // The first five of the six store tables, chain[0] to chain[4]. The vectors are compared element
  // by element, so the pairs must also come outermost first.
  std::vector<TableIndex> expected(s.chain.begin(), s.chain.begin() + 5);
  EXPECT_EQ(shared, expected);  // depth 0 to 4, not the table at depth 5
  // The first half of a pair has to be the file's own table index, not one in the store's
  // numbering; a swapped pair would fail here.
  for (const auto& [own, store_table] : map_file_tables_to_store(a.analysis, *a.tree, *s.store))
    EXPECT_FALSE(own.is_global());
}

TEST(TableShapeHarvest, ALocalOfTheGlobalsNameIsNotPaired) {
  const ChainStore s;
  // Two ways to shadow the global: a local holding a table with the same field `v`, and a local
  // function with no table. The first shows that a matching name and matching fields aren't enough
  // to pair a table.
  for (const char* source : {"local Known = { v = 1 }\nKnown.v = 2\n", "local function Known() end\n"}) {
    const AnalysedSource a = analyse_source(s.store, source);
    EXPECT_TRUE(map_file_tables_to_store(a.analysis, *a.tree, *s.store).empty()) << source;
  }
}

// The class `Widget` owns a method; `Plain` has only data fields.
struct MethodClassStore {
  StoreRef store;
  TableIndex widget;
  TableIndex plain;
  TableIndex map_holder;
  // Builds three classes. The function-valued field `Show` is what sets `Widget` apart from
  // `Plain`, whose one field is a number.
  MethodClassStore() {
    TestStoreBuilder b;
    TableInfo w;
    FieldInfo method;
    method.ty = ValueType::function();
    w.fields.try_emplace("Show", method);
    widget = b.class_table("Widget", w);
    TableInfo p;
    FieldInfo data;
    data.ty = ValueType::number();
    p.fields.try_emplace("n", data);
    plain = b.class_table("Plain", p);
    // `Holder` has one table-valued field, `sub`, and one function-valued field, `run`, so a
    // single class can show both an answered and a refused field lookup. The inner table is added
    // first because `sub` needs its index.
    TableInfo held;
    held.fields.try_emplace("n", data);
    const TableIndex inner = b.table(held);
    TableInfo holder;
    FieldInfo sub;
    sub.ty = ValueType::table(inner);
    holder.fields.try_emplace("sub", sub);
    FieldInfo fn;
    fn.ty = ValueType::function();
    holder.fields.try_emplace("run", fn);
    map_holder = b.class_table("Holder", holder);
    store = b.build();
  }
};

TEST(TableShapeHarvest, IntersectionsLoseClassMembersThatOwnMethods) {
  const MethodClassStore s;
  // An anonymous shape isn't a table of the store, so the clean-up has no reason to drop it; it is
  // the member that must survive in the cases below.
  const ValueType shape = ValueType::table_shape(core::TableShape::create({{"x", ValueType::number()}}, {}));
  struct Case {
    const char* name;
    ValueType in;
    ValueType out;
  };
  // Only members of an intersection are dropped. `Widget & shape` becomes the bare `shape`, not an
  // intersection of one, and `(Widget & shape) | nil` becomes `shape | nil`. In `Widget | nil` the
  // class stays although it owns a method, because there it is the only type on offer.
  const std::vector<Case> cases = {
      {"one member left stands alone", ValueType::intersection({ValueType::table(s.widget), shape}), shape},
      {"a data class stays", ValueType::intersection({ValueType::table(s.plain), shape}),
       ValueType::intersection({ValueType::table(s.plain), shape})},
      {"a union is rebuilt member by member",
       ValueType::union_of({ValueType::intersection({ValueType::table(s.widget), shape}), ValueType::nil()}),
       ValueType::union_of({shape, ValueType::nil()})},
      {"a union without an intersection is unchanged", ValueType::union_of({ValueType::table(s.widget), ValueType::nil()}),
       ValueType::union_of({ValueType::table(s.widget), ValueType::nil()})},
  };
  for (const Case& c : cases) EXPECT_TRUE(drop_store_class_members(c.in, *s.store).eq(c.out)) << c.name;
  // The set is built once and then shared.
  EXPECT_EQ(&class_derived_tables(*s.store), &class_derived_tables(*s.store));
  // A function-valued field is enough to put a class in the set.
  EXPECT_TRUE(class_derived_tables(*s.store).contains(s.widget));
}

// Adding fields never overrides: a field the shape already has keeps its type, and of two added
// fields with one name the first wins.
TEST(TableShapeHarvest, AddingFieldsKeepsTheShapesOwnAndSorts) {
  const ValueType shape = ValueType::table_shape(core::TableShape::create({{"m", ValueType::number()}}, {}));
  // The list is unsorted, repeats `a` and clashes with the shape's own `m`. One own field plus
  // four added, less the clashing `m` and the second `a`, leaves three: `a` boolean, `m` number,
  // `z` string.
  const std::vector<core::TableShapeField> fields = {
      {"z", ValueType::string()}, {"m", ValueType::string()}, {"a", ValueType::boolean()}, {"a", ValueType::number()}};
  const ValueType result = add_fields_to_shape(shape, fields);
  ASSERT_TRUE(result.is(TypeKind::TableShape));
  const auto& out = result.table_shape().fields;
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name, "a");
  EXPECT_TRUE(out[0].type.eq(ValueType::boolean()));
  EXPECT_TRUE(out[1].type.eq(ValueType::number()));  // m: the shape's own
  EXPECT_EQ(out[2].name, "z");
  // For an optional shape the result must still be a union, so the nil isn't lost when fields are
  // added.
  const ValueType optional = add_fields_to_shape(ValueType::union_of({shape, ValueType::nil()}), fields);
  EXPECT_TRUE(optional.is(TypeKind::Union));
  // A type with no shape in it comes back unchanged instead of being turned into a table.
  EXPECT_TRUE(add_fields_to_shape(ValueType::number(), fields).eq(ValueType::number()));
}

TEST(TableShapeHarvest, LayeredFieldLookupAnswersOnlyTableFields) {
  const MethodClassStore s;
  // Of the four lookups only this one finds a table. A function-valued field, an unknown field and
  // an unknown class give the same empty answer, so a caller can't tell those three apart.
  EXPECT_TRUE(layered_field_lookup(*s.store, "Holder", "sub").has_value());
  EXPECT_EQ(layered_field_lookup(*s.store, "Holder", "run"), std::nullopt);
  EXPECT_EQ(layered_field_lookup(*s.store, "Holder", "missing"), std::nullopt);
  EXPECT_EQ(layered_field_lookup(*s.store, "Nobody", "sub"), std::nullopt);
}

TEST(TableShapeHarvest, RebindPointsContentlessTablesAtTheGlobal) {
  const MethodClassStore s;
  // `Mine` and `Other` hold one and the same file table, while the table of `Lone` has a single
  // holder. The fields `x` and `y` differ so that each table can be recognised in the analysis.
  const AnalysedSource a = analyse_source(s.store, "Mine = { x = 1 }\nOther = Mine\nLone = { y = 2 }\n");
  // `Holder` merely serves as some store table to rebind to; its fields play no part in the
  // expectations.
  const TableIndex global = s.map_holder;
  // A bare table type carries no index and so no content that rebinding could lose.
  EXPECT_TRUE(rebind_to_global_table(ValueType::table(), global, a.analysis, "Mine").eq(ValueType::table(global)));
  // A store table with content stays.
  EXPECT_TRUE(rebind_to_global_table(ValueType::table(s.plain), global, a.analysis, "Mine").eq(ValueType::table(s.plain)));
  // Types other than tables pass through, so a caller needn't test the type first.
  EXPECT_TRUE(rebind_to_global_table(ValueType::string(), global, a.analysis, "Mine").eq(ValueType::string()));
  // File tables: one that another global also holds stays, one that only this global holds is rebound.
  std::optional<TableIndex> mine, lone;
  // The tables are found by their fields rather than by position, so the test doesn't depend on
  // the order in which the analysis numbers them.
  for (std::size_t t = 0; t < a.analysis.tables.size(); ++t) {
    if (a.analysis.tables[t].fields.contains("x")) mine = TableIndex(t);
    if (a.analysis.tables[t].fields.contains("y")) lone = TableIndex(t);
  }
  // Both optionals are dereferenced below, so the test has to end here if either table wasn't
  // found.
  ASSERT_TRUE(mine && lone);
  EXPECT_TRUE(rebind_to_global_table(ValueType::table(*mine), global, a.analysis, "Mine").eq(ValueType::table(*mine)));
  // The name passed in is the global being rebound. Here it is the table's one holder, so the
  // result is the global's index; for `Mine` above, the second holder `Other` would have lost its
  // table's content.
  EXPECT_TRUE(rebind_to_global_table(ValueType::table(*lone), global, a.analysis, "Lone").eq(ValueType::table(global)));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred

namespace orvane::engine::analysis::deferred {
namespace {

// `make` gives the object it returns a field; the class is the store's `Thing`.
TEST(TableShapeHarvest, AReturnedObjectGainsTheFieldsWrittenOnIt) {
  // The class declares `own` and the function writes both `own` and `extra`, so the result shows
  // which of the two writes counts as an addition.
  analysis::testing::TestStoreBuilder b;
  TableInfo thing;
  FieldInfo own;
  own.ty = ValueType::string();
  thing.fields.try_emplace("own", own);
  const TableIndex cls = b.class_table("Thing", thing);
  const StoreRef store = b.build();
  // The annotation gives `o` the class type while the assignments go to the local table literal.
  // The fields have to be gathered from those writes, because the class itself never mentions
  // `extra`.
  const AnalysedSource a = analyse_source(store,
                             "local function make()\n"
                             "  ---@type Thing\n"
                             "  local o = {}\n"
                             "  o.extra = 1\n"
                             "  o.own = 'x'\n"
                             "  return o\n"
                             "end\n");
  // Guards the fixed `FunctionIndex(0)` used below; `make` is the only function in the source.
  ASSERT_GE(a.analysis.functions.size(), 1u);
  const std::optional<ValueType> result =
      returned_table_shape(a.analysis, FunctionIndex(0), 0, ValueType::table(cls));
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->is(TypeKind::Intersection)) << to_debug_string(*result);
  // The added fields sit in a shape at the end of the intersection, behind the class, so the class
  // keeps its identity and isn't copied field by field.
  const ValueType& added = result->members().back();
  ASSERT_TRUE(added.is(TypeKind::TableShape));
  ASSERT_EQ(added.table_shape().fields.size(), 1u);  // `own` is the class's already
  EXPECT_EQ(added.table_shape().fields[0].name, "extra");
  // The optional form keeps its nil around the extended class.
  const std::optional<ValueType> optional = returned_table_shape(
      a.analysis, FunctionIndex(0), 0, ValueType::union_of({ValueType::table(cls), ValueType::nil()}));
  // A union is accepted when the class is one of its members, and the outcome is a union again;
  // `Thing | nil` must not come back without its nil.
  ASSERT_TRUE(optional.has_value());
  EXPECT_TRUE(optional->is(TypeKind::Union)) << to_debug_string(*optional);
  // Nothing returned through symbols: unchanged.
  EXPECT_EQ(returned_table_shape(a.analysis, FunctionIndex(0), 3, ValueType::table(cls)), std::nullopt);
}

// The function's text shows the extended class only through the cross-file services, and
// only for the file's own function.
TEST(TableShapeHarvest, AFunctionsTextShowsTheFieldsWrittenOnTheStoreTableItReturns) {
  analysis::testing::TestStoreBuilder b;
  // The class has no fields at all, so the word `extra` in the printed text can come only from the
  // write inside `make`.
  const TableIndex cls = b.class_table("Thing", TableInfo{});
  (void)cls;
  const StoreRef store = b.build();
  AnalysedSource a = analyse_source(store,
                       "local function make()\n"
                       "  ---@type Thing\n"
                       "  local o = {}\n"
                       "  o.extra = 1\n"
                       "  return o\n"
                       "end\n");
  ASSERT_GE(a.analysis.functions.size(), 1u);
  // The same analysis is printed twice with nothing but its services exchanged, so a difference
  // between the two texts is due to the services alone.
  a.analysis.services = std::make_shared<const pipeline::ProductionServices>();
  const std::string plain = queries::function_text(a.analysis, FunctionIndex(0), 0);
  EXPECT_EQ(plain.find("extra"), std::string::npos) << plain;
  a.analysis.services = cross_file_tables().services;
  const std::string extended = queries::function_text(a.analysis, FunctionIndex(0), 0);
  // Both words are required: the new field is shown in addition to the class name, not in place of
  // it.
  EXPECT_NE(extended.find("extra"), std::string::npos) << extended;
  EXPECT_NE(extended.find("Thing"), std::string::npos) << extended;
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred

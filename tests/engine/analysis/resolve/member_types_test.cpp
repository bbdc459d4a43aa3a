// Member types of receiver types: the tables a type names (the `string` library table
// for strings), structural fields, `_G`, base classes, value-type fallbacks, union
// absorption, and the list operations the production services answer with.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/keyed_entry_types.hpp"
#include "engine/analysis/resolve/member_types.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/analysis/table_shape_merge.hpp"
#include "resolve_fixture.hpp"
#include "short_types.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::TableShape;
using core::TableShapeField;
using core::ValueType;
using namespace testing::short_types;
using testing::ContextBuilder;
using testing::field_of;

ValueType shape_type(std::vector<TableShapeField> fields) {
  return ValueType::table_shape(TableShape::create(std::move(fields), {}));
}

// An empty type means that the lookup finds no member, which differs from a member of type nil or
// `any`.
struct MemberCase {
  const char* what;
  ValueType receiver;
  const char* name;
  std::optional<ValueType> type;
};

// One context serves the whole list, so a case sees whatever earlier lookups have left in it.
void expect_member_types(AnalysisContext& ctx, const std::vector<MemberCase>& cases) {
  for (const MemberCase& c : cases) EXPECT_EQ(member_type_of_type(ctx, c.receiver, c.name), c.type) << c.what;
}

// A file whose global `string` holds a table of its own.
struct StringLibrary {
  ContextBuilder b;
  TableIndex library;
  StringLibrary() {
    library = b.table();
    const SymbolIndex string = b.global("string", b.constant(ValueType::table(library)));
    // A source expression alone does not give a version its type. Without this step the global
    // would exist but hold no known table.
    b.resolve(string, 0, ValueType::table(library));
  }
};

TEST(MemberTableIds, NameTheTablesOfEachKindOfReceiver) {
  StringLibrary lib;
  ContextBuilder& b = lib.b;
  const TableIndex a = b.table();
  const TableIndex c = b.table();
  const TableIndex d = b.table();
  const ValueType ta = ValueType::table(a);
  // The `any` between the two tables has no table to name, so the intersection yields c and d and
  // nothing for its middle member.
  const ValueType both = ValueType::intersection({ValueType::table(c), ANY, ValueType::table(d)});
  struct Case {
    const char* what;
    ValueType type;
    std::vector<TableIndex> ids;
  };
  // In the last case the members add, in turn, a, the library, c and d, nothing for the number,
  // nothing for the plain table, and a again. The second a must stay, so callers of this function
  // can meet the same id twice.
  const std::vector<Case> cases{
      {"a table's id", ta, {a}},
      {"a plain table names none", ValueType::table(), {}},
      {"a string reaches the string library", S, {lib.library}},
      {"so does a string literal", ValueType::string_literal("x"), {lib.library}},
      {"and a secret string", ValueType::secret(S), {lib.library}},
      {"and a case-insensitive string", ValueType::case_insensitive(S), {lib.library}},
      {"a number names none", N, {}},
      {"an intersection's tables in order", both, {c, d}},
      {"a union's members in order, repeats kept",
       ValueType::union_unchecked({ta, S, both, N, ValueType::table(), ta}),
       {a, lib.library, c, d, a}},
  };
  for (const Case& c2 : cases) EXPECT_EQ(member_table_ids_of_type(b.ctx(), c2.type), c2.ids) << c2.what;
}

TEST(MemberTableIds, StringsNameNothingWithoutAStringTable) {
  ContextBuilder b;
  EXPECT_TRUE(member_table_ids_of_type(b.ctx(), S).empty());
  // A global of the right name is not enough: this one holds a number, so strings still lead to no
  // table.
  const SymbolIndex string = b.global("string", b.constant(N));
  b.resolve(string, 0, N);
  EXPECT_TRUE(member_table_ids_of_type(b.ctx(), S).empty()) << "the global must hold a table";
}

TEST(MemberType, StringReceiversSearchTheStringLibraryTable) {
  StringLibrary lib;
  std::vector<TableIndex> searched;
  // The returned type is ignored, as the library table is empty. The test looks at which tables
  // were searched, not at what was found there.
  member_type_of_type(lib.b.ctx(), S, "format", &searched);
  EXPECT_EQ(searched, std::vector<TableIndex>{lib.library});
  // The same vector goes into both calls and still holds a single id afterwards, so a lookup does
  // not pile its tables onto those of an earlier one.
  member_type_of_type(lib.b.ctx(), ValueType::secret(ValueType::string_literal("x")), "format", &searched);
  EXPECT_EQ(searched, std::vector<TableIndex>{lib.library}) << "wrappers are looked through";
}

TEST(MemberType, StructuralFieldsWithoutTables) {
  ContextBuilder b;
  const ValueType a_number = shape_type({{"a", N}});
  const ValueType b_string = shape_type({{"b", S}});
  // In a union, a member that lacks the name neither voids the answer nor adds nil to it: `a` on
  // the two shapes gives plain number.
  const std::vector<MemberCase> cases{
      {"any answers any", ANY, "whatever", ANY},
      {"a shape's field", a_number, "a", N},
      {"a name the shape lacks", a_number, "b", std::nullopt},
      {"a field present in one union member only", either(a_number, b_string), "a", N},
      {"the other member's field", either(a_number, b_string), "b", S},
      {"nothing to search", N, "a", std::nullopt},
  };
  expect_member_types(b.ctx(), cases);
}

TEST(MemberType, AUnionOfFieldTypesLetsAPlainTableAbsorbTableIds) {
  ContextBuilder b;
  const TableIndex t = b.table();
  // The two members give `f` the types plain table and table with id t. Their union shrinks to the
  // plain table, so the id is lost from the answer.
  const ValueType receiver = either(shape_type({{"f", ValueType::table()}}), shape_type({{"f", ValueType::table(t)}}));
  EXPECT_EQ(member_type_of_type(b.ctx(), receiver, "f"), ValueType::table())
      << "a plain table absorbs every table with an id";
}

TEST(MemberType, GlobalTableReadsTheGlobalVariable) {
  ContextBuilder b;
  ASSERT_TRUE(b.ctx().global_table);
  const ValueType g = ValueType::table(*b.ctx().global_table);
  const SymbolIndex foo = b.global("foo", b.constant(N));
  b.resolve(foo, 0, N);
  // This global has a string constant as its source but is not resolved, so the lookup must give
  // no type instead of working one out from the source.
  b.global("unresolved", b.constant(S));
  EXPECT_EQ(member_type_of_type(b.ctx(), g, "foo"), N);
  EXPECT_EQ(member_type_of_type(b.ctx(), g, "unresolved"), std::nullopt) << "no type yet";
  EXPECT_EQ(member_type_of_type(b.ctx(), g, "absent"), std::nullopt);
  // A second table that merely bears the name `_G` still finds `foo`, so the lookup recognises the
  // global table by its name and not just by the context's own id.
  const TableIndex local_g = b.named_table("_G");
  EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(local_g), "foo"), N) << "any table named _G";
}

TEST(MemberType, GlobalTableThroughASource) {
  testing::Resolved r = testing::resolve_source("foo = 1\n");
  const std::optional<SymbolIndex> foo = r.symbol_named("foo");
  ASSERT_TRUE(foo && r.ctx.global_table);
  // The expected type is read from the symbol itself, so the test holds whichever type the
  // resolver gives the literal 1, as long as the member lookup agrees.
  const std::optional<ValueType> expected = r.ctx.last_version(*foo).resolved;
  ASSERT_TRUE(expected);
  EXPECT_EQ(member_type_of_type(r.ctx, ValueType::table(*r.ctx.global_table), "foo"), expected);
}

TEST(MemberType, DeclaredValueTypeAnswersNamesTheTableLacks) {
  ContextBuilder b;
  TableInfo map = testing::keyed_table(S, N);
  map.is_array_type = true;
  const TableIndex with_flag = b.table(map);
  // The two tables have the same key and value types and differ only in this flag, so the flag
  // alone explains the different answers.
  map.is_array_type = false;
  const TableIndex without_flag = b.table(map);
  EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(with_flag), "foo"), N) << "table<string, number>";
  EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(without_flag), "foo"), std::nullopt);
  // The table without the flag comes first in the union and has no answer to give; it must not
  // stop the search before the flagged one is reached.
  EXPECT_EQ(member_type_of_type(b.ctx(), either(ValueType::table(without_flag), ValueType::table(with_flag)), "foo"),
            N)
      << "the first table of the list with the flag";
}

TEST(MemberType, NamedTablesFallBackToTheirBaseTables) {
  ContextBuilder b;
  TableInfo base;
  base.name = "Base";
  // The value is a number while the declared type is string, so the answer shows which of the two
  // was read. The field `y` has no declared type and falls back to its value, number.
  base.fields.insert_or_assign("x", field_of(b.constant(N), S));
  base.fields.insert_or_assign("y", field_of(b.constant(N)));
  const TableIndex base_id = b.table(base);
  TableInfo child;
  child.name = "Child";
  child.parents = {base_id};
  const TableIndex child_id = b.table(child);
  // Same parent as the child but no name, which keeps it out of the search through base tables and
  // leaves the field record as its way to `x`.
  TableInfo unnamed;
  unnamed.parents = {base_id};
  const TableIndex unnamed_id = b.table(unnamed);
  EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(child_id), "x"), S) << "the declared type";
  EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(child_id), "y"), N) << "else the resolved value";
  EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(child_id), "z"), std::nullopt);
  // The field record already follows the parent chain, so an unnamed table reaches the
  // base's declared field before any base search.
  EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(unnamed_id), "x"), S) << "through the record";
}

// These read fields through their records, built with the field-record lookup.
TEST(MemberType, FieldsOfTheReceiverTables) {
  ContextBuilder b;
  TableInfo cls;
  cls.name = "Cls";
  cls.fields.insert_or_assign("name", field_of(b.constant(S), S));
  FieldInfo assigned = field_of(b.constant(N));
  // An undeclared field collects the types of all its assignments: the number of its definition
  // and the literal true of this further value give number or true.
  assigned.other_exprs = {b.constant(ValueType::boolean_literal(true))};
  cls.fields.insert_or_assign("count", assigned);
  // One class holds a plain table under `plain`, the other a table with an id. On the union of
  // both classes the plain one absorbs the other.
  cls.fields.insert_or_assign("plain", field_of(b.constant(ValueType::table())));
  const TableIndex cls_id = b.table(cls);
  TableInfo other;
  other.name = "Other";
  const TableIndex t = b.table();
  other.fields.insert_or_assign("plain", field_of(b.constant(ValueType::table(t))));
  const TableIndex other_id = b.table(other);
  const ValueType both = either(ValueType::table(cls_id), ValueType::table(other_id));
  const std::vector<MemberCase> cases{
      {"a declared field", ValueType::table(cls_id), "name", S},
      {"an undeclared field is the union of its values", ValueType::table(cls_id), "count",
       either(N, ValueType::boolean_literal(true))},
      {"present in one union member only", both, "name", S},
      {"a plain table absorbs table ids", both, "plain", ValueType::table()},
  };
  expect_member_types(b.ctx(), cases);
}

TEST(FieldView, CopiesTheFieldAndReadsItsFlags) {
  // An id from the store's range. The store is built empty, so no expression stands behind it; for
  // the flags checked here, its presence in the store's index sets is what counts.
  const ExprId shared_value(GLOBAL_ID_BASE + 7);
  // The built store is copied into an object the test owns, because the index sets have to be
  // filled by hand before the context takes the store.
  auto store = std::make_shared<PreResolvedGlobals>(*testing::TestStoreBuilder().build());
  store->deferred_value_exprs.write().insert(shared_value);
  store->indexed_value_exprs.write().insert(shared_value);
  ContextBuilder b(store);
  const ExprId local_value = b.constant(N);
  FieldInfo weak = field_of(local_value, S);
  // Weak and without an annotation, the field counts as refinable even though it has a type. The
  // second field below is just as weak, but its annotation makes it an explicit declaration and
  // rules refinement out.
  weak.weak = true;
  weak.other_exprs = {b.constant(S)};
  const FieldView plain = field_view(weak, b.ctx());
  EXPECT_EQ(plain.other_exprs, weak.other_exprs);
  EXPECT_EQ(plain.declared, S);
  EXPECT_EQ(plain.value_expr, local_value);
  EXPECT_TRUE(plain.undeclared_refinable);
  EXPECT_FALSE(plain.explicit_declaration);
  EXPECT_FALSE(plain.deferred_value_expr) << "store indexes are read for store values only";

  FieldInfo declared = field_of(shared_value, S);
  declared.weak = true;
  declared.annotation = annotations::AnnotationType::simple("string");
  const FieldView view = field_view(declared, b.ctx());
  EXPECT_TRUE(view.explicit_declaration);
  EXPECT_FALSE(view.undeclared_refinable) << "a declaration is never refined";
  EXPECT_TRUE(view.deferred_value_expr);
  EXPECT_TRUE(view.indexed_value_expr);
  // The id was put into the deferred and the indexed set but not into one for class writers, so
  // each flag has to be read from its own set.
  EXPECT_FALSE(view.class_writer_expr);
}

TEST(DedupTypeList, KeepsTheFirstOfEachEqualType) {
  const ValueType lit_a = ValueType::string_literal("a");
  struct Case {
    const char* what;
    std::vector<ValueType> in;
    std::vector<ValueType> out;
  };
  const std::vector<Case> cases{
      {"empty", {}, {}},
      {"one", {S}, {S}},
      {"repeats dropped, order kept", {N, S, N, lit_a, S}, {N, S, lit_a}},
      {"a literal is no repeat of its base type", {S, lit_a}, {S, lit_a}},
      {"equal unions are repeats", {either(N, S), either(N, S)}, {either(N, S)}},
      {"unions compare members in order", {either(N, S), either(S, N)}, {either(N, S), either(S, N)}},
      {"tables by id", {ValueType::table(TableIndex(1)), ValueType::table(TableIndex(2)), ValueType::table(TableIndex(1))},
       {ValueType::table(TableIndex(1)), ValueType::table(TableIndex(2))}},
  };
  for (const Case& c : cases) {
    // The list is changed in place, so the function works on a copy and the case table stays as
    // written.
    std::vector<ValueType> types = c.in;
    dedup_type_list(types);
    EXPECT_EQ(types, c.out) << c.what;
  }
}

TEST(RetainTypesFailingCheck, DropsOpenTablesKeepingOrder) {
  ContextBuilder b;
  const TableIndex named = b.named_table("Named");
  // Two of the five go: the plain table and the shape without fields, neither of which says
  // anything about its content. A table with an id stays, as does a shape with at least one field.
  std::vector<ValueType> types{ValueType::table(), ValueType::table(named), N, shape_type({}), shape_type({{"a", N}})};
  retain_types_failing_check(b.ctx(), types);
  EXPECT_EQ(types, (std::vector<ValueType>{ValueType::table(named), N, shape_type({{"a", N}})}));
}

TEST(KeyedEntryTypes, ValuesOfBracketedEntries) {
  ContextBuilder b;
  const TableIndex t = b.table();
  const TableIndex empty = b.table();
  // Each entry is a key and a value expression. The second value cannot be resolved and is
  // skipped, so three entries give two types.
  b.ctx().table_entries[t] = {{b.constant(S), b.constant(ValueType::string_literal("a"))},
                              {b.constant(S), b.expr(Expr::Unknown{})},
                              {b.constant(S), b.constant(N)}};
  b.ctx().table_entries[empty] = {};
  EXPECT_EQ(resolve_field_type_in_chain(b.ctx(), t, true),
            (std::vector<ValueType>{ValueType::string_literal("a"), N}));
  // The last argument decides whether literals survive: with true the first value stays the
  // literal "a", with false it widens to string.
  EXPECT_EQ(resolve_field_type_in_chain(b.ctx(), t, false), (std::vector<ValueType>{S, N}));
  // An entry list that exists but is empty gives no answer, just like a table that has no list, so
  // callers do not get an empty vector here.
  EXPECT_EQ(resolve_field_type_in_chain(b.ctx(), empty, true), std::nullopt);
  EXPECT_EQ(resolve_field_type_in_chain(b.ctx(), b.table(), true), std::nullopt);
}

// ---- local tables standing for shared unnamed ones, and declared tables with the
// shapes of their values

// A store whose class `Addon` has a field `config` typed (not declared) with an unnamed
// shared table; that table's fields `level` and `mode` hold unknown (`any`) values.
struct SharedConfig {
  TableIndex addon;
  TableIndex config;
  TableIndex named;
  // The field record as the store holds it. Tests copy it, change the copy and put that into the
  // file's overlay, which leaves the shared store as it was.
  FieldInfo stored;
  // A store value of the shape `{ extra: string }`.
  ExprId shared_shape;
  StoreRef store;
  SharedConfig() {
    testing::TestStoreBuilder s;
    TableInfo cfg;
    cfg.fields.insert_or_assign("level", field_of(s.expr(Expr::Constant{ANY})));
    cfg.fields.insert_or_assign("mode", field_of(s.expr(Expr::Constant{ANY})));
    // The shared table has to exist before the field that refers to it, and the class comes after
    // its field; the store is built last, when all of them are in.
    config = s.table(cfg);
    named = s.class_table("Named");
    shared_shape = s.expr(Expr::Constant{shape_type({{"extra", S}})});
    stored = field_of(s.expr(Expr::Constant{ValueType::table(config)}), ValueType::table(config));
    // Weak and without an annotation: the field has a type but no explicit declaration, and that
    // is what allows a local table to stand for the shared one.
    stored.weak = true;
    TableInfo info;
    info.fields.insert_or_assign("config", stored);
    addon = s.class_table("Addon", info);
    store = s.build();
  }
};

TEST(SharedTableLocalCopies, ALocalTableAnswersThePlaceholderFieldsOfTheSharedOne) {
  SharedConfig s;
  ContextBuilder b(s.store);
  // Stands in for the cross-file placeholder test: an untyped store field is a placeholder.
  b.ctx().ir_state.field_is_unknown = [](const FieldInfo& f, const PreResolvedGlobals&) { return !f.ty; };
  TableInfo local;
  local.fields.insert_or_assign("level", field_of(b.constant(N)));
  const TableIndex mine = b.table(local);
  FieldInfo written = s.stored;
  // The file assigns its own table to the shared field. The field's type still names the shared
  // table, so the local one is reachable only as a further value.
  written.other_exprs = {b.constant(ValueType::table(mine))};
  b.ctx().field_overlay[s.addon].insert_or_assign("config", written);

  const ValueType config = ValueType::table(s.config);
  // The order of these checks matters. Reading `config` from the class records the local table as
  // a side effect, so `level` gives `any` before that read and number after it.
  EXPECT_EQ(member_type_of_type(b.ctx(), config, "level"), ANY) << "no copy yet: the shared placeholder";
  EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(s.addon), "config"), config);
  EXPECT_EQ(b.ctx().resolve_state.shared_table_local_copies.at(s.config), mine);
  EXPECT_EQ(member_type_of_type(b.ctx(), config, "level"), N) << "the local table's field";
  EXPECT_EQ(member_type_of_type(b.ctx(), config, "mode"), ANY) << "a name the local table lacks";
}

TEST(SharedTableLocalCopies, RecordedOnlyForUndeclaredFieldsOfUnnamedSharedTables) {
  enum class Declared { SharedUnnamed, SharedNamed, Local };
  enum class Copy { None, Mine, Second, Preset };
  // The defaults describe the plain situation: an undeclared field of the unnamed shared type with
  // local tables among its further values. Each case changes just what it names.
  struct Case {
    const char* what;
    Declared declared = Declared::SharedUnnamed;
    bool local_definition = false;
    bool annotated = false;
    bool named_value = false;
    bool preset = false;
    Copy expected = Copy::None;
  };
  const Case cases[] = {
      {.what = "the definition is a local unnamed table", .local_definition = true, .expected = Copy::Mine},
      {.what = "else the first local further value that is one", .expected = Copy::Mine},
      {.what = "an explicit declaration", .annotated = true, .expected = Copy::None},
      {.what = "a named local value is passed over for the next", .named_value = true, .expected = Copy::Second},
      {.what = "a named shared type", .declared = Declared::SharedNamed, .expected = Copy::None},
      {.what = "a file-local type", .declared = Declared::Local, .expected = Copy::None},
      {.what = "an earlier entry stays", .preset = true, .expected = Copy::Preset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SharedConfig s;
    ContextBuilder b(s.store);
    TableInfo named;
    named.name = "Local";
    // Giving this table a name disqualifies it, so the search should move on to the second one.
    const TableIndex mine = c.named_value ? b.table(named) : b.table();
    const TableIndex second = b.table();
    const TableIndex preset = b.table();
    const TableIndex own = b.table();
    const TableIndex target = c.declared == Declared::SharedNamed ? s.named
                              : c.declared == Declared::Local    ? own
                                                                 : s.config;
    FieldInfo written = s.stored;
    written.ty = ValueType::table(target);
    if (c.annotated) written.annotation = annotations::AnnotationType::simple("table");
    const ExprId first = b.constant(ValueType::table(mine));
    if (c.local_definition) {
      // The definition is looked at before the further values, so the first table wins although
      // the second one would qualify too.
      written.value_expr = first;
      written.other_exprs = {b.constant(ValueType::table(second))};
    } else {
      // The order is part of the test. The shared value and the number must both be passed over
      // before the first local table is reached, and the second one counts only if the first is
      // named.
      written.other_exprs = {s.stored.value_expr, b.constant(N), first, b.constant(ValueType::table(second))};
    }
    b.ctx().field_overlay[s.addon].insert_or_assign("config", written);
    auto& copies = b.ctx().resolve_state.shared_table_local_copies;
    // An entry that is there before the lookup must survive it, even though the field offers a
    // fitting local table.
    if (c.preset) copies.emplace(s.config, preset);

    // Called for its side effect on the recorded copies; the type it returns is not checked here.
    member_type_of_type(b.ctx(), ValueType::table(s.addon), "config");
    // Copies are keyed by the table that the field's type names, so the search uses this case's
    // target and not always the shared config table.
    const auto found = copies.find(target);
    const std::optional<TableIndex> copy =
        found == copies.end() ? std::nullopt : std::optional<TableIndex>(found->second);
    switch (c.expected) {
      case Copy::None: EXPECT_EQ(copy, std::nullopt); break;
      case Copy::Mine: EXPECT_EQ(copy, mine); break;
      case Copy::Second: EXPECT_EQ(copy, second); break;
      case Copy::Preset: EXPECT_EQ(copy, preset); break;
    }
  }
}

TEST(MergeTypesIntoTableShape, AddsTheFieldsOfTheValuesShapesTheTableLacks) {
  ContextBuilder b;
  TableInfo info;
  info.fields.insert_or_assign("own", field_of(b.constant(N)));
  const TableIndex t = b.table(info);
  const TableIndex other = b.table();
  const ValueType table = ValueType::table(t);
  // Builds the expected result: an intersection with the declared table first and, after it, one
  // shape that holds just the added fields.
  const auto merged = [&](std::vector<TableShapeField> fields) {
    return ValueType::intersection({table, shape_type(std::move(fields))});
  };
  struct Case {
    const char* what;
    ValueType declared;
    std::vector<ValueType> values;
    std::optional<ValueType> result;
  };
  // No result means that nothing was added. With `x` as number in one shape and as string in
  // another, the outcome is one entry of type number or string; `own` is dropped because the table
  // has it, and with no other field left there is no result. From a union with nil, the shape part
  // alone is used.
  const std::vector<Case> cases{
      {"no values", table, {}, std::nullopt},
      {"not a table with an id", ValueType::table(), {shape_type({{"x", N}})}, std::nullopt},
      {"a shape type is no table id", shape_type({}), {shape_type({{"x", N}})}, std::nullopt},
      {"values without shapes", table, {N, ValueType::table(other)}, std::nullopt},
      {"a field the table has stays the table's", table, {shape_type({{"own", S}})}, std::nullopt},
      {"a new field", table, {shape_type({{"x", N}, {"own", S}})}, merged({{"x", N}})},
      {"one entry per name, the union of its types", table, {shape_type({{"x", N}}), shape_type({{"x", S}, {"y", N}})},
       merged({{"x", either(N, S)}, {"y", N}})},
      {"equal types stay one", table, {shape_type({{"x", N}}), shape_type({{"x", N}})}, merged({{"x", N}})},
      {"shape members of a union", table, {or_nil(shape_type({{"x", N}}))}, merged({{"x", N}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(merge_types_into_table_shape(b.ctx(), c.declared, c.values), c.result) << c.what;
  }
}

TEST(MergeTypesIntoTableShape, DeclaredTableFieldsTakeTheShapesOfTheirLocalValues) {
  struct Case {
    const char* what;
    bool shared_value;
    ValueType value;
    bool merged;
  };
  const std::vector<Case> cases{
      {"a local value's shape", false, shape_type({{"extra", S}}), true},
      {"a shared value is left out", true, shape_type({{"extra", S}}), false},
      {"a field the table has", false, shape_type({{"level", S}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own store and context, so neither the overlay nor a recorded copy carries
    // over to the next.
    SharedConfig s;
    ContextBuilder b(s.store);
    FieldInfo written = s.stored;
    // For the shared case the store's expression is used and the case's own value is ignored. Both
    // have the same shape, so the only difference is where the value lives, and the shared one
    // must add nothing.
    written.other_exprs = {c.shared_value ? s.shared_shape : b.constant(c.value)};
    b.ctx().field_overlay[s.addon].insert_or_assign("config", written);
    const ValueType config = ValueType::table(s.config);
    // The shared table has `level` and `mode`, so a shape with `extra` brings something new and
    // yields an intersection. One with `level` adds nothing, even though the table's own `level`
    // is only `any`.
    const ValueType expected = c.merged ? ValueType::intersection({config, shape_type({{"extra", S}})}) : config;
    EXPECT_EQ(member_type_of_type(b.ctx(), ValueType::table(s.addon), "config"), expected);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve

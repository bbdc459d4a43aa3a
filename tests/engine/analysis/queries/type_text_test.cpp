// Type text: every variant, unions, intersections, tables and shapes by depth, secret
// wrappers by flavors and query record, the length cap, the compact and bound texts.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/table_text.hpp"
#include "engine/analysis/queries/type_text.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using core::FlavorSet;
using core::ValueType;
using testing::ContextBuilder;
using testing::field_with_type;
using testing::TestStoreBuilder;

// Fields come first and the name is optional, so the many anonymous tables of the cases need no
// placeholder. A repeated field name keeps the last record.
TableInfo with_fields(std::vector<std::pair<std::string, FieldInfo>> fields, std::optional<std::string> name = {}) {
  TableInfo table;
  table.name = std::move(name);
  for (auto& [n, f] : fields) table.fields.insert_or_assign(n, std::move(f));
  return table;
}

// The flag tells apart tables with equal key and value types. A number key with string values
// reads "string[]" without it and "table<number, string>" with it.
TableInfo list_of(std::optional<ValueType> key, ValueType value, bool map_flag = false) {
  TableInfo table;
  table.key_type = std::move(key);
  table.value_type = std::move(value);
  table.is_map_type = map_flag;
  return table;
}

// Builds a signature held in the type itself, without a function record in the analysis. The tests
// with a FunctionIndex cover the other kind, which has to be looked up in the context.
ValueType sig(std::vector<core::ShapeParam> params, std::vector<ValueType> returns, bool vararg = false) {
  return ValueType::function_sig(core::FunctionShape{std::move(params), std::move(returns), vararg});
}

ValueType shape(std::vector<core::TableShapeField> fields) {
  core::TableShape s;
  s.fields = std::move(fields);
  return ValueType::table_shape(std::move(s));
}

// One analysis with the tables the cases name; ids kept for the cases.
struct Fixture {
  // Declared ahead of `b` because members are initialised in declaration order: the initialiser of
  // `b` writes hidden_class through a reference. Placed after `b`, the index could be reset by its
  // own initialisation once the store had set it.
  TableIndex hidden_class, point, empty_class, plain, five, with_method, list, map, string_keys, union_list,
      extra_only, colors, parent, child;
  ContextBuilder b;

  // Static, as it runs while the fixture is still being constructed and may touch nothing but the
  // reference it is given. Hidden comes from the store since the class flag counts for store
  // tables and not for those of the file.
  static StoreRef store(TableIndex& hidden) {
    TestStoreBuilder store;
    TableInfo cls;
    cls.is_class = true;
    hidden = store.class_table("Hidden", cls);
    store.alias("Dir", U({Lit("n"), Lit("s"), Lit("e"), Lit("w")}));
    return store.build();
  }

  Fixture() : b(store(hidden_class)) {
    point = b.table(with_fields({{"y", field_with_type(Num())}, {"x", field_with_type(Num())}}, "Point"));
    empty_class = b.table(with_fields({}, "Empty"));
    plain = b.table(with_fields({{"b", field_with_type(Str())}, {"a", field_with_type(Num())}}));
    five = b.table(with_fields({{"a", field_with_type(Num())}, {"b", field_with_type(Num())}, {"c", field_with_type(Num())}, {"d", field_with_type(Num())},
                                {"e", field_with_type(Num())}}));
    // `run` gets a function literal as its value, which marks it as a method and not merely a
    // field of function type. Nested, its table is reduced to a count, where the two-field `plain`
    // is written out.
    const ExprId method = b.expr(model::Expr::FunctionLiteral{FunctionIndex(0)});
    with_method = b.table(with_fields({{"a", field_with_type(Num())}, {"b", field_with_type(Num())}, {"run", field_with_type(Fn(), method)}}));
    list = b.table(list_of(Num(), Str()));
    map = b.table(list_of(Num(), Str(), true));
    string_keys = b.table(list_of(Str(), Num()));
    union_list = b.table(list_of(Num(), Join({Str(), Num()})));
    // The table's own record stays empty and its one field is added from outside. Nested it reads
    // "{}", and at depth 0 the field `e` is listed, so the two forms draw on different sources.
    extra_only = b.table();
    b.ctx().field_overlay[extra_only].insert_or_assign("e", field_with_type(Bool()));
    const ExprId one = b.constant(NumLit("1"));
    // An enum constant is shown by its recorded value, looked up by expression. Numbers and
    // strings sit in separate maps, and that of `RED` is written with quotes while that of `ONE`
    // is not.
    b.ctx().number_values[one] = "1";
    const ExprId red = b.constant(Lit("red"));
    b.ctx().string_values[red] = "red";
    TableInfo enumeration = with_fields({{"ONE", field_with_type(Num(), one)}, {"RED", field_with_type(Str(), red)}}, "Colors");
    enumeration.kind = 1;
    colors = b.table(std::move(enumeration));
    // Each field its own value: a field of the child is not the parent's.
    parent = b.table(with_fields(
        {{"shared", field_with_type(Str(), b.constant(Str()))}, {"base", field_with_type(Bool(), b.constant(Bool()))}}, "Parent"));
    // The child's `shared` has its own constant, so it counts as redefined and is listed as a
    // number among the child's fields. The parent's string version must not appear a second time.
    TableInfo derived =
        with_fields({{"shared", field_with_type(Num(), b.constant(Num()))}, {"own", field_with_type(Num(), b.constant(Num()))}}, "Child");
    derived.parents = {parent};
    child = b.table(std::move(derived));
  }
  const AnalysisData& data() { return b.ctx(); }
};

struct TypeTextCase {
  const char* what;
  ValueType type;
  // The starting depth handed to the writer, not the depth of the type. Tests of functions that
  // take no depth leave it at 0 and ignore it.
  std::uint64_t depth;
  std::string text;
};

TEST(TypeToText, Cases) {
  Fixture f;
  const ValueType five_shape = shape({{"a", Num()}, {"b", Num()}, {"c", Num()}, {"d", Num()}, {"e", Num()}});
  // Each round wraps the previous type as the return of a new signature. Written from depth 0, the
  // nine signatures take depths 0 to 8 and the number lands on depth 9, where "?" stands for it;
  // hence nine "fun(): " and then "?".
  const ValueType nested_sigs = [] {
    ValueType t = Num();
    for (int i = 0; i < 9; ++i) t = sig({}, {t});
    return t;
  }();
  // Has a key and a value type but no fields, and so reads as a table with those types, while a
  // shape with neither reads plain "table".
  core::TableShape dict;
  dict.key_type = Num();
  dict.value_type = Str();
  // In a union the first three different literals are written and the rest counted at the end,
  // after the other members: five literals give "(2 more)". Repeats don't count: a, a, b, c, d are
  // four literals, so the text ends in "(1 more)". Depth matters as well: the same table can be a
  // block at 0, one line or a count when nested, and just "table" at 5.
  const std::vector<TypeTextCase> cases = {
      // Scalars and names.
      {"any", Any(), 0, "any"},
      {"nil", Nil(), 0, "nil"},
      {"boolean", Bool(), 0, "boolean"},
      {"true", True(), 0, "true"},
      {"false", False(), 0, "false"},
      {"number", Num(), 0, "number"},
      {"string", Str(), 0, "string"},
      {"literal, quote not escaped", Lit("a\"b"), 0, "\"a\"b\""},
      {"function without id", Fn(), 0, "function"},
      {"table without id", Tbl(), 0, "table"},
      {"type variable", TV("T"), 0, "T"},
      {"userdata", ValueType::userdata(), 0, "userdata"},
      {"thread", ValueType::thread(), 0, "thread"},
      {"opaque alias, name only", Alias("Handle", Num()), 0, "Handle"},
      {"number literal as written", NumLit("0x10"), 0, "0x10"},
      {"keyof", KeyOf("Point"), 0, "keyof Point"},
      {"case-insensitive dropped", CI(Lit("x")), 0, "\"x\""},
      // Depth.
      {"depth 9", Num(), 9, "?"},
      {"nine levels below", nested_sigs, 0, "fun(): fun(): fun(): fun(): fun(): fun(): fun(): fun(): fun(): ?"},
      // Unions.
      {"empty union", ValueType::empty_union(), 0, "never"},
      {"two nils", U({Nil(), Nil()}), 0, "nil"},
      {"optional", U({Str(), Nil()}), 0, "string?"},
      {"nil first", U({Nil(), Num()}), 0, "number?"},
      {"optional signature", U({sig({}, {}), Nil()}), 0, "(fun())?"},
      {"case-insensitive member", U({CI(Str()), Nil()}), 0, "string?"},
      {"three literals", U({Lit("a"), Lit("b"), Lit("c"), Num()}), 0, "\"a\" | \"b\" | \"c\" | number"},
      {"five literals", U({Lit("a"), Lit("b"), Lit("c"), Lit("d"), Lit("e"), Num()}), 0,
       "\"a\" | \"b\" | \"c\" | number | (2 more)"},
      {"repeated literal not counted", U({Lit("a"), Lit("a"), Lit("b"), Lit("c"), Lit("d")}), 0,
       "\"a\" | \"b\" | \"c\" | (1 more)"},
      {"equal texts once", U({Str(), CI(Str()), Num()}), 0, "string | number"},
      // Intersections.
      {"hidden member left out", I({Tbl(f.point.value()), Tbl(f.hidden_class.value())}), 1, "Point"},
      {"only hidden members kept", I({Tbl(f.hidden_class.value())}), 1, "Hidden"},
      {"intersection", I({Str(), Num()}), 0, "string & number"},
      // Shapes.
      {"shape of 5 at depth 0", five_shape, 0, "{ a: number, b: number, c: number, d: number, e: number }"},
      {"nested shape of 5", five_shape, 1, "{... 5 fields}"},
      {"nested shape of 3 with a function", shape({{"a", Num()}, {"b", Num()}, {"f", Fn()}}), 1, "{... 3 fields}"},
      {"nested shape of 2", shape({{"a", Num()}, {"f", Fn()}}), 1, "{ a: number, f: function }"},
      {"shape at depth 5", shape({{"a", Num()}}), 5, "table"},
      {"empty shape", shape({}), 0, "table"},
      {"shape of a value type", ValueType::table_shape(dict), 0, "table<number, string>"},
      // Signatures.
      {"signature", sig({{"a", Num(), false}, {"b", Str(), true}}, {Bool()}), 0, "fun(a: number, b?: string): boolean"},
      {"vararg signature", sig({{"a", Num(), false}}, {}, true), 0, "fun(a: number, ...)"},
      {"function return not last", sig({}, {sig({}, {Num()}), Str()}), 0, "fun(): (fun(): number), string"},
      {"self at depth 0 expands", sig({{"self", Tbl(f.plain.value()), false}}, {}), 0, "fun(self: {a: number, b: string})"},
      {"self below names", sig({{"self", Tbl(f.plain.value()), false}}, {}), 1, "fun(self: table)"},
      // Tables.
      {"class at depth 0, fields without a place by name", Tbl(f.point.value()), 0, "Point {\n  x: number,\n  y: number\n}"},
      {"class nested", Tbl(f.point.value()), 3, "Point"},
      {"class without fields or parents", Tbl(f.empty_class.value()), 0, "Empty"},
      {"enum shows constants", Tbl(f.colors.value()), 0, "Colors {\n  ONE = 1,\n  RED = \"red\"\n}"},
      {"child hides the parent's field", Tbl(f.child.value()), 0,
       "Child {\n  own: number,\n  shared: number,\n  base: boolean\n}"},
      {"plain at depth 0", Tbl(f.plain.value()), 0, "{\n  a: number,\n  b: string\n}"},
      {"plain nested", Tbl(f.plain.value()), 1, "{a: number, b: string}"},
      {"plain at depth 5", Tbl(f.plain.value()), 5, "table"},
      {"five fields nested", Tbl(f.five.value()), 1, "{... 5 fields}"},
      {"three with a method nested", Tbl(f.with_method.value()), 2, "{... 3 fields}"},
      {"list", Tbl(f.list.value()), 0, "string[]"},
      {"number key shown", Tbl(f.map.value()), 0, "table<number, string>"},
      {"string key", Tbl(f.string_keys.value()), 0, "table<string, number>"},
      {"union elements", Tbl(f.union_list.value()), 0, "(string | number)[]"},
      {"list at depth 5", Tbl(f.list.value()), 5, "table"},
      {"extra fields only, nested", Tbl(f.extra_only.value()), 1, "{}"},
      {"extra fields only, depth 0", Tbl(f.extra_only.value()), 0, "{\n  e: boolean\n}"},
  };
  for (const TypeTextCase& c : cases) EXPECT_EQ(type_to_text(f.data(), c.type, c.depth), c.text) << c.what;
}

TEST(TypeToText, SecretWrappersByFlavorsAndQueryRecord) {
  struct FlavorCase {
    const char* what;
    ValueType type;
    // The flavors of the file decide when there are any, and the configured ones apply when the
    // file names none. With retail in the file and classics configured, the wrapper stays.
    FlavorSet file;
    FlavorSet configured;
    // Stands for a query that has excluded secrets. It drops the wrapper even where the flavors
    // alone would keep it, inside unions too.
    bool ruled_out;
    std::string text;
  };
  const FlavorSet classics = FlavorSet::classic() | FlavorSet::classic_era();
  const std::vector<FlavorCase> cases = {
      {"retail by default", Sec(Num()), {}, {}, false, "secret<number>"},
      {"classic file", Sec(Num()), classics, {}, false, "number"},
      {"classic file, optional secret", U({Sec(Str()), Nil()}), classics, {}, false, "string?"},
      {"forever file", Sec(Num()), FlavorSet::forever(), {}, false, "secret<number>"},
      {"configured classics", Sec(Num()), {}, classics, false, "number"},
      {"configured classic alone", Sec(Num()), {}, FlavorSet::classic(), false, "number"},
      // Retail alone (1) is below the threshold and falls back to retail anyway.
      {"configured retail", Sec(Num()), {}, FlavorSet::retail(), false, "secret<number>"},
      {"file flavors win", Sec(Num()), FlavorSet::retail(), classics, false, "secret<number>"},
      {"ruled out by the query", Sec(Num()), {}, {}, true, "number"},
      {"ruled out, union", U({Sec(Str()), Num()}), {}, {}, true, "string | number"},
      {"retail union keeps wrappers", U({Sec(Str()), Nil()}), {}, {}, false, "secret<string>?"},
  };
  for (const FlavorCase& c : cases) {
    // A new context per case, so neither flavors nor texts from one case can reach the next.
    ContextBuilder b;
    b.ctx().file_flavors = c.file;
    b.ctx().configured_flavors = c.configured;
    QueryContext record;
    record.secrets_ruled_out = c.ruled_out;
    // swap puts the record in force and returns the earlier one, which the guard holds until the
    // end of the iteration. It has to be a named variable declared before the text is written,
    // since a temporary would be gone before the call below.
    QueryContextGuard guard(QueryContext::swap(record));
    EXPECT_EQ(type_to_text(b.ctx(), c.type, 0), c.text) << c.what;
  }
}

// Both threads use one context and one type, and differ just in the record in force. A text kept
// per type without regard to the record, or a record shared between threads, would let one
// thread's result turn up in the other.
TEST(TypeToText, TwoThreadsUnderDifferentRecordsWriteOneSecretType) {
  ContextBuilder b;
  const ValueType secret = Sec(Num());
  std::string shown, hidden;
  std::thread wrapped([&] {
    for (int i = 0; i < 200; ++i) shown = type_to_text(b.ctx(), secret, 0);
  });
  std::thread plain([&] {
    // The record is installed inside the thread that depends on it, as it applies per thread. The
    // other thread installs none and must keep the wrapper throughout.
    QueryContext record;
    record.secrets_ruled_out = true;
    QueryContextGuard guard(QueryContext::swap(record));
    for (int i = 0; i < 200; ++i) hidden = type_to_text(b.ctx(), secret, 0);
  });
  // The strings are written by the threads without a lock, so they may be read only after both
  // joins.
  wrapped.join();
  plain.join();
  EXPECT_EQ(shown, "secret<number>");
  EXPECT_EQ(hidden, "number");
}

TEST(TypeToText, FanOutStopsPastTheCap) {
  ContextBuilder b;
  // Nine levels of signatures whose eight parameters take the previous signature.
  ValueType t = Num();
  // Without a cap the text would grow eightfold per level, to 8^9 = 134,217,728 innermost
  // parameters. The type itself is cheap to build, so the cost lies in the writing alone.
  for (int level = 0; level < 9; ++level) {
    std::vector<core::ShapeParam> params;
    for (int k = 0; k < 8; ++k) params.push_back({"p", t, false});
    t = sig(std::move(params), {});
  }
  const std::string text = type_to_text(b.ctx(), t, 0);
  // The two bounds fix what the cap means: writing stops expanding once it is passed, so the text
  // ends somewhat beyond it but below twice its size. The parts given up on show as "?".
  EXPECT_GT(text.size(), TYPE_TEXT_CAP);
  EXPECT_LT(text.size(), 2 * TYPE_TEXT_CAP);
  EXPECT_NE(text.find("?"), std::string::npos);
  // The cap counts per outermost text: the next text on the thread is whole again.
  EXPECT_EQ(type_to_text(b.ctx(), sig({{"a", Num(), false}}, {}), 0), "fun(a: number)");
  // Below the cap a text is written in full.
  ValueType small = Num();
  // Three levels with two parameters each come to 2^3 = 8 innermost numbers at depth 3, far from
  // both the cap and the depth limit, so no "?" may appear.
  for (int level = 0; level < 3; ++level) small = sig({{"a", small, false}, {"b", small, false}}, {});
  EXPECT_EQ(type_to_text(b.ctx(), small, 0).find('?'), std::string::npos);
}

TEST(TableText, KeyAndArrayForms) {
  ContextBuilder b;
  struct TableCase {
    std::optional<ValueType> key;
    ValueType value;
    // Matters for a plain number key, which is left out unless this is set. A string key or the
    // literal key 1 is written either way, and without a key the array form is used even when this
    // is true.
    bool key_shown;
    std::string text;
  };
  const std::vector<TableCase> cases = {
      {Num(), Str(), false, "string[]"},
      {Num(), Str(), true, "table<number, string>"},
      {Num(), Join({Str(), Num()}), false, "(string | number)[]"},
      {Str(), Num(), false, "table<string, number>"},
      {std::nullopt, Str(), true, "string[]"},
      {std::nullopt, CI(Join({Str(), Num()})), false, "(string | number)[]"},
      {std::nullopt, I({Str(), Num()}), false, "(string & number)[]"},
      {std::nullopt, sig({}, {}), false, "(fun())[]"},
      {std::nullopt, Fn(), false, "function[]"},
      {NumLit("1"), Str(), false, "table<1, string>"},
  };
  for (const TableCase& c : cases) EXPECT_EQ(table_text(b.ctx(), c.key, c.value, c.key_shown, 0), c.text) << c.text;
  // The value is written one level down.
  EXPECT_EQ(table_text(b.ctx(), std::nullopt, Str(), false, 8), "?[]");
}

TEST(CompactTypeText, Cases) {
  Fixture f;
  // Turn and Bearing name the same four literals, and Turn is inserted first. The expected
  // "Bearing" shows that the choice goes by name and not by insertion, which keeps the text
  // stable.
  f.b.ctx().aliases.insert("Turn", U({Lit("l"), Lit("r"), Lit("u"), Lit("d")}));
  f.b.ctx().aliases.insert("Bearing", U({Lit("l"), Lit("r"), Lit("u"), Lit("d")}));
  // A union without an alias is reduced to the kinds of its members: true and 1 become boolean and
  // number, and nil turns into the trailing "?". With a field table among several members, nil is
  // spelled out instead: "table | Point | nil".
  const std::vector<TypeTextCase> cases = {
      {"anonymous field table", Tbl(f.plain.value()), 0, "table"},
      {"class table", Tbl(f.point.value()), 0, "Point"},
      {"store alias", U({Lit("n"), Lit("s"), Lit("e"), Lit("w")}), 0, "Dir"},
      {"file alias, first by name", U({Lit("l"), Lit("r"), Lit("u"), Lit("d")}), 0, "Bearing"},
      {"three literals take no alias", U({Lit("n"), Lit("s"), Lit("e")}), 0, "string"},
      {"primitive union", U({True(), Nil(), NumLit("1")}), 0, "(number | boolean)?"},
      {"optional field table", U({Tbl(f.plain.value()), Nil()}), 0, "table?"},
      {"field table among others", U({Tbl(f.plain.value()), Tbl(f.point.value()), Nil()}), 0, "table | Point | nil"},
      {"case-insensitive", CI(Str()), 0, "string"},
      {"other types nested", Tbl(f.list.value()), 0, "string[]"},
      {"empty union", ValueType::empty_union(), 0, "never"},
  };
  for (const TypeTextCase& c : cases) EXPECT_EQ(compact_type_text(f.data(), c.type), c.text) << c.what;
}

TEST(TypeTextWithBindings, Cases) {
  Fixture f;
  // `T` and `F` are bound, while `U` and `Z` in the cases are not and keep their names. `F` stands
  // for a signature, to show how a bound text is combined with "?".
  const GenericBindings bindings{{"T", Str()}, {"F", sig({}, {})}};
  // A variable anywhere in a union turns off the shortening: repeated nils stay and four literals
  // are written in full. Without one the union reads as type_to_text writes it, so four literals
  // end in "(1 more)". Parameters of a signature held in the type are not replaced: "fun(x: T)"
  // keeps its `T` although `T` is bound.
  const std::vector<TypeTextCase> cases = {
      {"bound", TV("T"), 0, "string"},
      {"unbound", TV("U"), 0, "U"},
      {"bound to a signature, optional", U({TV("F"), Nil()}), 0, "fun()?"},
      {"two nils with a variable elsewhere", U({Nil(), Nil(), TV("T")}), 0, "nil | nil | string"},
      {"a variable present: no shortening", U({Lit("a"), Lit("b"), Lit("c"), Lit("d"), TV("Z")}), 0,
       "\"a\" | \"b\" | \"c\" | \"d\" | Z"},
      {"no variable at all", U({Lit("a"), Lit("b"), Lit("c"), Lit("d")}), 0, "\"a\" | \"b\" | \"c\" | (1 more)"},
      {"intersection", I({TV("T"), Num()}), 0, "string & number"},
      {"secret in retail", Sec(TV("T")), 0, "secret<string>"},
      {"depth 9", TV("T"), 9, "?"},
      {"signature parameter", sig({{"x", TV("T"), false}}, {}), 0, "fun(x: T)"},
  };
  for (const TypeTextCase& c : cases) EXPECT_EQ(type_text_with_bindings(f.data(), c.type, c.depth, bindings), c.text) << c.what;
  // A function whose return names the variable is written with the binding; one that
  // names none is written as type_to_text writes it.
  Function generic;
  generic.return_annotations = {TV("T")};
  // This function type refers to a record by index, so the variable is found through the
  // function's return annotations. Its optional form gets parentheses, unlike the bound `F` above,
  // which reads "fun()?".
  const ValueType returns_t = ValueType::function(f.b.function(generic));
  EXPECT_EQ(type_text_with_bindings(f.data(), returns_t, 1, bindings), "fun(): string");
  EXPECT_EQ(type_text_with_bindings(f.data(), U({returns_t, Nil()}), 0, bindings), "(fun(): string)?");
  // Has to come after the cases above: they share this fixture, and "secret<string>" among them
  // relies on a file without flavors.
  f.b.ctx().file_flavors = FlavorSet::classic();
  EXPECT_EQ(type_text_with_bindings(f.data(), Sec(TV("T")), 0, bindings), "string");
  // Without bindings the variable is written under its own name, not as "?" or an empty text.
  EXPECT_EQ(type_text_with_bindings(f.data(), TV("T"), 0, GenericBindings{}), "T");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

namespace orvane::engine::analysis::queries {
namespace {

TEST(ArrayTypeText, OnlyForASecondElementTypeThatDiffers) {
  ContextBuilder b;
  // Each call adds a new table to the shared builder, so the cases can't affect one another.
  // `extra` is the second element type, the one the text is about; `value` is the first and may be
  // absent.
  auto with_extra = [&](std::optional<ValueType> value, ValueType extra) {
    TableInfo t;
    t.value_type = std::move(value);
    t.extra_type = std::move(extra);
    return ValueType::table(b.table(std::move(t)));
  };
  struct ArrayCase {
    const char* what;
    ValueType type;
    std::optional<std::string> text;
  };
  // The text shows the second element type alone: string with number on top gives "number[]". If
  // both are equal there is nothing to add, and the answer is nullopt, as it is for a table
  // without a second type and for a type that is no table.
  const std::vector<ArrayCase> cases = {
      {"differs", with_extra(Str(), Num()), "number[]"},
      {"no element type", with_extra(std::nullopt, Str()), "string[]"},
      {"same as the element type", with_extra(Str(), Str()), std::nullopt},
      {"union in parentheses", with_extra(std::nullopt, CI(Join({Str(), Num()}))), "(string | number)[]"},
      {"no second element type", ValueType::table(b.table()), std::nullopt},
      {"not a table", Str(), std::nullopt},
  };
  for (const ArrayCase& c : cases) EXPECT_EQ(array_type_text(b.ctx(), c.type), c.text) << c.what;
}

TEST(GenericInstanceText, ClassNameWithArguments) {
  ContextBuilder b;
  TableInfo list;
  list.name = "List";
  const ValueType cls = ValueType::table(b.table(list));
  const std::vector<ValueType> args = {Str(), Num()};
  struct InstanceCase {
    const char* what;
    // Text already written for the type, which the function extends or hands back unchanged. It
    // must match the class name, with or without "?"; "Other" comes back as it is even though the
    // type is List.
    std::string text;
    ValueType type;
    std::vector<ValueType> args;
    std::string result;
  };
  // Arguments go between the name and the "?", so "List?" becomes "List<string, number>?", and nil
  // may stand first in the union. One unbound variable among the arguments is enough to leave them
  // all out.
  const std::vector<InstanceCase> cases = {
      {"instance", "List", cls, args, "List<string, number>"},
      {"optional, nil first", "List?", U({Nil(), cls}), args, "List<string, number>?"},
      {"no arguments", "List", cls, {}, "List"},
      {"an unbound variable", "List", cls, {TV("T")}, "List"},
      {"text of another name", "Other", cls, args, "Other"},
      {"not a class", "table", Tbl(), args, "table"},
  };
  for (const InstanceCase& c : cases)
    EXPECT_EQ(generic_instance_text(b.ctx(), c.text, c.type, c.args), c.result) << c.what;
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

namespace orvane::engine::analysis::queries {
namespace {

TEST(IsHiddenIntersectionMember, ClassFlagOfStoreTablesAndTheNameIdSet) {
  TestStoreBuilder store;
  TableInfo flagged;
  flagged.is_class = true;
  const TableIndex store_class = store.class_table("Flagged", flagged);
  const TableIndex store_plain = store.class_table("Plain");
  // The set of name ids holds the file table made second below.
  store.fields().symbol_name_ids[SymbolIndex(7)] = TableIndex(1);
  ContextBuilder b(store.build());
  TableInfo local_flag;
  local_flag.is_class = true;
  // Serves twice: it is the case of a flag that is ignored on a file table, and it takes index 0
  // so that the next table gets 1. Removing it or adding another before `in_set` breaks the
  // set-up.
  const TableIndex own_flagged = b.table(local_flag);
  const TableIndex in_set = b.table();
  // Stops the test if the numbering has shifted; otherwise the cases would fail in a way that
  // points to the query and not to the set-up.
  ASSERT_EQ(in_set, TableIndex(1));
  struct HiddenCase {
    const char* what;
    TableIndex table;
    bool hidden;
  };
  const std::vector<HiddenCase> cases = {
      {"store class flag", store_class, true},
      {"store table without the flag", store_plain, false},
      {"file table: the flag is not consulted", own_flagged, false},
      {"file table in the name-id set", in_set, true},
  };
  for (const HiddenCase& c : cases) EXPECT_EQ(is_hidden_intersection_member(b.ctx(), c.table), c.hidden) << c.what;
  // Carries the answer through to the text: the hidden table drops out of the intersection, and
  // the single member left is written without "&".
  EXPECT_EQ(type_to_text(b.ctx(), I({Tbl(in_set.value()), Str()}), 0), "string");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

// Annotation types converted against a store under construction.
#include "engine/pre_globals/annotation_types.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pre_globals/fun_type_functions.hpp"
#include "store_pair.hpp"
#include "records.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using testing::run_on_both;
using testing::type;
using testing::TestStoreBuilder;
using model::PreResolvedGlobals;

// Checks which value type an annotation turns into and which tables or functions that creates in
// the store. sample_store supplies the names the annotations refer to, and convert resolves one
// annotation through a StoreBuildView and returns the type with the number of entries added.
// table_of and function_of then open the created entry for inspection. The counts matter because
// plain forms must add nothing and alias expansion must stay bounded.
const std::vector<GenericDecl> kGenericF{{"F", std::nullopt}};

// A store with a class Item, a generic class Bag<T> shaped {[string]: T}, an alias P<T> = T[].
TestStoreBuilder sample_store() {
  TestStoreBuilder b;
  b.class_table("Item");
  model::TableInfo bag;
  bag.generic_params = {"T"};
  // T is left as a name here and replaced per instance: Bag<number> gets string keys and number
  // values.
  bag.generic_kv_annotations = model::KeyValueAnnotations{type("string"), type("T")};
  b.class_table("Bag", std::move(bag));
  b.fields().parameterized_aliases.insert_or_assign("P", model::ParameterizedAlias{{"T"}, type("T[]")});
  return b;
}

// An empty type means that the annotation could not be resolved. The counts are growth during one
// conversion, so many conversions can share a store.
struct Converted {
  std::optional<ValueType> type;
  std::uint64_t tables_added = 0;
  std::uint64_t functions_added = 0;
};

Converted convert(PreResolvedGlobals& store, const annotations::AnnotationType& annotation,
                  std::span<const GenericDecl> generics = {}) {
  // The lengths must be read before the conversion, as the counts are the difference to the
  // lengths after it.
  const std::uint64_t tables = store.tables.len();
  const std::uint64_t functions = store.functions.len();
  StoreBuildView view = StoreBuildView::of(store);
  Converted out{resolve_annotation_type(annotation, generics, view)};
  // Every generic frame opened on the way has to be closed again, also when the annotation does
  // not resolve. Since it sits here, the check covers each conversion made through this helper.
  EXPECT_TRUE(view.generic_stack.frames.empty()) << annotation.to_text();
  out.tables_added = store.tables.len() - tables;
  out.functions_added = store.functions.len() - functions;
  return out;
}
Converted convert(PreResolvedGlobals& store, std::string_view text, std::span<const GenericDecl> generics = {}) {
  return convert(store, type(text), generics);
}

// Needs a type that carries a table index; a plain table type without one has no entry to look up.
const model::TableInfo& table_of(const PreResolvedGlobals& store, const std::optional<ValueType>& t) {
  EXPECT_TRUE(t && t->kind() == core::TypeKind::Table && t->table_index());
  return store.tables.get(t->table_index()->position());
}

TEST(AnnotationTypes, PlainAndUnionFormsCreateNothing) {
  struct Case {
    std::string_view text;
    std::optional<ValueType> expected;
  };
  const TestStoreBuilder builder = sample_store();
  PreResolvedGlobals store = builder.build_value();
  const TableIndex item = store.classes.at("Item");
  // Unknown names count differently by place. "nil | Missing" gives any and not nil, while
  // "Missing | Other" gives no type at all. "returns<F>" drops out beside string but stands as any
  // beside nil. A wrong number of arguments leaves secret and P without a type, whereas Bag falls
  // back to its class table.
  const std::vector<Case> cases = {
      {"Item", ValueType::table(item)},
      {"Missing[]", ValueType::table()},
      {"nil | Missing", ValueType::any()},
      {"nil | nil", ValueType::nil()},
      {"Missing | Other", std::nullopt},
      {"returns<F> | string", ValueType::string()},
      {"returns<F> | nil", ValueType::union_of({ValueType::any(), ValueType::nil()})},
      {"secret<number>", ValueType::secret(ValueType::number())},
      {"secret<Missing>", std::nullopt},
      {"secret<number, string>", std::nullopt},
      {"P<number, string>", std::nullopt},
      {"table<Missing, Other>", ValueType::table()},
      {"Bag<number, string>", ValueType::table(store.classes.at("Bag"))},
      {"Item!", ValueType::table(item)},
  };
  for (const Case& c : cases) {
    // F is in scope for all cases because the "returns<F>" forms refer to it; the others do not
    // mention it.
    Converted got = convert(store, c.text, kGenericF);
    EXPECT_EQ(got.type, c.expected) << c.text;
    EXPECT_EQ(got.tables_added, 0u) << c.text;
  }
}

// A single name: a generic in scope stands for itself first, even one spelled as a built-in
// name; then built-in names, literals, classes; without generics a generic's name is unknown.
TEST(AnnotationTypes, SingleNamesFollowTheGenericsInScope) {
  struct Case {
    std::string_view text;
    std::vector<GenericDecl> generics;
    std::optional<ValueType> expected;
  };
  const TestStoreBuilder builder = sample_store();
  PreResolvedGlobals store = builder.build_value();
  const TableIndex item = store.classes.at("Item");
  // "integer" has no type of its own and becomes number. The quotes belong to the text 'on' but
  // not to the resulting literal.
  const std::vector<Case> cases = {
      {"number", {}, ValueType::number()},
      {"integer", {}, ValueType::number()},
      {"string", kGenericF, ValueType::string()},
      {"string", {{"string", std::nullopt}}, ValueType::type_variable("string")},
      {"F", kGenericF, ValueType::type_variable("F")},
      {"F", {}, std::nullopt},
      {"Item", {}, ValueType::table(item)},
      {"Item", kGenericF, ValueType::table(item)},
      {"true", {}, ValueType::boolean_literal(true)},
      {"'on'", {}, ValueType::string_literal("on")},
      {"Missing", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    Converted got = convert(store, c.text, c.generics);
    EXPECT_EQ(got.type, c.expected) << c.text << " with " << c.generics.size() << " generics";
    EXPECT_EQ(got.tables_added, 0u) << c.text;
  }
}

TEST(AnnotationTypes, ArraysMapsAndLiteralsBecomeTables) {
  const TestStoreBuilder builder = sample_store();
  run_on_both(builder, [](PreResolvedGlobals& store) {
    Converted array = convert(store, "string[]");
    EXPECT_EQ(array.tables_added, 1u);
    // An array is a table with number keys, so the element type alone ends up in value_type.
    EXPECT_EQ(table_of(store, array.type).key_type, ValueType::number());
    EXPECT_EQ(table_of(store, array.type).value_type, ValueType::string());

    Converted map = convert(store, "table<string, Missing>");
    const model::TableInfo& m = table_of(store, map.type);
    EXPECT_EQ(m.key_type, ValueType::string());
    // One known side is enough to create a table, and the unknown value type stays empty. When
    // both sides are unknown, as in "table<Missing, Other>" above, no table is made.
    EXPECT_FALSE(m.value_type);
    EXPECT_TRUE(m.is_map_type);

    const std::uint64_t exprs = store.exprs.len();
    annotations::ty::TableLiteral written;
    // Two bracketed entries compete for the one pair of key and value types. The first sets it,
    // and the second is kept as an ordinary field under its written name "[number]".
    written.entries = {{"[string]", type("number")}, {"count", type("integer")}, {"[number]", type("string")}};
    Converted literal = convert(store, annotations::AnnotationType(written));
    EXPECT_EQ(literal.tables_added, 1u);
    const model::TableInfo& l = table_of(store, literal.type);
    EXPECT_EQ(l.key_type, ValueType::string());
    EXPECT_EQ(l.value_type, ValueType::number());
    ASSERT_TRUE(l.fields.contains("count"));
    ASSERT_TRUE(l.fields.contains("[number]"));
    const model::FieldInfo& count = *l.fields.find("count");
    // The field keeps two views of its type: ty is the resolved number, while the annotation still
    // says integer as written.
    EXPECT_EQ(count.ty, ValueType::number());
    EXPECT_EQ(count.annotation, type("integer"));
    // Two new expressions, one constant each for count and "[number]"; the "[string]" entry sets
    // only the table's key and value types.
    EXPECT_EQ(store.exprs.len(), exprs + 2);
    EXPECT_EQ(store.exprs.get(count.value_expr.position()), model::Expr(model::Expr::Constant{ValueType::number()}));
  });
}

TEST(AnnotationTypes, GenericClassInstanceTakesTheShapeWithTheArguments) {
  const TestStoreBuilder builder = sample_store();
  run_on_both(builder, [](PreResolvedGlobals& store) {
    const TableIndex bag = store.classes.at("Bag");
    Converted got = convert(store, "Bag<number>");
    EXPECT_EQ(got.tables_added, 1u);
    const model::TableInfo& instance = table_of(store, got.type);
    EXPECT_EQ(instance.name, "Bag");
    // The instance is a table of its own that points to the class both as base and as first
    // parent.
    EXPECT_EQ(instance.base, bag);
    ASSERT_FALSE(instance.parents.empty());
    EXPECT_EQ(instance.parents.front(), bag);
    EXPECT_EQ(instance.key_type, ValueType::string());
    EXPECT_EQ(instance.value_type, ValueType::number());
    // Set although the keys are strings, so this flag does not imply number keys.
    EXPECT_TRUE(instance.is_array_type);

    StoreBuildView view = StoreBuildView::of(store);
    // Reads only the key and value types, with Item standing in for T.
    auto kv = key_value_types_of_text("Bag<Item>", {}, view);
    ASSERT_TRUE(kv);
    EXPECT_EQ(kv->second, ValueType::table(store.classes.at("Item")));
    // A pair comes back only when both types are known: Item has no key and value shape, and
    // "table<string, Missing>" lacks its value type.
    EXPECT_FALSE(key_value_types_of_text("Item", {}, view));
    EXPECT_FALSE(key_value_types_of_text("table<string, Missing>", {}, view));
    EXPECT_EQ(key_value_types_of_text("table<string, number>", {}, view),
              std::make_pair(ValueType::string(), ValueType::number()));
  });
}

TEST(AnnotationTypes, ParameterizedAliasesExpandUnderTheStackBound) {
  TestStoreBuilder builder = sample_store();
  // The class shares its name with the alias added below, which gives the refused expansion
  // something to fall back on.
  builder.class_table("Deep");
  // Each expansion opens a frame with a longer argument; the ninth is refused and Deep
  // then resolves by name to its class.
  builder.fields().parameterized_aliases.insert_or_assign("Deep", model::ParameterizedAlias{{"T"}, type("Deep<T[]>")});
  PreResolvedGlobals store = builder.build_value();
  Converted expanded = convert(store, "P<number>");
  // P<number> expands to number[], so the created table holds number values.
  EXPECT_EQ(table_of(store, expanded.type).value_type, ValueType::number());
  Converted deep = convert(store, "Deep<number>");
  EXPECT_EQ(deep.type, ValueType::table(store.classes.at("Deep")));
  // The arguments grow from number to number[], number[][] and so on, but they are only carried
  // along and no table is made for them.
  EXPECT_EQ(deep.tables_added, 0u);
}

TEST(AnnotationTypes, SelfReferentialAliasesFanOutOnlyUpToTheExpansionBound) {
  // Four growing self-references per expansion, about 4^8 expansions unbounded; each expansion
  // makes exactly one table, for its table literal.
  TestStoreBuilder builder;
  // Four references with four different arguments make the expansions branch as well as nest, so a
  // limit on depth alone would still allow tens of thousands (4^8 is 65536).
  builder.fields().parameterized_aliases.insert_or_assign(
      "Fan", model::ParameterizedAlias{{"T"}, type("Fan<T[]> | Fan<T[][]> | Fan<List<T>> | Fan<Map<T>> | {x: number}")});
  PreResolvedGlobals store = builder.build_value();
  Converted fan = convert(store, "Fan<number>");
  // Reaching the bound is not a failure: a type still comes out.
  EXPECT_TRUE(fan.type);
  EXPECT_GT(fan.tables_added, 0u);
  // With one table per expansion, this count can be compared directly with the limit on
  // expansions.
  EXPECT_LE(fan.tables_added, annotations::MAX_ACCEPTED_EXPANSIONS);
}

TEST(AnnotationTypes, NamesOnlyConversionCreatesNothing) {
  const TestStoreBuilder builder = sample_store();
  PreResolvedGlobals store = builder.build_value();
  const std::uint64_t tables = store.tables.len();
  // Passes only the name maps and no build view, so this form has no store to add to.
  auto by_names = [&](std::string_view text) {
    return resolve_type_by_names_fresh(type(text), store.classes, store.aliases, store.parameterized_aliases);
  };
  // Without a new table there is nowhere to keep the element type, so an array is just a table.
  EXPECT_EQ(by_names("string[]"), ValueType::table());
  // The alias is still expanded: P<number> becomes number[] and ends as a plain table as well.
  EXPECT_EQ(by_names("P<number>"), ValueType::table());
  EXPECT_EQ(by_names("secret<number>"), ValueType::secret(ValueType::number()));
  EXPECT_EQ(by_names("Item!"), ValueType::table(store.classes.at("Item")));
  // A function type without an index, since no function is created to hold the parameters.
  EXPECT_EQ(by_names("fun(a: number)"), ValueType::function());
  EXPECT_EQ(store.tables.len(), tables);
}

// Needs a type that carries a function index, which the names-only conversion does not give.
const model::Function& function_of(const PreResolvedGlobals& store, const std::optional<ValueType>& t) {
  EXPECT_TRUE(t && t->kind() == core::TypeKind::Function && t->function_index());
  return store.functions.get(t->function_index()->position());
}

// Parameter types are not stored in the function: each argument is a symbol, and its first version
// holds the type. An index beyond the arguments throws.
std::optional<ValueType> param_type(const PreResolvedGlobals& store, const model::Function& f, std::size_t i) {
  return store.symbols.get(f.args.at(i).position()).versions.at(0).resolved;
}

TEST(AnnotationTypes, FunTypesBecomeFunctionsWithScopesAndParameters) {
  const TestStoreBuilder builder = sample_store();
  run_on_both(builder, [](PreResolvedGlobals& store) {
    Converted two = convert(store, "fun(a: number, b?: string): boolean");
    EXPECT_EQ(two.functions_added, 1u);
    const model::Function& f = function_of(store, two.type);
    ASSERT_EQ(f.args.size(), 2u);
    EXPECT_EQ(param_type(store, f, 0), ValueType::number());
    // The question mark has two effects: nil joins the type, and the parameter is flagged in
    // param_optional.
    EXPECT_EQ(param_type(store, f, 1), ValueType::union_of({ValueType::string(), ValueType::nil()}));
    EXPECT_EQ(f.param_optional, (std::vector<bool>{false, true}));
    EXPECT_EQ(f.return_annotations, std::vector<ValueType>{ValueType::boolean()});
    EXPECT_FALSE(f.explicit_void_return);
    const model::Scope& scope = store.scopes.get(f.scope.position());
    EXPECT_EQ(scope.parent, ScopeIndex(0));
    // The scope and the argument list share one symbol, so a lookup by name inside the function
    // reaches the same parameter.
    EXPECT_EQ(scope.symbols.at(model::SymbolName::name("a")), f.args[0]);

    const model::Function& none = function_of(store, convert(store, "fun()").type);
    EXPECT_TRUE(none.args.empty());
    // With no return written, the function counts as returning nothing, unlike the first case,
    // where a return type leaves this flag unset.
    EXPECT_TRUE(none.explicit_void_return);

    const model::Function& missing = function_of(store, convert(store, "fun(): Missing").type);
    // An unknown return type becomes any, so the function still has a return value in that
    // position.
    EXPECT_EQ(missing.return_annotations, std::vector<ValueType>{ValueType::any()});

    const model::Function& projected = function_of(store, convert(store, "fun(...: params<F>)", kGenericF).type);
    // The projection is kept as written, since F stands for a function that is known only where
    // the generic is bound.
    EXPECT_EQ(projected.vararg_annotation, type("params<F>"));
    EXPECT_TRUE(projected.vararg_projection);
    EXPECT_TRUE(projected.is_vararg);

    // No generics are passed here, so EventKind is not a type variable. It matches the type of the
    // parameter kind, and that parameter's position, 0, is recorded with the family name.
    const model::Function& event = function_of(store, convert(store, "fun(kind: EventKind, ...: params<EventKind>)").type);
    ASSERT_TRUE(event.event_params);
    EXPECT_EQ(event.event_params->family, "EventKind");
    EXPECT_EQ(event.event_params->position, 0u);

    const model::Function& grouped = function_of(store, convert(store, "fun(): (integer, string) | (nil, string)").type);
    // The groups are joined position by position: integer with nil gives number or nil, and string
    // with string stays string. The joined list no longer shows which values belong together, so
    // each group is also kept as an overload.
    EXPECT_EQ(grouped.return_annotations,
              (std::vector<ValueType>{ValueType::union_of({ValueType::number(), ValueType::nil()}), ValueType::string()}));
    EXPECT_EQ(grouped.overloads.size(), 2u);
  });
}

}  // namespace
}  // namespace orvane::engine::pre_globals

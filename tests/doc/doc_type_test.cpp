// Types written for the documentation and the stub listing: every variant, the
// function and table forms read from the store, unions with nil, and types that
// contain themselves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/doc_type.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "platform/invariant.hpp"

namespace orvane::doc {
namespace {

using namespace engine::analysis::model;
using core::ValueType;
using engine::analysis::testing::TestStoreBuilder;
using engine::annotations::AnnotationType;

// A parameter symbol: its name (none for an unnamed one) and the resolved type of its first version.
SymbolIndex param(TestStoreBuilder& b, std::optional<std::string> name, std::optional<ValueType> type) {
  Symbol symbol;
  // A parameter without a name still needs some symbol name; the file-return one is expected to
  // print as "?".
  symbol.name = name ? SymbolName::name(*name) : SymbolName::file_return();
  // Without a type the symbol gets no version at all, so the renderer also has to cope with an
  // empty version list.
  if (type) symbol.versions.push_back(SymbolVersion{.resolved = std::move(type)});
  return b.symbol(std::move(symbol));
}

// An empty field list is accepted too and is written as "{  }", with both inner spaces kept and
// nothing between them.
ValueType shape(std::vector<core::TableShapeField> fields) {
  return ValueType::table_shape(core::TableShape::create(std::move(fields), {}));
}

// The store is empty, so these cases must not refer to any function or table by index. The
// function and table types used here carry none and are written as bare words.
TEST(DocType, EveryVariantWithoutTheStore) {
  const PreResolvedGlobals store = TestStoreBuilder().build_value();
  const ValueType nil = ValueType::nil();
  const std::pair<ValueType, std::string> cases[] = {
      {ValueType::any(), "any"},
      {nil, "nil"},
      {ValueType::boolean(), "boolean"},
      {ValueType::boolean_literal(true), "true"},
      {ValueType::boolean_literal(false), "false"},
      {ValueType::number(), "number"},
      {ValueType::string(), "string"},
      // The literal is not escaped.
      {ValueType::string_literal("say \"hi\""), "\"say \"hi\"\""},
      {ValueType::function(), "function"},
      {ValueType::table(), "table"},
      {ValueType::type_variable("T"), "T"},
      {ValueType::userdata(), "userdata"},
      {ValueType::thread(), "thread"},
      {ValueType::opaque_alias("Handle", ValueType::number()), "Handle"},
      {ValueType::number_literal("0x10"), "0x10"},
      {ValueType::key_of("Frame"), "keyof Frame"},
      {ValueType::secret(ValueType::key_of("Frame")), "secret<keyof Frame>"},
      {ValueType::case_insensitive(ValueType::string_literal("A")), "\"A\""},
      {ValueType::function_sig({}), "function"},
      {shape({{"x", ValueType::number()}, {"y", ValueType::string()}}), "{ x: number, y: string }"},
      {shape({}), "{  }"},
      {ValueType::intersection({ValueType::type_variable("A"), ValueType::type_variable("B")}), "A & B"},
      // Unions: nil and one other member read as optional, in either order.
      {ValueType::union_unchecked({nil, ValueType::number()}), "number?"},
      {ValueType::union_unchecked({ValueType::string(), nil}), "string?"},
      {ValueType::union_unchecked({nil, ValueType::function()}), "(function)?"},
      {ValueType::union_unchecked({nil, ValueType::number(), ValueType::string()}), "nil | number | string"},
      {ValueType::union_unchecked({nil, nil}), "nil | nil"},
      {ValueType::union_unchecked({ValueType::number(), ValueType::string()}), "number | string"},
  };
  // EXPECT lets the remaining cases run after a failure, and the streamed text shows which case
  // failed.
  for (const auto& [type, text] : cases) EXPECT_EQ(render_doc_type(type, store), text) << text;
}

// A function type holds only an index; its names, annotations and returns are looked up in the
// store when the text is written.
TEST(DocType, FunctionsReadTheirParametersAndReturnsFromTheStore) {
  TestStoreBuilder b;
  // Adds the function to the builder at once and returns a type with its index, so one function
  // type can be used inside another. The parameter is taken by value: passing a named Function
  // copies it, and it can still be read afterwards, as with nilable below.
  const auto fun = [&](Function function) { return ValueType::function(b.function(std::move(function))); };
  std::vector<std::pair<ValueType, std::string>> cases;
  cases.emplace_back(fun({}), "fun()");
  // Gives "self" as the return even though there are no return annotations.
  cases.emplace_back(fun({.returns_self = true}), "fun():self");
  cases.emplace_back(fun({.args = {param(b, std::nullopt, std::nullopt)}}), "fun(?)");

  Function mixed;
  // Resolved types that compete with the annotations at the same positions. For "a" the annotation
  // number beats the resolved string. "b" has an empty annotation, so its resolved type is used,
  // without nil because it is optional. "c" and "d" have no type from either source and print only
  // their names.
  mixed.args = {param(b, "a", ValueType::string()), param(b, "b", ValueType::union_unchecked({ValueType::string(), ValueType::nil()})),
                param(b, "c", std::nullopt), param(b, "d", std::nullopt), param(b, "e", ValueType::nil()),
                param(b, "f", ValueType::boolean())};
  // An empty name marks a position without an annotation. The "any" at the end is treated the same
  // way, which is why "f" prints its resolved boolean.
  mixed.param_annotations = {AnnotationType::simple("number"), AnnotationType::simple(""), AnnotationType::simple(""),
                             AnnotationType::simple(""), AnnotationType::simple(""), AnnotationType::simple("any")};
  // Covers four of the six parameters; "e" and "f" lie past its end and count as not optional.
  // That is also why "e" keeps its nil type.
  mixed.param_optional = {false, true, false, true};
  mixed.return_annotations = {ValueType::number(), ValueType::boolean()};
  // The annotation wins; optional drops nil from the resolved type; "any" says nothing.
  cases.emplace_back(fun(mixed), "fun(a: number, b?: string, c, d?, e: nil, f: boolean):number, boolean");

  // Optional by flag and by annotation at once, to show that the two do not add up to a doubled
  // mark.
  Function nilable;
  nilable.args = {param(b, "x", std::nullopt)};
  nilable.param_annotations = {AnnotationType::optional_of(AnnotationType::simple("string"))};
  nilable.param_optional = {true};
  // An annotation that admits nil already says so: no "?" after the name.
  cases.emplace_back(fun(nilable), "fun(x: " + nilable.param_annotations[0].to_text() + ")");

  cases.emplace_back(fun({.is_vararg = true}), "fun(...)");
  cases.emplace_back(fun({.is_vararg = true, .vararg_annotation = AnnotationType::simple("string")}),
                     "fun(...: string)");
  Function tail;
  // A function among the returns is put in brackets, since otherwise its own ":number" would run
  // into the outer return list. The vararg mark goes on the last return only.
  tail.return_annotations = {fun({.return_annotations = {ValueType::number()}}), ValueType::string()};
  tail.has_vararg_return = true;
  cases.emplace_back(fun(tail), "fun():(fun():number), ...string");
  const ValueType callback = fun({.return_annotations = {ValueType::number()}});
  // The brackets make the "?" apply to the whole function; without them it would read as an
  // optional number return.
  cases.emplace_back(ValueType::union_unchecked({ValueType::nil(), callback}), "(fun():number)?");

  // Taken after every function has been added, because the cases hold only indexes that must
  // resolve in this store.
  const PreResolvedGlobals store = b.build_value();
  for (const auto& [type, text] : cases) EXPECT_EQ(render_doc_type(type, store), text) << text;
}

// The cases fix an order of choice: a name first, then the map form, then the array form, and the
// bare word when there is no name or value type.
TEST(DocType, TablesByNameArrayOrMap) {
  TestStoreBuilder b;
  const auto table = [&](TableInfo info) { return ValueType::table(b.table(std::move(info))); };
  std::vector<std::pair<ValueType, std::string>> cases;
  // The value type is ignored once a table has a name.
  cases.emplace_back(table({.name = "Frame", .value_type = ValueType::number()}), "Frame");
  cases.emplace_back(table({}), "table");
  cases.emplace_back(table({.value_type = ValueType::string()}), "string[]");
  // A map without a key type shows its key as any.
  cases.emplace_back(table({.value_type = ValueType::string(), .is_map_type = true}), "table<any, string>");
  cases.emplace_back(table({.key_type = ValueType::number(), .value_type = ValueType::string(), .is_map_type = true}),
                     "table<number, string>");
  // A store read back from the blob has no map flag: a key other than a number still shows the map.
  cases.emplace_back(table({.key_type = ValueType::string(), .value_type = ValueType::number()}),
                     "table<string, number>");
  // Same key and value as the flagged map above, but without the flag a number key reads as an
  // array. The flag therefore decides the form only where the key alone cannot.
  cases.emplace_back(table({.key_type = ValueType::number(), .value_type = ValueType::string()}), "string[]");
  const PreResolvedGlobals store = b.build_value();
  for (const auto& [type, text] : cases) EXPECT_EQ(render_doc_type(type, store), text) << text;
}

// Rendering must stop when it meets a type it is already inside, and write just "table" or
// "function" there. Only enclosing types count: one that has been finished is written in full
// again when it next appears, as the union at the end shows.
TEST(DocType, ATypeThatContainsItselfEnds) {
  TestStoreBuilder b;
  const TableIndex list = b.table();
  // The table must exist before its index can be used in its own value type, so the cycle is
  // closed by editing it afterwards. The function below is built the same way.
  b.table_at(list).value_type = ValueType::table(list);
  const FunctionIndex f = b.function();
  b.function_at(f).args = {param(b, "again", ValueType::function(f))};
  b.function_at(f).return_annotations = {ValueType::table(list)};
  const PreResolvedGlobals store = b.build_value();
  // The outer table expands to an array, and its element, being the same table, stops at "table".
  EXPECT_EQ(render_doc_type(ValueType::table(list), store), "table[]");
  // The parameter is the function itself and is cut short, while the returned table is a different
  // type and still expands one level.
  EXPECT_EQ(render_doc_type(ValueType::function(f), store), "fun(again: function):table[]");
  // The same function twice side by side is written twice.
  EXPECT_EQ(render_doc_type(ValueType::union_unchecked({ValueType::function(f), ValueType::function(f)}), store),
            "fun(again: function):table[] | fun(again: function):table[]");
}

TEST(DocType, GenericsAndAnnotationsForTheDocumentedMembers) {
  TestStoreBuilder b;
  const TableIndex frame = b.class_table("Frame");
  const PreResolvedGlobals store = b.build_value();
  // T has a constraint and U has none, which covers both the "<T:Frame>" and the "<U>" form.
  const std::vector<GenericParam> generics = {{"T", ValueType::table(frame)}, {"U", std::nullopt}};
  const std::pair<ValueType, std::string> cases[] = {
      {ValueType::type_variable("T"), "<T:Frame>"},
      {ValueType::type_variable("U"), "<U>"},
      // Not declared by the function: still written as a type variable.
      {ValueType::type_variable("V"), "<V>"},
      // Nested type variables keep their bare name.
      {ValueType::union_unchecked({ValueType::type_variable("T"), ValueType::nil()}), "T?"},
      {ValueType::number(), "number"},
  };
  // The generics list matters only when the whole type is a variable, so T on its own shows its
  // constraint but T inside a union does not.
  for (const auto& [type, text] : cases) EXPECT_EQ(render_doc_type_with_generics(type, generics, store), text) << text;

  // A backtick annotation is the special case, written in angle brackets; the array below is
  // expected to match the annotation's own text.
  EXPECT_EQ(render_doc_annotation(AnnotationType::backtick(AnnotationType::simple("Frame"))), "<Frame>");
  const AnnotationType list = AnnotationType::array(AnnotationType::simple("string"));
  EXPECT_EQ(render_doc_annotation(list), list.to_text());
}

// Decides whether a written annotation is used or the resolved type takes over. A plain "any" does
// not count, but an optional "any" does, because the wrapper itself was declared.
TEST(DocType, OnlyADeclaredTypeCountsAsAParameterAnnotation) {
  const std::pair<AnnotationType, bool> cases[] = {
      {AnnotationType::simple(""), false},  // what the IR writes for an unannotated position
      {AnnotationType::simple("any"), false},
      {AnnotationType::union_of({}), false},
      {AnnotationType::simple("string"), true},
      {AnnotationType::optional_of(AnnotationType::simple("any")), true},
  };
  for (const auto& [annotation, names] : cases) EXPECT_EQ(annotation_names_a_type(annotation), names) << annotation.to_text();
}

// An index with no entry must throw, not fall back to the bare word. Bare "function" and "table"
// are kept for types that carry no index at all.
TEST(DocType, AnIdMissingFromTheStoreIsABrokenInvariant) {
  // Nothing was added, so neither index 5 nor index 9 can resolve.
  const PreResolvedGlobals store = TestStoreBuilder().build_value();
  EXPECT_THROW(render_doc_type(ValueType::function(FunctionIndex::global(5)), store), platform::InvariantError);
  EXPECT_THROW(render_doc_type(ValueType::table(TableIndex::global(9)), store), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::doc

// The inline text of a function: parameter texts, vararg labels and return texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/resolve_call/return_fixture.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using annotations::AnnotationType;
using core::ValueType;
using testing::ContextBuilder;
using testing::return_slot;
using testing::TestStoreBuilder;

// A parameter symbol of the root scope whose first version has the type.
SymbolIndex param(ContextBuilder& b, std::string name, std::optional<ValueType> type) {
  const SymbolIndex s = b.local(std::move(name), b.root());
  // Without a type the version stays unresolved, and the parameter then prints as its bare name,
  // like b in "fun(a: number, b)".
  if (type) b.resolve(s, 0, *type);
  return s;
}

// One row of the table. make adds its function, with the symbols and tables it needs, to the
// builder it is given, so the returned index is only valid in that builder's context.
struct FunctionCase {
  const char* what;
  std::function<FunctionIndex(ContextBuilder&)> make;
  // Handed to function_text as is: 0 stands for the function being presented, 1 for one nested
  // below it.
  std::uint64_t depth;
  std::string text;
};

TEST(FunctionText, Cases) {
  const std::vector<FunctionCase> cases = {
      {"no parameters, no returns", [](ContextBuilder& b) { return b.function(); }, 0, "fun()"},
      {"inferred parameter type",
       [](ContextBuilder& b) {
         Function f;
         f.args = {param(b, "a", Num()), param(b, "b", std::nullopt)};
         return b.function(f);
       },
       0, "fun(a: number, b)"},
      {"annotation preferred",
       [](ContextBuilder& b) {
         Function f;
         f.args = {param(b, "a", Num())};
         f.param_annotations = {AnnotationType::simple("string")};
         return b.function(f);
       },
       0, "fun(a: string)"},
      {"unknown annotation name shows the inferred type",
       [](ContextBuilder& b) {
         Function f;
         f.args = {param(b, "a", Num())};
         // No class of this name is built in the context, so the annotation gives no type and the
         // text falls back to the number held by the parameter's version.
         f.param_annotations = {AnnotationType::simple("NoSuchClass")};
         return b.function(f);
       },
       0, "fun(a: number)"},
      {"a lone ? is any?",
       [](ContextBuilder& b) {
         Function f;
         f.args = {param(b, "a", std::nullopt)};
         f.param_annotations = {annotations::parse_annotation_type("?")};
         return b.function(f);
       },
       0, "fun(a: any?)"},
      {"optional annotation with nil gets no marker",
       [](ContextBuilder& b) {
         Function f;
         f.args = {param(b, "a", std::nullopt)};
         // The annotation already carries its nil as "string?". Although param_optional is set
         // too, the name gets no marker of its own, so the text is not "a?: string?".
         f.param_annotations = {AnnotationType::optional_of(AnnotationType::simple("string"))};
         f.param_optional = {true};
         return b.function(f);
       },
       0, "fun(a: string?)"},
      {"optional inferred loses nil and gets the marker",
       [](ContextBuilder& b) {
         Function f;
         // Here the nil comes from the inferred join of string and nil. It is taken out of the
         // type and shown on the name instead, giving "a?: string" rather than "a: string?".
         f.args = {param(b, "a", Join({Str(), Nil()}))};
         f.param_optional = {true};
         return b.function(f);
       },
       0, "fun(a?: string)"},
      {"self below the presented type is named, not expanded",
       [](ContextBuilder& b) {
         TableInfo t;
         t.fields.insert_or_assign("x", FieldInfo{});
         // The typed field gives the table something to expand, so the bare word "table" in the
         // expected text proves that self was not expanded.
         t.fields.find("x")->ty = Num();
         Function f;
         f.args = {param(b, "self", ValueType::table(b.table(t))), param(b, "v", Str())};
         return b.function(f);
       },
       1, "fun(self: table, v: string)"},
      {"vararg without and with annotation",
       [](ContextBuilder& b) {
         Function f;
         f.args = {param(b, "a", Num())};
         f.is_vararg = true;
         const FunctionIndex plain = b.function(f);
         f.vararg_annotation = AnnotationType::simple("string");
         b.function(f);
         return plain;
       },
       0, "fun(a: number, ...)"},
      {"annotated returns with a vararg label",
       [](ContextBuilder& b) {
         Function f;
         f.return_annotations = {Str(), Num()};
         // The flag turns the last return into the vararg one: string stays plain and number
         // becomes "...number".
         f.has_vararg_return = true;
         return b.function(f);
       },
       0, "fun(): string, ...number"},
      {"function return not last is parenthesised",
       [](ContextBuilder& b) {
         Function inner;
         inner.return_annotations = {Num()};
         Function f;
         // The inner function stands before another return. Without parentheses the text would be
         // "fun(): fun(): number, string", where string reads as a second return of the inner
         // function.
         f.return_annotations = {ValueType::function(b.function(inner)), Str()};
         return b.function(f);
       },
       0, "fun(): (fun(): number), string"},
      {"self return",
       [](ContextBuilder& b) {
         Function f;
         f.returns_self = true;
         // Set together with returns_self to show which one wins: the text is "self", and string
         // does not appear.
         f.return_annotations = {Str()};
         return b.function(f);
       },
       0, "fun(): self"},
      {"self return with arguments",
       [](ContextBuilder& b) {
         Function f;
         f.returns_self = true;
         f.returns_self_type_args = std::vector<AnnotationType>{AnnotationType::simple("string")};
         return b.function(f);
       },
       0, "fun(): self<string>"},
      {"built class name",
       [](ContextBuilder& b) {
         Function f;
         f.returns_built = true;
         // The printed name is this string itself; no class table called Widget is built in the
         // context.
         f.returns_built_parent = "Widget";
         return b.function(f);
       },
       0, "fun(): Widget"},
      {"inferred returns, untyped and implicit nil",
       [](ContextBuilder& b) {
         Function f;
         // The implicit nil reaches each of the three slots below: string becomes "string?", the
         // untyped slot becomes a lone "?", and the slot that already holds nil stays "number?"
         // with a single marker.
         f.implicit_nil_return = true;
         const FunctionIndex id = b.function(f);
         return_slot(b, id, 0, Str());
         return_slot(b, id, 1, std::nullopt);
         return_slot(b, id, 2, Join({Num(), Nil()}));
         return id;
       },
       0, "fun(): string?, ?, number?"},
      {"return-only overloads by position",
       [](ContextBuilder& b) {
         Function f;
         // Return-only overloads are merged by position into one return list. Position 0 joins
         // string and number; position 1 exists only in the second overload, so it may be missing
         // and becomes "boolean?".
         core::ResolvedOverload one, two;
         one.returns = {Str()};
         one.is_return_only = true;
         two.returns = {Num(), Bool()};
         two.is_return_only = true;
         f.overloads = {one, two};
         return b.function(f);
       },
       0, "fun(): string | number, boolean?"},
  };
  for (const FunctionCase& c : cases) {
    // A fresh builder for each row keeps the symbols, tables and functions of one case out of the
    // next.
    ContextBuilder b;
    const FunctionIndex id = c.make(b);
    EXPECT_EQ(function_text(b.ctx(), id, c.depth), c.text) << c.what;
  }
}

TEST(FunctionText, VarargLabelAndBindings) {
  ContextBuilder b;
  Function f;
  f.args = {param(b, "x", std::nullopt)};
  f.param_annotations = {AnnotationType::simple("T")};
  // Declaring T as a generic lets the annotation and the return print as "T" while nothing is
  // bound to it.
  f.generics = {model::GenericParam{"T", std::nullopt}};
  f.return_annotations = {TV("T")};
  f.is_vararg = true;
  f.vararg_annotation = AnnotationType::simple("string");
  const FunctionIndex id = b.function(f);
  EXPECT_EQ(function_text(b.ctx(), id, 0), "fun(x: T, ...: string): T");
  // Binding T to number replaces it in the parameter and in the return. The vararg label does not
  // mention T and keeps its string.
  const GenericBindings bindings{{"T", Num()}};
  EXPECT_EQ(function_text(b.ctx(), id, 0, &bindings), "fun(x: number, ...: string): number");
}

TEST(FunctionText, OverloadLinesAtDepthZeroOnly) {
  ContextBuilder b;
  Function f;
  f.return_annotations = {Str()};
  // is_return_only is not set here, so this overload gets a line of its own instead of being
  // merged into the function's returns.
  core::ResolvedOverload o;
  o.params = {{"a", Num(), false}, {"b", std::nullopt, true}};
  o.returns = {Bool(), Str()};
  f.overloads = {o};
  const FunctionIndex id = b.function(f);
  EXPECT_EQ(type_to_text(b.ctx(), ValueType::function(id), 0), "fun(): string\nfun(a: number, b?): boolean, string");
  EXPECT_EQ(type_to_text(b.ctx(), ValueType::function(id), 1), "fun(): string");
  // Inside a union the function is no longer the presented type itself, so the overload line is
  // dropped even though the call passes depth 0. The parentheses keep the "?" from reading as part
  // of the return type string.
  EXPECT_EQ(type_to_text(b.ctx(), U({ValueType::function(id), Nil()}), 0), "(fun(): string)?");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

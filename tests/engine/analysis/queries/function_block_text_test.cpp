// The hover block of a function: header breaking, self under colon syntax, returns,
// overload headers and the return cases of return-only overloads.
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

// With a type, the symbol is resolved to it and the header shows `name: type`; without one, the
// header shows the bare name.
SymbolIndex block_param(ContextBuilder& b, std::string name, std::optional<ValueType> type = std::nullopt) {
  const SymbolIndex s = b.local(std::move(name), b.root());
  if (type) b.resolve(s, 0, *type);
  return s;
}

// The return-only flag sends the overload to the `cases:` list, where it takes one line; an
// overload without the flag gets a header of its own.
core::ResolvedOverload return_case(std::vector<ValueType> returns, std::optional<std::string> description) {
  core::ResolvedOverload o;
  o.returns = std::move(returns);
  o.is_return_only = true;
  o.description = std::move(description);
  return o;
}

struct BlockCase {
  const char* what;
  // Runs against the row's own builder, since the parameter symbols must come from the same
  // builder as the function.
  std::function<FunctionIndex(ContextBuilder&)> make;
  bool method;
  std::string text;
};

TEST(FunctionBlockText, Cases) {
  // The lengths place the header at the 80-byte limit: `function M:m(` is 13, the names 22, 22 and
  // 19, two separators 4 and the closing bracket 1, in all 81. With c18 it is 80 and stays whole.
  const std::string a22(22, 'a'), b22(22, 'b'), c19(19, 'c'), c18(18, 'c');
  const std::vector<BlockCase> cases = {
      {"colon syntax leaves self out",
       [](ContextBuilder& b) {
         Function f;
         f.args = {block_param(b, "self", Num()), block_param(b, "x", Str())};
         return b.function(f);
       },
       true, "function M:m(x: string)"},
      {"dot syntax keeps self",
       [](ContextBuilder& b) {
         Function f;
         f.args = {block_param(b, "self", Num()), block_param(b, "x", Str())};
         return b.function(f);
       },
       false, "function M:m(self: number, x: string)"},
      {"an 81-byte header breaks one parameter a line",
       [&](ContextBuilder& b) {
         Function f;
         f.args = {block_param(b, a22), block_param(b, b22), block_param(b, c19)};
         return b.function(f);
       },
       false, "function M:m(\n  " + a22 + ",\n  " + b22 + ",\n  " + c19 + "\n)"},
      {"an 80-byte header stays on one line",
       [&](ContextBuilder& b) {
         Function f;
         f.args = {block_param(b, a22), block_param(b, b22), block_param(b, c18)};
         return b.function(f);
       },
       false, "function M:m(" + a22 + ", " + b22 + ", " + c18 + ")"},
      {"one long parameter never breaks",
       [](ContextBuilder& b) {
         Function f;
         // 13 + 90 + 1 makes 104 bytes, past the limit, but a header with a single parameter is
         // kept whole.
         f.args = {block_param(b, std::string(90, 'p'))};
         return b.function(f);
       },
       false, "function M:m(" + std::string(90, 'p') + ")"},
      {"optional: no marker over a nil annotation, the inferred type without nil",
       [](ContextBuilder& b) {
         Function f;
         f.args = {block_param(b, "a"), block_param(b, "b", Join({Num(), Nil()}))};
         // For `a` the annotation admits nil, so the type shows as `string?` and the name gets no
         // marker. For `b` the empty name stands for no annotation: the inferred `number | nil` is
         // shown without nil, because `b?` already says it.
         f.param_annotations = {AnnotationType::union_of({AnnotationType::simple("string"), AnnotationType::simple("nil")}),
                                AnnotationType::simple("")};
         f.param_optional = {true, true};
         return b.function(f);
       },
       false, "function M:m(a: string?, b?: number)"},
      {"returns with a label and a vararg tail",
       [](ContextBuilder& b) {
         Function f;
         f.return_annotations = {Bool(), Str()};
         f.return_annotations_raw = {AnnotationType::simple("boolean"), AnnotationType::simple("string")};
         f.return_labels = {std::optional<std::string>("ok"), std::nullopt};
         // The flag concerns the last return: `string` takes the dots and `boolean` does not.
         f.has_vararg_return = true;
         return b.function(f);
       },
       false, "function M:m()\n  -> ok: boolean, ...string"},
      {"a generic return annotation keeps its name with the bindings substituted",
       [](ContextBuilder& b) {
         Function f;
         f.generics = {model::GenericParam{"T", std::nullopt}};
         // The resolved type is a plain table without its argument, so `table<T>` has to come from
         // the raw annotation.
         f.return_annotations = {Tbl()};
         f.return_annotations_raw = {AnnotationType::parameterized("table", {AnnotationType::simple("T")})};
         return b.function(f);
       },
       false, "function M:m()\n  -> table<T>"},
      {"overload headers, self left out of them under colon syntax",
       [](ContextBuilder& b) {
         Function f;
         f.args = {block_param(b, "self", Num())};
         core::ResolvedOverload o;
         // The overload lists self on its own account, and the method form drops it here as it
         // does from the main header. The third member marks `n` as optional, giving `n?`.
         o.params = {{"self", Num(), false}, {"n", Num(), true}};
         o.returns = {Str()};
         f.overloads = {o};
         return b.function(f);
       },
       true, "function M:m()\nfunction M:m(n?: number)\n  -> string"},
      {"return cases: a repeat dropped, descriptions in one column by characters",
       [](ContextBuilder& b) {
         Function f;
         f.return_annotations = {Num()};
         // The second `(number)` is dropped and the first keeps `count`. The widest case, `(nil,
         // string)` with 13 characters, sets the column though it has no description: `(number)`
         // has 8 and gets 5 spaces, the accent case has 5 and gets 8. Its letter takes two bytes,
         // so counting bytes would shift that line by one.
         f.overloads = {return_case({Num()}, "count"), return_case({Num()}, "again"),
                        return_case({Lit("\xC3\xA9")}, "accent"), return_case({Nil(), Str()}, std::nullopt)};
         return b.function(f);
       },
       false,
       "function M:m()\n  -> number\n  cases:\n    (number)" + std::string(5, ' ') + "  -- count\n    (\"\xC3\xA9\")" +
           std::string(8, ' ') + "  -- accent\n    (nil, string)"},
  };
  for (const BlockCase& c : cases) {
    ContextBuilder b;
    const FunctionIndex id = c.make(b);
    EXPECT_EQ(function_block_text(b.ctx(), id, "M:m", c.method), c.text) << c.what;
  }
}

TEST(FunctionBlockText, BindingsReachParametersReturnsAndOverloads) {
  ContextBuilder b;
  Function f;
  f.args = {block_param(b, "x")};
  f.param_annotations = {AnnotationType::simple("T")};
  f.generics = {model::GenericParam{"T", std::nullopt}};
  f.return_annotations = {TV("T")};
  f.return_annotations_raw = {AnnotationType::simple("T")};
  core::ResolvedOverload o;
  o.params = {{"y", TV("T"), false}};
  f.overloads = {o};
  const FunctionIndex id = b.function(f);
  // One binding has to reach three places: the parameter's annotation, the return and the
  // overload's parameter. The overload has no returns, so no arrow line follows it.
  const GenericBindings bindings{{"T", Num()}};
  EXPECT_EQ(function_block_text(b.ctx(), id, "f", false, &bindings), "function f(x: number)\n  -> number\nfunction f(y: number)");
}

TEST(GenericReturnAnnotationText, OnlyParameterisedNamesWithKnownNames) {
  ContextBuilder b;
  Function f;
  f.generics = {model::GenericParam{"T", std::nullopt}};
  // Entry 0 is known through the function's own generic T, entry 1 names nothing known, and entry
  // 2 has no arguments to keep. Entry 3 is looked at inside its vararg and gives no text until a
  // binding supplies U. Index 9 lies past the list and gives none either.
  f.return_annotations_raw = {AnnotationType::parameterized("table", {AnnotationType::simple("T")}),
                              AnnotationType::parameterized("table", {AnnotationType::simple("Missing")}),
                              AnnotationType::simple("T"),
                              AnnotationType::var_args(AnnotationType::parameterized("table", {AnnotationType::simple("U")}))};
  const GenericBindings u{{"U", Str()}};
  EXPECT_EQ(generic_return_annotation_text(b.ctx(), f, 0), "table<T>");
  EXPECT_EQ(generic_return_annotation_text(b.ctx(), f, 1), std::nullopt);
  EXPECT_EQ(generic_return_annotation_text(b.ctx(), f, 2), std::nullopt);
  EXPECT_EQ(generic_return_annotation_text(b.ctx(), f, 3), std::nullopt);
  EXPECT_EQ(generic_return_annotation_text(b.ctx(), f, 3, &u), "table<string>");
  EXPECT_EQ(generic_return_annotation_text(b.ctx(), f, 9), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

// The function type behind an annotation through aliases and optional nil, and its signature.
#include "engine/annotations/function_signature.hpp"

#include <gtest/gtest.h>

#include <unordered_map>

#include "engine/annotations/string_keys.hpp"

namespace orvane::engine::annotations {
namespace {

// Resolves annotations to the function type they stand for, following alias names through two name
// maps, and reads parameters, varargs and returns from the result. `function_type_behind` tells a
// plain function from one that may be nil and from no function; `annotation_function_signature`
// takes the same pair of maps and gives a signature or nothing. Alias chains that loop must end
// without a function.
TEST(FunctionSignature, FunctionTypeBehind) {
  StringKeyMap<AnnotationType> first{
      {"Handler", parse_annotation_type("fun(x: number): string")},
      {"Indirect", AnnotationType::simple("Handler")},
      {"Loop", AnnotationType::simple("Loop2")},
      {"Loop2", AnnotationType::simple("Loop")},
      {"NotAFunction", AnnotationType::simple("string")},
  };
  // `Handler` is in both maps with different parameters, so the expected `x: number` proves that
  // the first map is asked first.
  std::unordered_map<std::string, AnnotationType> second{{"Later", parse_annotation_type("fun()")},
                                                          {"Handler", parse_annotation_type("fun(y: any)")}};
  MapNames a(first);
  MapNames b(second);
  struct Case {
    const char* type;
    FunctionTypeBehind::Code code;
    const char* found;
  };
  // `Indirect?` goes through `Indirect` and `Handler` to the function; the outer `?` survives only
  // in the code, not in the found type. A second non-nil union member, as in `fun() | string`,
  // rules a function out.
  const Case cases[] = {
      {"fun(): string", FunctionTypeBehind::Function, "fun(): string"},
      {"Handler", FunctionTypeBehind::Function, "fun(x: number): string"},
      {"Indirect?", FunctionTypeBehind::NilableFunction, "fun(x: number): string"},
      {"Later", FunctionTypeBehind::Function, "fun()"},
      {"nil | fun()", FunctionTypeBehind::NilableFunction, "fun()"},
      {"fun() | string", FunctionTypeBehind::None, ""},
      {"nil", FunctionTypeBehind::None, ""},
      {"Loop", FunctionTypeBehind::None, ""},
      {"NotAFunction", FunctionTypeBehind::None, ""},
      {"Missing", FunctionTypeBehind::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FunctionTypeBehind behind = function_type_behind(parse_annotation_type(c.type), a, b);
    EXPECT_EQ(behind.code, c.code);
    if (behind.code != FunctionTypeBehind::None) {
      EXPECT_EQ(behind.type.to_text(), c.found);
    }
  }
  // A non-nil wrapper starts from its inner type without the nil flag.
  FunctionTypeBehind non_nil = function_type_behind(AnnotationType::non_nil(AnnotationType::simple("Handler")), a, b);
  EXPECT_EQ(non_nil.code, FunctionTypeBehind::Function);
}

TEST(FunctionSignature, SignaturesOfAnnotations) {
  StringKeyMap<AnnotationType> aliases{{"Cb", parse_annotation_type("fun(a: string, ...): boolean")}};
  MapNames a(aliases);
  NoNames<AnnotationType> none;
  auto sig = annotation_function_signature(parse_annotation_type("Cb?"), a, none);
  ASSERT_TRUE(sig);
  // The vararg sets a flag and is not counted as a parameter, so `a` is the one entry.
  ASSERT_EQ(sig->params.size(), 1u);
  EXPECT_EQ(sig->params[0].name, "a");
  EXPECT_TRUE(sig->is_vararg);
  EXPECT_FALSE(sig->is_return_only);
  ASSERT_EQ(sig->returns.size(), 1u);
  // A `fun(` name the type parser kept as a name is parsed as a signature.
  auto named = annotation_function_signature(AnnotationType::simple("fun(x: T)"), none, none);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->params.at(0).name, "x");
  EXPECT_FALSE(annotation_function_signature(AnnotationType::simple("string"), a, none));
  EXPECT_FALSE(annotation_function_signature(AnnotationType::simple("fun"), a, none));
}

TEST(FunctionSignature, LongAliasChainsEndAtACycle) {
  StringKeyMap<AnnotationType> chain;
  for (int i = 0; i < 5000; ++i) chain.emplace("A" + std::to_string(i), AnnotationType::simple("A" + std::to_string(i + 1)));
  // Closes a loop from A5000 back to A17, so the walk has to notice the repeat to finish.
  chain.emplace("A5000", AnnotationType::simple("A17"));
  MapNames a(chain);
  NoNames<AnnotationType> none;
  EXPECT_EQ(function_type_behind(AnnotationType::simple("A0"), a, none).code, FunctionTypeBehind::None);
  // Overwriting the last link leaves 5000 hops that end in a function. `a` was built earlier and
  // must see the change, and a shorter hop limit would fail here.
  chain["A5000"] = parse_annotation_type("fun()");
  EXPECT_EQ(function_type_behind(AnnotationType::simple("A0"), a, none).code, FunctionTypeBehind::Function);
}

}  // namespace
}  // namespace orvane::engine::annotations

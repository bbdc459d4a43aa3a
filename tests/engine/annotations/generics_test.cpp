// Generic substitution, self replacement, the utility forms and the bounded expansion stack.
#include "engine/annotations/generics.hpp"

#include <gtest/gtest.h>

namespace orvane::engine::annotations {
namespace {

// Parses short annotation texts and checks, mostly by their printed form, how generic names,
// `self` and the utility forms `params<...>` and `returns<...>` are rewritten or looked up. The
// forms that cannot take a replacement matter as much as those that can: they must come back
// unchanged or give no result. The expansion stack is tested apart, as the guard against endless
// expansion.
AnnotationType P(const char* text) { return parse_annotation_type(text); }

TEST(Generics, ExpansionStackRefusesRepeatsAndDepth) {
  GenericExpansionStack stack;
  std::vector<AnnotationType> str{P("string")}, num{P("number")};
  // A frame is the name together with its arguments: `List<string>` is refused a second time,
  // while `List<number>` may nest inside it.
  EXPECT_TRUE(generic_stack_push(stack, "List", str));
  EXPECT_FALSE(generic_stack_push(stack, "List", str));
  EXPECT_TRUE(generic_stack_push(stack, "List", num));
  EXPECT_TRUE(generic_stack_push(stack, "Empty", {}));
  EXPECT_FALSE(generic_stack_push(stack, "Empty", {}));
  // Three frames are already held, so these five fill the stack to its limit of 8. The refused
  // pushes above must have left no frame behind, or the loop would fail early.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(generic_stack_push(stack, "N" + std::to_string(i), str));
  EXPECT_EQ(stack.frames.size(), 8u);
  EXPECT_FALSE(generic_stack_push(stack, "Fresh", str));
  generic_stack_pop(stack);
  EXPECT_TRUE(generic_stack_push(stack, "Fresh", str));
  GenericExpansionStack empty;
  generic_stack_pop(empty);  // nothing on an empty stack
  EXPECT_TRUE(empty.frames.empty());
}

TEST(Generics, Substitution) {
  std::vector<std::string> names{"T", "U"};
  // By default `U` is bound to itself, so a case that is only about `T` leaves `U` as it is.
  auto sub = [&](const char* text, const char* t_binding, const char* u_binding = "U") {
    std::vector<AnnotationType> b{P(t_binding), P(u_binding)};
    return substitute_annotation_generics(P(text), names, b).to_text();
  };
  EXPECT_EQ(sub("fun(x: T): T?", "string[]"), "fun(x: string[]): string[]?");
  EXPECT_EQ(sub("keyof T", "Foo"), "keyof Foo");
  // `keyof` takes a name here: an array binding cannot stand behind it, so the operand stays `T`.
  EXPECT_EQ(sub("keyof T", "string[]"), "keyof T");
  EXPECT_EQ(sub("T<U>", "A", "B"), "T<B>");
  EXPECT_EQ(sub("T[U]", "Map", "string"), "Map[string]");
  EXPECT_EQ(sub("{a: T, [1]: U}", "x", "y"), "{a: x, [1]: y}");
  EXPECT_EQ(sub("(T name, U)", "x", "y"), "(x name, y)");
}

TEST(Generics, ReplaceSelf) {
  AnnotationType frame = P("Frame");
  EXPECT_EQ(replace_self(P("self[]|nil"), frame).to_text(), "Frame[]?");
  EXPECT_EQ(replace_self(P("self[K]"), frame).to_text(), "Frame[K]");
  EXPECT_EQ(replace_self(P("keyof self"), frame).to_text(), "keyof self");
  EXPECT_EQ(replace_self(P("self<T>"), frame).to_text(), "self<T>");
  // Only a name fits before `[K]`, so `Box<T>` loses its arguments there, and a union, having no
  // single name, leaves `self` in place. In parameter and return positions the whole type is used.
  EXPECT_EQ(replace_self(P("self[K]"), P("Box<T>")).to_text(), "Box[K]");
  EXPECT_EQ(replace_self(P("self[K]"), P("A|B")).to_text(), "self[K]");
  EXPECT_EQ(replace_self(P("fun(s: self): self"), P("Box<T>")).to_text(), "fun(s: Box<T>): Box<T>");
}

TEST(Generics, UtilityForms) {
  std::vector<std::string> names{"F"};
  EXPECT_EQ(find_utility_reference(P("params<F> | nil"), names), UtilityReference(UtilityParams{"F"}));
  EXPECT_EQ(find_utility_reference(P("returns<F, 2>"), names), UtilityReference(UtilityReturns{"F", "2"}));
  EXPECT_EQ(find_utility_reference(P("returns<F>"), names), UtilityReference(UtilityReturns{"F", std::nullopt}));
  EXPECT_FALSE(find_utility_reference(P("returns<F, string[]>"), names));
  EXPECT_FALSE(find_utility_reference(P("params<G>"), names));
  EXPECT_FALSE(find_utility_reference(P("params<F, F>"), names));

  std::vector<GenericDecl> generics{{"F", std::nullopt}, {"T", std::string("Frame")}};
  EXPECT_TRUE(is_params_or_returns(P("params<F>"), generics));
  EXPECT_TRUE(is_params_or_returns(P("returns<F>"), generics));
  // An index makes the form unacceptable here, although `find_utility_reference` reads `returns<F,
  // 2>`.
  EXPECT_FALSE(is_params_or_returns(P("returns<F, 1>"), generics));
  EXPECT_FALSE(is_params_or_returns(P("params<X>"), generics));

  std::vector<ParamInfo> params{{"...", P("any"), false, {}}, {"a", P("string"), false, {}}, {"cb", P("Handler"), false, {}},
                                {"t", P("T"), false, {}}};
  // Positions skip the `...` entry: `a` is 0 and `cb`, whose type is `Handler`, is 1. By the same
  // count `t` is 2 in the binding lookup below.
  EXPECT_EQ(expand_params_utility(P("params<Handler>"), params, names), std::make_pair(std::string("Handler"), std::size_t{1}));
  EXPECT_FALSE(expand_params_utility(P("params<F>"), params, names));
  EXPECT_FALSE(expand_params_utility(P("params<Missing>"), params, names));

  std::unordered_set<std::string> known{"Frame"};
  EXPECT_EQ(lookup_generic_binding(P("T"), generics, params, known), std::make_pair(std::string("Frame"), std::size_t{2}));
  // `F` has no constraint to bind to; `T` has one, but it counts only when its name is among the
  // known ones.
  EXPECT_FALSE(lookup_generic_binding(P("F"), generics, params, known));
  EXPECT_FALSE(lookup_generic_binding(P("T"), generics, params, {}));
}

TEST(Generics, StringLiterals) {
  auto lits = [](const char* text) {
    std::vector<std::string> out;
    collect_string_literals(P(text), out);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(lits("\"a\" | \"b\" | nil"), (V{"a", "b"}));
  EXPECT_EQ(lits("'x'!"), (V{"x"}));
  // A quote that is never closed gives no literal.
  EXPECT_EQ(lits("\"a"), V{});
  EXPECT_EQ(lits("string"), V{});
}

}  // namespace
}  // namespace orvane::engine::annotations

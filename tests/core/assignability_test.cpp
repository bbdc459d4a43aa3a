// Assignability rules and case-insensitive string literal canonicalisation.
#include <gtest/gtest.h>

#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

// Builds a new shape on each call, so two calls with the same type give equal but separate objects
// and the identity row has to compare by structure.
FunctionShape one_param(ValueType t) {
  FunctionShape f;
  f.params.push_back(ShapeParam{"x", std::move(t), false});
  return f;
}

// Each row reads "is `s` assignable to `t`". The relation is not symmetric, so many pairs appear
// in both directions, and a failing row prints both types.
TEST(Assignability, Table) {
  struct Case { ValueType s, t; bool want; };
  std::vector<Case> cases;
  auto add = [&](ValueType s, ValueType t, bool want) { cases.push_back({std::move(s), std::move(t), want}); };
  // Identity, including structural shapes and aliases.
  add(ValueType::function_sig(one_param(Num())), ValueType::function_sig(one_param(Num())), true);
  add(Shape({{"a", Num()}}), Shape({{"a", Num()}}), true);
  add(Alias("A", Num()), Alias("A", Num()), true);
  // Any.
  add(Any(), Nil(), true);
  add(Nil(), Any(), true);
  // Nil only looks for a Nil member.
  add(Nil(), U({Str(), Nil()}), true);
  // The type variable alone would accept nil, as the next row shows, but a union target is
  // searched for a nil member and its other members are not tried.
  add(Nil(), U({Str(), TV("T")}), false);
  add(Nil(), TV("T"), true);
  add(Nil(), Num(), false);
  // An empty intersection sets no requirement, so even nil meets it.
  add(Nil(), I({}), true);
  // Booleans.
  add(Bool(), True(), true);
  add(True(), Bool(), true);
  add(True(), False(), false);
  // Numbers.
  add(Num(), NumLit("1"), true);
  add(NumLit("1"), Num(), true);
  add(NumLit("1"), NumLit("2"), false);
  add(Num(), Str(), false);
  // Strings and keyof.
  add(Str(), Lit("a"), true);
  add(Lit("a"), Lit("b"), false);
  add(KeyOf("K"), Lit("a"), true);
  add(KeyOf("K"), Str(), true);
  add(Str(), KeyOf("K"), true);
  add(KeyOf("K"), KeyOf("L"), true);
  add(KeyOf("K"), Num(), false);
  // Tables and functions.
  add(Tbl(3), Tbl(4), false);
  // A table without a number matches any table in either direction; only two different numbers,
  // like 3 and 4 above, are refused.
  add(Tbl(3), Tbl(), true);
  add(Tbl(), Tbl(4), true);
  // Field names and types are not compared between shapes: `a: number` passes for `b: string`.
  add(Shape({{"a", Num()}}), Shape({{"b", Str()}}), true);
  add(Shape({}), Tbl(), true);
  add(Tbl(2), Shape({}), true);
  add(Shape({}), Fn(), false);
  // Unlike tables, functions with different numbers are assignable to each other.
  add(Fn(1), Fn(2), true);
  add(Fn(1), ValueType::function_sig(one_param(Str())), true);
  add(ValueType::function_sig(one_param(Str())), Fn(7), true);
  add(Fn(), Tbl(), false);
  // Secrets.
  add(Sec(Str()), Str(), true);
  add(Str(), Sec(Str()), true);
  // The secret wrapper is looked through, so the inner types decide, and number to string still
  // fails.
  add(Sec(Num()), Str(), false);
  // Unions.
  add(U({}), Num(), true);
  add(U({}), Nil(), true);
  // An empty union has no member that could accept the number. As a source, in the rows above, it
  // has no member that could fail.
  add(Num(), U({}), false);
  add(U({Num(), Str()}), U({Str(), Num(), Nil()}), true);
  // Every source member needs a place in the target: number finds one, the table does not.
  add(U({Num(), Tbl()}), U({Str(), Num()}), false);
  add(Num(), U({Str(), NumLit("3")}), true);
  // Type variables.
  add(TV("T"), Num(), true);
  add(TV("T"), U({}), false);
  add(Num(), TV("T"), true);
  // Intersections.
  add(Num(), I({Num(), NumLit("1")}), true);
  add(Num(), I({Num(), Str()}), false);
  add(I({Num(), Str()}), Str(), true);
  add(I({}), Str(), false);
  // Each target part needs one source part that fits: `"a"` is met by the string and `1` by the
  // number.
  add(I({Num(), Str()}), I({Lit("a"), NumLit("1")}), true);
  add(I({Num()}), I({Str()}), false);
  // Opaque aliases.
  add(Alias("A", Num()), Alias("B", Num()), false);
  // Against a type that is no alias, the wrapped type decides. Between two aliases both the name
  // and the wrapped type must agree.
  add(Alias("A", Num()), Num(), true);
  add(Num(), Alias("A", Num()), true);
  add(Alias("A", Num()), Alias("A", Str()), false);
  add(ValueType::userdata(), ValueType::thread(), false);
  add(ValueType::userdata(), Alias("U", ValueType::userdata()), true);
  for (const auto& c : cases) {
    EXPECT_EQ(c.s.is_assignable_to(c.t), c.want) << D(c.s) << " -> " << D(c.t);
  }
}

TEST(Assignability, CaseInsensitiveTargets) {
  ValueType target = CI(U({Lit("ARTWORK"), Lit("OVERLAY")}));
  EXPECT_TRUE(Lit("artwork").is_assignable_to(target));
  EXPECT_FALSE(Lit("border").is_assignable_to(target));
  EXPECT_TRUE(U({Lit("artwork"), Lit("Overlay")}).is_assignable_to(target));
  EXPECT_TRUE(Sec(Lit("oVeRlAy")).is_assignable_to(target));
  // Only A-Z fold: a non-ASCII letter in another case does not match.
  EXPECT_FALSE(Lit("\xC3\xA9").is_assignable_to(CI(Lit("\xC3\x89"))));
  // With the marker on the source and a plain target, the same spelling still matches.
  EXPECT_TRUE(CI(Lit("x")).is_assignable_to(Lit("x")));
}

TEST(Assignability, Canonicalize) {
  ValueType target = U({Lit("ARTWORK"), Num(), Lit("OVERLAY")});
  EXPECT_EQ(D(Lit("artwork").canonicalize_string_literal(target)), D(Lit("ARTWORK")));
  EXPECT_EQ(D(Lit("artworks").canonicalize_string_literal(target)), D(Lit("artworks")));
  // Both spellings become `OVERLAY` and merge into one member, while nil passes through unchanged.
  EXPECT_EQ(D(U({Lit("overlay"), Lit("OVERLAY"), Nil()}).canonicalize_string_literal(target)),
            D(U({Lit("OVERLAY"), Nil()})));
  EXPECT_EQ(D(Sec(Lit("overlay")).canonicalize_string_literal(target)), D(Sec(Lit("OVERLAY"))));
  // A secret target is not searched for spellings, so `a` stays as it is, whereas a secret source
  // is rewritten inside its wrapper.
  EXPECT_EQ(D(Lit("a").canonicalize_string_literal(Sec(Lit("A")))), D(Lit("a")));
  ASSERT_NE(find_case_insensitive_literal(target, "Overlay"), nullptr);
  // The result points at the target's own spelling, and is null when no literal matches, hence the
  // ASSERT before it is dereferenced.
  EXPECT_EQ(*find_case_insensitive_literal(target, "Overlay"), "OVERLAY");
  EXPECT_EQ(find_case_insensitive_literal(Str(), "x"), nullptr);
}

}  // namespace
}  // namespace orvane::core

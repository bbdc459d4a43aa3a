// Resolved overloads, their equality with opaque annotation types, and guards.
#include "core/overload.hpp"

#include <gtest/gtest.h>

#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

// Stands in for an annotation type that the overload code does not know. The defaulted equality
// compares the text, which the duplicate checks below depend on.
struct FakeAnnotation {
  std::string text;
  friend bool operator==(const FakeAnnotation&, const FakeAnnotation&) = default;
};

// The helpers under test accept this local type, so they need no particular function class, just
// an overloads list.
struct FakeFunction {
  std::vector<ResolvedOverload> overloads;
};

TEST(ResolvedOverload, ReturnTypeAt) {
  ResolvedOverload o;
  o.returns = {Num(), Str()};
  o.has_vararg_tail = true;
  EXPECT_EQ(D(o.return_type_at(0)), "Number");
  // With a vararg tail the last return type repeats: there are two returns, so positions 2 and 9
  // both answer with the type at position 1. Without the tail, a position past the end is Nil.
  for (std::size_t i : {1u, 2u, 9u}) EXPECT_EQ(D(o.return_type_at(i)), "String(None)");
  o.has_vararg_tail = false;
  EXPECT_EQ(D(o.return_type_at(2)), "Nil");
  EXPECT_EQ(D(ResolvedOverload{}.return_type_at(0)), "Nil");
  ResolvedOverload tail_only;
  // The tail flag has nothing to repeat when the returns are empty, so the answer is Nil and no
  // element is read.
  tail_only.has_vararg_tail = true;
  EXPECT_EQ(D(tail_only.return_type_at(3)), "Nil");
}

TEST(ResolvedOverload, AddUnique) {
  ResolvedOverload base;
  base.params.push_back({"unit", Str(), false});
  base.params.push_back({"x", std::nullopt, true});
  base.returns = {Num()};
  base.returns_raw.emplace_back(FakeAnnotation{"number"});
  FakeFunction f;
  add_unique_overload(f, base);
  // The second add finds an equal overload and leaves the list at one.
  add_unique_overload(f, base);
  EXPECT_EQ(f.overloads.size(), 1u);

  ResolvedOverload described = base;
  described.description = "other";
  add_unique_overload(f, described);
  EXPECT_EQ(f.overloads.size(), 2u);

  // Each field takes part in equality.
  std::vector<ResolvedOverload> variants(6, base);
  // Each variant changes one field of base. None may equal base, the described overload or another
  // variant, so the list grows from 2 to 2 + 6 = 8.
  variants[0].params[1].typ = Any();  // absent type differs from Any
  variants[1].returns_raw[0] = AnnotationTypeBox(FakeAnnotation{"integer"});
  // The text is the same as in base, but it is held as a std::string, so the box has to compare
  // the held type as well as the value.
  variants[2].returns_raw[0] = AnnotationTypeBox(std::string("number"));  // another annotation type
  // emplace makes a present but empty value, which must differ from an absent one.
  variants[3].returns_self_type_args.emplace();
  variants[4].is_vararg = true;
  variants[5].params[0].name = "Unit";
  for (auto& v : variants) add_unique_overload(f, v);
  EXPECT_EQ(f.overloads.size(), 8u);
  // A separate copy is moved in, so the stored element it should match stays intact.
  ResolvedOverload copy = f.overloads[3];
  add_unique_overload(f, std::move(copy));
  EXPECT_EQ(f.overloads.size(), 8u);
}

TEST(ResolvedOverload, ReturnOnlyMayReturnNil) {
  ResolvedOverload not_return_only;
  not_return_only.returns = {Nil()};
  ResolvedOverload return_only;
  return_only.is_return_only = true;
  return_only.returns = {Num(), U({Str(), Nil()})};
  FakeFunction f;
  f.overloads = {not_return_only};
  // The second argument is a return position. The overload returns Nil there, but it is not
  // return-only and so does not count.
  EXPECT_FALSE(return_only_overload_may_return_nil(f, 0));
  f.overloads.push_back(return_only);
  // Position 0 of the return-only overload is Number. Position 1 is a union with nil and answers
  // true.
  EXPECT_FALSE(return_only_overload_may_return_nil(f, 0));
  EXPECT_TRUE(return_only_overload_may_return_nil(f, 1));
  EXPECT_TRUE(return_only_overload_may_return_nil(f, 2));  // past the returns: Nil
}

TEST(GuardCondition, Negation) {
  using K = GuardCondition::Kind;
  EXPECT_EQ(GuardCondition::truthy().negated().kind(), K::Falsy);
  EXPECT_EQ(GuardCondition::falsy().negated().kind(), K::Truthy);
  EXPECT_EQ(GuardCondition::non_nil().negated().kind(), K::Nil);
  EXPECT_EQ(GuardCondition::nil().negated().kind(), K::NonNil);
  auto neg = GuardCondition::type_is("string").negated();
  EXPECT_EQ(neg.kind(), K::TypeIsNot);
  EXPECT_EQ(neg.type_name(), "string");
  // Negating twice gives back the same condition, with the type name kept.
  EXPECT_EQ(neg.negated(), GuardCondition::type_is("string"));
}

}  // namespace
}  // namespace orvane::core

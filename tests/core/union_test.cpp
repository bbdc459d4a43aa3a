// Union building: flattening, duplicates, Any, literal and secret absorption.
#include <gtest/gtest.h>

#include <random>

#include "core/union_detail.hpp"
#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

TEST(UnionOf, Normalisation) {
  struct Case { std::vector<ValueType> in; ValueType want; };
  std::vector<Case> cases;
  auto add = [&](std::vector<ValueType> in, ValueType want) { cases.push_back({std::move(in), std::move(want)}); };
  add({}, U({}));
  add({Sec(U({Num(), Str()}))}, Sec(U({Num(), Str()})));
  add({I({Num()})}, I({Num()}));
  add({U({Num(), Num()})}, Num());
  // A lone union comes back as it is only when the steps would rebuild it unchanged.
  add({U({Str(), Nil()})}, U({Str(), Nil()}));
  add({U({Nil(), Fn(1), Tbl()})}, U({Nil(), Fn(1), Tbl()}));
  add({U({Fn(1), Nil(), Fn(1)})}, U({Fn(1), Nil()}));
  add({U({Lit("a"), Str(), Nil()})}, U({Str(), Nil()}));
  add({U({Tbl(1), Tbl()})}, Tbl());
  add({U({True(), False()})}, Bool());
  add({U({Num(), Any()})}, Any());
  add({U({Str(), Sec(Str())})}, Sec(Str()));
  add({U({Num(), ValueType::thread()}), ValueType::thread(), ValueType::userdata()},
      U({Num(), ValueType::thread(), ValueType::userdata()}));
  // One level only: a union nested inside a union member stays.
  add({U({Num(), U({Str(), Nil()})})}, U({Num(), U({Str(), Nil()})}));
  add({Nil(), Any(), Str()}, U({Any(), Nil()}));
  add({Any(), Str()}, Any());
  add({Sec(Any()), Str()}, U({Sec(Any()), Str()}));
  add({True(), Str(), False()}, U({Str(), Bool()}));
  add({Bool(), Num()}, U({Num(), Bool()}));
  add({True(), True()}, True());
  add({True(), Num()}, U({True(), Num()}));
  add({Lit("a"), Str(), Lit("b")}, Str());
  add({Lit("a"), Lit("A")}, U({Lit("a"), Lit("A")}));
  add({CI(Lit("a")), Str()}, Str());
  add({Num(), NumLit("3")}, Num());
  add({Tbl(1), Tbl()}, Tbl());
  add({Fn(1), Fn()}, U({Fn(1), Fn()}));
  add({Tbl(), Shape({})}, U({Tbl(), Shape({})}));
  add({Str(), KeyOf("K")}, U({Str(), KeyOf("K")}));
  add({Sec(Str()), Str()}, Sec(Str()));
  add({Str(), Sec(Str())}, Sec(Str()));
  add({Sec(Str()), Lit("x")}, U({Sec(Str()), Lit("x")}));
  add({Sec(True()), Sec(False()), Nil()}, U({Nil(), Sec(Bool())}));
  add({Sec(Lit("a")), Sec(Str()), Num()}, U({Num(), Sec(Str())}));
  for (auto& c : cases) {
    std::string in;
    for (const auto& t : c.in) in += D(t) + " ";
    EXPECT_EQ(D(ValueType::union_of(std::move(c.in))), D(c.want)) << in;
  }
  EXPECT_EQ(D(ValueType::union_pair(Num(), Nil())), "Union([Number, Nil])");
}

TEST(UnionOf, LargeListsUseFirstSeenOrder) {
  std::vector<ValueType> in;
  for (int i = 0; i < 20; ++i) in.push_back(Lit("s" + std::to_string(i)));
  in.push_back(Lit("s0"));
  in.push_back(NumLit("s0"));  // another key kind with the same text stays
  ValueType u = ValueType::union_of(std::move(in));
  ASSERT_TRUE(u.is(TypeKind::Union));
  ASSERT_EQ(u.members().size(), 21u);
  EXPECT_EQ(D(u.members()[0]), "String(Some(\"s0\"))");
  EXPECT_EQ(D(u.members()[19]), "String(Some(\"s19\"))");
  EXPECT_EQ(D(u.members()[20]), "NumberLiteral(\"s0\")");
}

// Members drawn from a small pool so that duplicates and absorptions are frequent.
ValueType random_type(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> pick(0, depth > 0 ? 17 : 14);
  switch (pick(rng)) {
    case 0: return Nil();
    case 1: return Bool();
    case 2: return rng() % 2 ? True() : False();
    case 3: return Num();
    case 4: return NumLit(std::to_string(rng() % 5));
    case 5: return Str();
    case 6: return Lit(std::string(1, static_cast<char>('a' + rng() % 6)));
    case 7: return Tbl(rng() % 4);
    case 8: return Tbl();
    case 9: return Fn(rng() % 4);
    case 10: return TV(rng() % 2 ? "T" : "U");
    case 11: return ValueType::userdata();
    case 12: return rng() % 8 == 0 ? Any() : KeyOf("K");
    case 13: return Alias("A", Num());
    case 14: return CI(Lit("x"));
    case 15: return Sec(random_type(rng, depth - 1));
    case 16: return U({random_type(rng, depth - 1), random_type(rng, depth - 1)});
    default: return I({random_type(rng, depth - 1)});
  }
}

TEST(UnionOf, HashedPathMatchesPairwisePath) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    std::vector<ValueType> in;
    const int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) in.push_back(random_type(rng, 2));
    ValueType hashed = detail::union_of_impl(in, 0);
    ValueType pairwise = detail::union_of_impl(in, static_cast<std::size_t>(-1));
    ValueType normal = ValueType::union_of(in);
    ASSERT_EQ(D(hashed), D(pairwise));
    ASSERT_EQ(D(normal), D(pairwise));
  }
}

}  // namespace
}  // namespace orvane::core

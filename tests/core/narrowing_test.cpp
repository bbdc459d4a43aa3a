// Narrowing to and excluding by a narrowing type, with enumeration tables.
#include <gtest/gtest.h>

#include <map>

#include "platform/invariant.hpp"
#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

// Table 1 is a number enumeration, 2 a string enumeration, 3 a plain table.
class FakeTables : public NarrowContext {
 public:
  // An unknown index stops instead of answering 0, which would pass for a plain table. The last
  // test relies on this.
  std::uint8_t table_enum_kind(TableIndex t) const override {
    auto it = kinds_.find(t.value());
    if (it == kinds_.end()) platform::invariant_stop("table index out of range");
    return it->second;
  }

 private:
  std::map<std::uint64_t, std::uint8_t> kinds_{{1, 1}, {2, 2}, {3, 0}};
};

TEST(Narrowing, NarrowToType) {
  FakeTables ctx;
  // Each row reads as t narrowed by n gives want.
  struct Case { ValueType t, n, want; };
  std::vector<Case> cases;
  auto add = [&](ValueType t, ValueType n, ValueType want) { cases.push_back({std::move(t), std::move(n), std::move(want)}); };
  add(U({Num(), Str(), Nil()}), Num(), Num());
  // No member is a table, so the narrowing type itself is the result.
  add(U({Num(), Str(), Nil()}), Tbl(), Tbl());
  add(Lit("ok"), Str(), Lit("ok"));
  add(CI(Lit("ok")), Str(), CI(Lit("ok")));
  add(Str(), Lit("ok"), Lit("ok"));
  // A number enumeration counts as a number and keeps its index here. Narrowed to a table, in the
  // next row, it becomes the bare table type, while plain table 3 stays Tbl(3).
  add(Tbl(1), Num(), Tbl(1));
  add(Tbl(1), Tbl(), Tbl());
  add(Tbl(2), Str(), Tbl(2));
  add(Tbl(2), Num(), Num());
  add(Tbl(3), Tbl(), Tbl(3));
  add(Tbl(), Tbl(3), Tbl());
  // Secret-any drops nil from the union and wraps what is left. A type that is only nil stays nil,
  // as the next row shows.
  add(U({Nil(), Str()}), Sec(Any()), Sec(Str()));
  add(Nil(), Sec(Any()), Nil());
  add(Sec(Num()), U({Sec(Any()), Tbl()}), Sec(Num()));
  add(Sec(Num()), Num(), Sec(Num()));
  add(Num(), Sec(Num()), Sec(Num()));  // a Secret narrowing type other than secret-any matches nothing
  add(U({NumLit("1"), Lit("x"), True()}), Num(), NumLit("1"));
  add(U({Alias("A", Bool()), Fn(2)}), U({Bool(), Fn()}), U({Alias("A", Bool()), Fn(2)}));
  // An empty union as the narrowing type leaves an empty union, not the original type.
  add(U({Num(), Str()}), U({}), U({}));
  for (const auto& c : cases) {
    EXPECT_EQ(D(c.t.narrow_to_type(c.n, ctx)), D(c.want)) << D(c.t) << " by " << D(c.n);
  }
}

TEST(Narrowing, Exclude) {
  FakeTables ctx;
  // want is the answer of exclude_type and checked that of exclude_type_checked. They part where
  // nothing is left, as in Number minus Number: the first says Nil, the second nullopt. Number or
  // nil minus Number gives Nil from both, because nil really remains.
  struct Case { ValueType t, x, want; std::optional<ValueType> checked; };
  std::vector<Case> cases;
  auto add = [&](ValueType t, ValueType x, ValueType want, std::optional<ValueType> checked) {
    cases.push_back({std::move(t), std::move(x), std::move(want), std::move(checked)});
  };
  add(U({Nil(), Num()}), Nil(), Num(), Num());
  add(Num(), Num(), Nil(), std::nullopt);
  // Taking one literal out of Number leaves Number, since the other numbers are still possible.
  add(Num(), NumLit("5"), Num(), Num());
  add(NumLit("5"), NumLit("5"), Nil(), Nil());
  // Excluding secret-any strips the wrapper and keeps the member: a secret string becomes a plain
  // string.
  add(U({Sec(Str()), Nil()}), Sec(Any()), U({Str(), Nil()}), U({Str(), Nil()}));
  add(U({Sec(Str()), Nil()}), U({Sec(Any()), Nil()}), Str(), Str());
  add(U({Num(), Nil()}), Num(), Nil(), Nil());
  add(Lit("a"), Str(), Nil(), std::nullopt);
  add(Lit("a"), U({Lit("a"), Lit("b")}), Nil(), Nil());
  // Table 1 is a number enumeration, so excluding Number removes it as well.
  add(U({Tbl(1), Str()}), Num(), Str(), Str());
  add(Bool(), Bool(), Nil(), std::nullopt);
  for (const auto& c : cases) {
    EXPECT_EQ(D(c.t.exclude_type(c.x, ctx)), D(c.want)) << D(c.t) << " minus " << D(c.x);
    EXPECT_EQ(to_debug_string(c.t.exclude_type_checked(c.x, ctx)), to_debug_string(c.checked))
        << D(c.t) << " minus " << D(c.x);
  }
}

TEST(Narrowing, UnknownTableStopsTheUnitOfWork) {
  FakeTables ctx;
  // 99 is not in the fake's map, so the error has to travel from the context callback out through
  // narrow_matches.
  EXPECT_THROW(Tbl(99).narrow_matches(Num(), ctx), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::core

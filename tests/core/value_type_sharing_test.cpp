// ValueType copies share their node until one is written, also across threads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <latch>
#include <thread>

#include "core/value_type.hpp"
#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

FunctionShape two_param_sig() {
  FunctionShape f;
  f.params.push_back(ShapeParam{"a", U({Num(), Nil()}), false});
  f.params.push_back(ShapeParam{"b", Lit("x"), true});
  f.returns.push_back(Sec(Str()));
  return f;
}

ValueType sample_shape() {
  TableShape s = TableShape::create({{"k", U({Lit("a"), Lit("b")})}, {"n", Num()}}, {});
  s.value_type = Sec(Num());
  return ValueType::table_shape(std::move(s));
}

struct WriteCase {
  std::string_view name;
  std::function<ValueType()> make;
  std::function<void(ValueType&)> write;
};

std::vector<WriteCase> write_cases() {
  std::vector<WriteCase> cases;
  auto add = [&](std::string_view name, std::function<ValueType()> make, std::function<void(ValueType&)> write) {
    cases.push_back({name, std::move(make), std::move(write)});
  };
  auto nested_union = [] { return U({Lit("a"), Sec(U({Num(), Lit("b")})), Alias("A", Lit("c"))}); };
  // Writes through the `_mut` accessors, one level and nested (each level detaches on its own).
  add("members_mut", nested_union, [](ValueType& t) { t.members_mut()[0] = Lit("z"); });
  add("members_mut grows", [] { return I({TV("T"), KeyOf("K")}); },
      [](ValueType& t) { t.members_mut().push_back(Nil()); });
  add("members_mut nested", nested_union,
      [](ValueType& t) { t.members_mut()[1].inner_mut().members_mut().push_back(Nil()); });
  add("inner_mut secret", [] { return Sec(Lit("a")); }, [](ValueType& t) { t.inner_mut() = Num(); });
  add("inner_mut case-insensitive", [] { return CI(U({Lit("a"), Lit("b")})); },
      [](ValueType& t) { t.inner_mut().members_mut().pop_back(); });
  add("inner_mut alias", [] { return Alias("A", Sec(Num())); }, [](ValueType& t) { t.inner_mut().inner_mut() = Str(); });
  add("function_shape_mut", [] { return ValueType::function_sig(two_param_sig()); }, [](ValueType& t) {
    auto& f = t.function_shape_mut();
    f.params[0].ty.members_mut()[1] = Bool();
    f.returns[0].inner_mut() = Nil();
    f.is_vararg = true;
  });
  add("table_shape_mut", sample_shape, [](ValueType& t) {
    auto& s = t.table_shape_mut();
    s.fields[0].type.members_mut().push_back(Lit("c"));
    s.value_type->inner_mut() = Str();
  });
  add("table_shape_mut fields", sample_shape, [](ValueType& t) { t.table_shape_mut().fields.pop_back(); });
  // Takers and the transforms built on them move parts out only of a node held alone.
  add("into_inner", [] { return Sec(U({Num(), Lit("b")})); }, [](ValueType& t) { t = std::move(t).into_inner(); });
  add("into_members", nested_union,
      [](ValueType& t) { t = ValueType::intersection(std::move(t).into_members()); });
  add("into_unwrapped", [] { return Alias("A", Sec(CI(Lit("a")))); },
      [](ValueType& t) { t = std::move(t).into_unwrapped(); });
  add("widen_number_literals", [] { return Sec(U({NumLit("1"), NumLit("2"), Lit("a")})); },
      [](ValueType& t) { t = std::move(t).widen_number_literals(); });
  add("make_secret", [] { return U({Lit("a"), Num(), Tbl()}); }, [](ValueType& t) { t = std::move(t).make_secret(); });
  add("make_case_insensitive", [] { return U({Lit("a"), CI(Lit("b")), Num()}); },
      [](ValueType& t) { t = std::move(t).make_case_insensitive(); });
  add("union_of flattening", nested_union, [](ValueType& t) { t = ValueType::union_pair(std::move(t), Nil()); });
  return cases;
}

TEST(ValueTypeSharing, WriteToOneHolderNeverShowsInTheOther) {
  for (const auto& c : write_cases()) {
    SCOPED_TRACE(c.name);
    const std::string want = D(c.make());
    // The copy is written, then the original.
    for (bool write_copy : {true, false}) {
      ValueType original = c.make();
      ValueType copy = original;
      EXPECT_TRUE(copy.shares_node(original));
      ValueType& written = write_copy ? copy : original;
      const ValueType& kept = write_copy ? original : copy;
      c.write(written);
      EXPECT_EQ(D(kept), want);
      EXPECT_NE(D(written), want);  // the write did something
      EXPECT_FALSE(written.shares_node(kept));
    }
  }
}

TEST(ValueTypeSharing, SoleHolderIsWrittenInPlace) {
  ValueType t = U({Lit("a"), Num()});
  const ValueType* members = t.members().data();
  t.members_mut()[1] = Nil();
  EXPECT_EQ(t.members().data(), members);
  {
    ValueType copy = t;
    t.members_mut()[1] = Bool();
    EXPECT_NE(t.members().data(), members);  // shared: written on a copy
    EXPECT_EQ(copy.members().data(), members);
    members = t.members().data();
  }
  t.members_mut()[1] = Str();
  EXPECT_EQ(t.members().data(), members);
  EXPECT_EQ(D(t), "Union([String(Some(\"a\")), String(None)])");
}

TEST(ValueTypeSharing, EqualityOfSharedNodeIsImmediate) {
  std::vector<ValueType> members(1'000'000, Num());
  members.back() = Lit("last");
  const ValueType big = U(std::move(members));
  const ValueType copy = big;
  // Structural comparison of a million members, ten thousand times, would take many seconds.
  const auto start = std::chrono::steady_clock::now();
  int done = 0;
  for (; done < 10'000; ++done) {
    if (!(copy == big)) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) break;
  }
  EXPECT_EQ(done, 10'000);

  // Distinct nodes still compare by structure, and a written copy stops being equal.
  ValueType rebuilt = U(std::vector<ValueType>(big.members().begin(), big.members().end()));
  EXPECT_FALSE(rebuilt.shares_node(big));
  EXPECT_EQ(rebuilt, big);
  EXPECT_EQ(rebuilt.hash(), big.hash());
  rebuilt.members_mut().back() = Lit("other");
  EXPECT_NE(rebuilt, big);
}

// Copies are taken, handed to another thread, written and dropped there while
// every thread reads the same original. A lost count shows as a use after free
// (sanitizer build) or as a shared node left behind at the end.
TEST(ValueTypeSharing, CopiesAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kCopies = 5'000;
  ValueType original = U({Sec(U({Lit("a"), Lit("b")})), ValueType::function_sig(two_param_sig()), sample_shape()});
  const std::string want = D(original);
  std::vector<std::vector<ValueType>> made(kThreads);
  std::latch all_made(kThreads);
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      auto& mine = made[static_cast<std::size_t>(i)];
      for (int n = 0; n < kCopies; ++n) {
        mine.push_back(original);
        ValueType inner = original.members()[0].inner();  // a copy of a part
        if (n % 7 == 0) inner.members_mut().push_back(Nil());
      }
      all_made.arrive_and_wait();
      // Drop the copies another thread took, after writing some of them.
      auto& theirs = made[static_cast<std::size_t>((i + 1) % kThreads)];
      for (std::size_t n = 0; n < theirs.size(); ++n) {
        if (n % 3 == 0) theirs[n].members_mut()[0].inner_mut().members_mut()[0] = Num();
        else if (!(theirs[n] == original)) ++mismatches[static_cast<std::size_t>(i)];
      }
      theirs.clear();
    });
  }
  for (auto& t : threads) t.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
  EXPECT_EQ(D(original), want);
  // Every copy was dropped: the original holds its nodes alone again and is written in place.
  const ValueType* members = original.members().data();
  const ValueType* inner_members = original.members()[0].inner().members().data();
  original.members_mut()[0].inner_mut().members_mut()[0] = Num();
  EXPECT_EQ(original.members().data(), members);
  EXPECT_EQ(original.members()[0].inner().members().data(), inner_members);
}

}  // namespace
}  // namespace orvane::core

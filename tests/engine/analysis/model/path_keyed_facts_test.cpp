// The per-scope fact containers keep their path keys in root-and-name order through
// every kind of insertion, removal, copy and move.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/scope_facts.hpp"

namespace orvane::engine::analysis::model {
namespace {

const SymbolIndex A(1);
const SymbolIndex B(2);

FactTarget key(SymbolIndex root, std::vector<std::string> names) { return FactTarget::path(root, std::move(names)); }

// The answer of the order, as plain keys.
template <class Facts>
std::vector<FactTarget> below(const Facts& facts, SymbolIndex root, std::vector<std::string> prefix) {
  std::vector<FactTarget> out;
  for (const PathTarget* p : facts.paths_below(root, prefix)) out.emplace_back(*p);
  return out;
}

TEST(PathKeyedFacts, OrderFollowsEveryChange) {
  struct Case {
    const char* name;
    std::function<void(FlagFacts&)> change;
    std::vector<FactTarget> expected;  // below (A, {"x"})
  };
  const auto seed = [](FlagFacts& f) {
    f.insert(key(A, {"x", "z"}));
    f.insert(key(A, {"x", "b", "c"}));
    f.insert(key(A, {"x"}));
    f.insert(key(A, {"xy", "a"}));
    f.insert(key(B, {"x", "a"}));
    f.insert(FactTarget::symbol(A));
  };
  const Case cases[] = {
      {"inserted keys, the prefix itself and neighbours left out", [](FlagFacts&) {},
       {key(A, {"x", "b", "c"}), key(A, {"x", "z"})}},
      {"a repeated insert adds nothing", [](FlagFacts& f) { EXPECT_FALSE(f.insert(key(A, {"x", "z"})).second); },
       {key(A, {"x", "b", "c"}), key(A, {"x", "z"})}},
      {"emplace", [](FlagFacts& f) { f.emplace(PathTarget{A, {"x", "a"}}); },
       {key(A, {"x", "a"}), key(A, {"x", "b", "c"}), key(A, {"x", "z"})}},
      {"erase by key", [](FlagFacts& f) { EXPECT_EQ(f.erase(key(A, {"x", "z"})), 1u); },
       {key(A, {"x", "b", "c"})}},
      {"erase of an absent key", [](FlagFacts& f) { EXPECT_EQ(f.erase(key(A, {"x", "q"})), 0u); },
       {key(A, {"x", "b", "c"}), key(A, {"x", "z"})}},
      {"erase by position", [](FlagFacts& f) { f.erase(f.find(key(A, {"x", "b", "c"}))); }, {key(A, {"x", "z"})}},
      {"clear", [](FlagFacts& f) { f.clear(); }, {}},
      {"copy assignment from another scope's facts",
       [](FlagFacts& f) {
         FlagFacts other;
         other.insert(key(A, {"x", "w"}));
         f = other;
       },
       {key(A, {"x", "w"})}},
      {"move assignment",
       [](FlagFacts& f) {
         FlagFacts other;
         other.insert(key(A, {"x", "v"}));
         f = std::move(other);
       },
       {key(A, {"x", "v"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlagFacts facts;
    seed(facts);
    c.change(facts);
    EXPECT_EQ(below(facts, A, {"x"}), c.expected);
  }
}

// A copy answers from its own keys: the original may change or go away.
TEST(PathKeyedFacts, CopiesAndMovesOwnTheirOrder) {
  auto original = std::make_unique<FlagFacts>();
  original->insert(key(A, {"x", "y"}));
  FlagFacts copy(*original);
  original->erase(key(A, {"x", "y"}));
  original->insert(key(A, {"x", "z"}));
  original.reset();
  EXPECT_EQ(below(copy, A, {"x"}), std::vector<FactTarget>{key(A, {"x", "y"})});

  PerScope<FlagFacts> per_scope;
  per_scope[ScopeIndex(0)] = copy;
  for (std::uint64_t s = 1; s < 64; ++s) per_scope[ScopeIndex(s)].insert(key(B, {"n" + std::to_string(s), "m"}));
  PerScope<FlagFacts> moved = std::move(per_scope);
  EXPECT_EQ(below(moved.at(ScopeIndex(0)), A, {"x"}), std::vector<FactTarget>{key(A, {"x", "y"})});
  EXPECT_EQ(below(moved.at(ScopeIndex(5)), B, {"n5"}), std::vector<FactTarget>{key(B, {"n5", "m"})});
  EXPECT_TRUE(copy == moved.at(ScopeIndex(0)));
}

// The key order is the order of the name lists as std::vector<std::string> compares them:
// bytes as unsigned, a shorter name or list first, long names through the same rule.
TEST(PathKeyedFacts, KeyOrderIsTheNameListsOrder) {
  const std::string long_a(40, 'a');
  const std::vector<std::vector<std::string>> lists = {
      {},
      {""},
      {"", "a"},
      {"a"},
      {"a", ""},
      {"a", "b"},
      {"ab"},
      {"a\x7f"},
      {"a\x80"},
      {"a\xff", "z"},
      {"B"},
      {"b"},
      {long_a},
      {long_a + "a"},
      {long_a + "b", "c"},
      {long_a.substr(0, 33) + "\xe9"},
      {"f10"},
      {"f9"},
      // Heads tie: eight equal bytes, or a NUL byte against the padding.
      {"abcdefgh"},
      {"abcdefgh", "a"},
      {"abcdefgha"},
      {"abcdefgh\x01"},
      {std::string("a\0", 2)},
      {std::string("a\0", 2), "b"},
      {std::string("a\0b", 3)},
  };
  const PathKeyLess less;
  for (const auto& a : lists) {
    for (const auto& b : lists) {
      const PathTarget pa{A, a};
      const PathTarget pb{A, b};
      SCOPED_TRACE(::testing::PrintToString(a) + " vs " + ::testing::PrintToString(b));
      EXPECT_EQ(less(PathKeyEntry(&pa), PathKeyEntry(&pb)), a < b);
      EXPECT_EQ(less(PathKeyEntry(&pa), PathKeyLess::Probe{A, b}), a < b);
      EXPECT_EQ(less(PathKeyLess::Probe{A, a}, PathKeyEntry(&pb)), a < b);
    }
  }
  // The root orders first, whatever the names.
  const PathTarget low{A, {"z"}};
  const PathTarget high{B, {"a"}};
  EXPECT_TRUE(less(PathKeyEntry(&low), PathKeyEntry(&high)));
  EXPECT_FALSE(less(PathKeyEntry(&high), PathKeyEntry(&low)));
}

// Path values: replacing a value keeps one key; the value map answers like the flag set.
TEST(PathKeyedFacts, PathValuesReplaceWithoutRepeats) {
  PathValueFacts values;
  EXPECT_TRUE(values.insert_or_assign(key(A, {"p", "q"}), ExprId(1)).second);
  EXPECT_FALSE(values.insert_or_assign(key(A, {"p", "q"}), ExprId(2)).second);
  values.emplace(key(A, {"p"}), ExprId(3));
  EXPECT_EQ(values.find(key(A, {"p", "q"}))->second, ExprId(2));
  EXPECT_EQ(below(values, A, {"p"}), std::vector<FactTarget>{key(A, {"p", "q"})});
  values.erase(key(A, {"p", "q"}));
  EXPECT_TRUE(below(values, A, {"p"}).empty());
  EXPECT_EQ(values.size(), 1u);
}

}  // namespace
}  // namespace orvane::engine::analysis::model

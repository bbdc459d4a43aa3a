// The per-scope log against a map of lists pushed with the same values: interleaved scopes,
// scopes left empty, ids far past the dense range (a store's), and growth in between reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "engine/analysis/per_scope_log.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ScopeIndex;

std::vector<int> listed(const PerScopeLog<int>& log, ScopeIndex scope) {
  std::vector<int> out;
  log.for_each(scope, [&](int v) { out.push_back(v); });
  return out;
}

TEST(PerScopeLog, ListsEachScopesValuesInPushOrder) {
  const std::vector<ScopeIndex> scopes = {ScopeIndex(0),    ScopeIndex(1),           ScopeIndex(7),
                                          ScopeIndex(300),  ScopeIndex::global(0),   ScopeIndex::global(5),
                                          ScopeIndex(1u << 31)};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, scopes.size() - 1);
  PerScopeLog<int> log;
  std::map<std::uint64_t, std::vector<int>> model;
  const auto expect_all = [&](int pushed) {
    for (ScopeIndex scope : scopes) {
      const std::vector<int>& want = model[scope.value()];
      EXPECT_EQ(listed(log, scope), want) << "scope " << scope.value() << " after " << pushed;
      EXPECT_EQ(log.has_any(scope), !want.empty()) << "scope " << scope.value() << " after " << pushed;
    }
    // Never pushed: a dense id between the used ones, one past them, a far one.
    for (ScopeIndex absent : {ScopeIndex(2), ScopeIndex(301), ScopeIndex(5000), ScopeIndex::global(1)}) {
      EXPECT_TRUE(listed(log, absent).empty()) << absent.value();
      EXPECT_FALSE(log.has_any(absent)) << absent.value();
    }
  };
  expect_all(0);
  for (int i = 1; i <= 400; ++i) {
    // Scope 7 stays empty until late: its slot exists (the dense list grew past it) but holds nothing.
    ScopeIndex scope = scopes[pick(rng)];
    if (scope == ScopeIndex(7) && i < 350) scope = ScopeIndex(1);
    log.push(scope, i);
    model[scope.value()].push_back(i);
    if (i % 50 == 0 || i == 349 || i == 351) expect_all(i);
  }
}

// The branch scopes of a long if-chain are walked last first: ids far past the dense list
// arrive in falling order, then the list grows past them.
TEST(PerScopeLog, IdsArrivingInFallingOrder) {
  PerScopeLog<int> log;
  for (int id = 3000; id >= 1; --id) log.push(ScopeIndex(static_cast<std::uint64_t>(id)), id);
  for (int id = 3000; id >= 1; id -= 7) EXPECT_EQ(listed(log, ScopeIndex(static_cast<std::uint64_t>(id))), std::vector<int>{id});
  for (int id = 0; id <= 6000; ++id) log.push(ScopeIndex(static_cast<std::uint64_t>(id)), -id);
  for (int id : {1, 2, 1500, 2999, 3000})
    EXPECT_EQ(listed(log, ScopeIndex(static_cast<std::uint64_t>(id))), (std::vector<int>{id, -id})) << id;
  EXPECT_EQ(listed(log, ScopeIndex(0)), std::vector<int>{0});
  EXPECT_EQ(listed(log, ScopeIndex(6000)), std::vector<int>{-6000});
  EXPECT_FALSE(log.has_any(ScopeIndex(6001)));
}

}  // namespace
}  // namespace orvane::engine::analysis

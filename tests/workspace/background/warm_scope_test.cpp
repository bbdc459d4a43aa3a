// What a warm-up covers, and how two requests for one combine.
#include "workspace/background/warm_scope.hpp"

#include <gtest/gtest.h>

namespace orvane::workspace {
namespace {

// Merging with unchanged gives the other scope, merging with full gives full, and two incremental
// scopes unite their names. The mixed pairs appear in both orders, since the result must not
// depend on which request came first.
TEST(WarmScope, Merge) {
  const auto u = WarmScope::unchanged();
  const auto f = WarmScope::full();
  const auto ab = WarmScope::incremental({"A", "B"});
  const auto bc = WarmScope::incremental({"B", "C"});
  struct Case {
    WarmScope kept, added, merged;
  };
  const Case cases[] = {
      {u, u, u},
      {u, ab, ab},
      {ab, u, ab},
      {ab, bc, WarmScope::incremental({"A", "B", "C"})},
      {ab, f, f},
      {f, ab, f},
      {f, u, f},
      {u, f, f},
  };
  for (const auto& c : cases) EXPECT_EQ(WarmScope::merge(c.kept, c.added), c.merged);
}

}  // namespace
}  // namespace orvane::workspace

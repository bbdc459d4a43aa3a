// The fixture itself: a snippet builds and resolves with the default hooks.
#include <gtest/gtest.h>

#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

TEST(ResolveFixture, BuildsAndResolvesASnippet) {
  Resolved r = resolve_source("local a = 1\nlocal b = a\n");
  EXPECT_TRUE(r.symbol_named("a").has_value());
  EXPECT_TRUE(r.symbol_named("b").has_value());
  EXPECT_FALSE(r.symbol_named("c").has_value());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

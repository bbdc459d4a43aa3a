// The main loop's adoption of warm-up results.
#include <gtest/gtest.h>

#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/main_loop/warm_up.hpp"

namespace orvane::server::lsp {
namespace {

// Hands finished warm-up results to adopt_warm_result and checks what the server state keeps. A
// result carries the generation it was made for: if the state has moved past it, its list is
// dropped and the call returns false; otherwise the list replaces the stored one. The in-flight
// flag is cleared both ways. A diagnostics refresh is asked for only when the client flags allow
// it.
struct Loop {
  Connection connection;
  ServerState state;
  ClientFlags flags;
  LoopContext ctx{.connection = connection, .state = state, .flags = flags};
  // Setting the flag after ctx is built still works because ctx refers to flags instead of holding
  // a copy.
  explicit Loop(bool refresh) { flags.diagnostic_refresh = refresh; }
};

WarmResult result_of(std::uint64_t generation, const char* uri) {
  return {generation, WarmFileResults{{uri, StoredDiagnostics(nlohmann::json::array({{{"message", "x"}}}))}}};
}

TEST(WarmAdoption, StaleGenerationIsDroppedButClearsInFlight) {
  Loop loop(true);
  loop.state.bump_generation();
  // Two bumps from 0 bring the state to generation 2, so the result for 1 is too old.
  loop.state.bump_generation();
  loop.state.warm_in_flight = true;
  EXPECT_FALSE(adopt_warm_result(loop.ctx, result_of(1, "file:///old.lua")));
  EXPECT_FALSE(loop.state.warm_in_flight);
  EXPECT_FALSE(loop.state.warm_results);
  EXPECT_EQ(loop.state.warm_generation, 0u);
  EXPECT_FALSE(loop.ctx.refresh_diagnostics);
}

TEST(WarmAdoption, CurrentResultReplacesCacheAndAsksForRefresh) {
  Loop loop(true);
  loop.state.bump_generation();
  loop.state.warm_in_flight = true;
  loop.ctx.startup_warm_pending = true;
  EXPECT_TRUE(adopt_warm_result(loop.ctx, result_of(1, "file:///a.lua")));
  EXPECT_FALSE(loop.state.warm_in_flight);
  EXPECT_FALSE(loop.ctx.startup_warm_pending);
  ASSERT_TRUE(loop.state.warm_results);
  ASSERT_EQ(loop.state.warm_results->size(), 1u);
  EXPECT_EQ(loop.state.warm_results->front().first, "file:///a.lua");
  EXPECT_EQ(loop.state.warm_generation, 1u);
  EXPECT_TRUE(loop.ctx.refresh_diagnostics);

  // A result without a list keeps the stored one.
  EXPECT_TRUE(adopt_warm_result(loop.ctx, WarmResult{1, std::nullopt}));
  EXPECT_EQ(loop.state.warm_results->size(), 1u);
}

TEST(WarmAdoption, WithoutRefreshSupportNothingIsRequested) {
  Loop loop(false);
  // A new state is at generation 0, so this result is current; with no stored list to keep, an
  // empty one is stored.
  EXPECT_TRUE(adopt_warm_result(loop.ctx, WarmResult{0, std::nullopt}));
  ASSERT_TRUE(loop.state.warm_results);
  EXPECT_TRUE(loop.state.warm_results->empty());
  EXPECT_FALSE(loop.ctx.refresh_diagnostics);
}

}  // namespace
}  // namespace orvane::server::lsp

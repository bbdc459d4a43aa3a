// The run state: its locked reads, the report cap, ending it once, and the report offset rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "server/plugins/bridge/lua_file_context.hpp"
#include "server/plugins/bridge/plugin_run.hpp"

namespace orvane::server::plugins::bridge {
namespace {

TEST(PluginRun, ReadsAppendsAndEndsOnce) {
  PluginRun run(PluginRunState{"file:///a.lua", "a.lua", "CODE", {}, nullptr, 0});
  EXPECT_EQ(run.uri(), "file:///a.lua");
  EXPECT_EQ(run.file_name(), "a.lua");
  // Each report starts at its own index, so the last one kept can be recognised later by its start
  // of 999. The cap itself is still inside the limit; the first report past it is dropped.
  for (std::size_t i = 0; i < kMaxReportsPerRun; ++i) EXPECT_EQ(run.append_report("m", i, 0, 2), AppendOutcome::kept);
  EXPECT_EQ(run.append_report("over", 0, 0, 1), AppendOutcome::dropped);
  EXPECT_EQ(run.append_report("over", 0, 0, 1), AppendOutcome::dropped);

  // Taking the state is what ends the run, so the cap has to be tested before this line.
  auto state = run.take();
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(state->diagnostics.size(), kMaxReportsPerRun);
  // Report 999 is still last, so the two extra reports replaced nothing; they appear only in the
  // dropped count. The code comes from the run's state, not from the caller.
  EXPECT_EQ(state->diagnostics.back(), (PluginDiagnostic{"CODE", "m", 999, 0, 2}));
  EXPECT_EQ(state->dropped, 2u);

  // Ended: every read refuses and nothing more is counted.
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(run.upgrade(), nullptr);
  EXPECT_EQ(run.uri(), std::nullopt);
  EXPECT_EQ(run.file_name(), std::nullopt);
  EXPECT_EQ(run.append_report("late", 0, 0, 1), AppendOutcome::run_ended);
  // A second take returns a failure with a message, not an empty state.
  auto again = run.take();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.failure().message, "plugin run ended twice");
}

// Fractions are cut toward zero before the range counts: -0.999 becomes 0 and converts, while -1
// is refused. At the top, 2^64 no longer fits, and NaN and both infinities get the same error.
TEST(ReportOffsets, WholeFractionsAndOutOfRange) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    bool converts;
    std::uint64_t offset;
  } cases[] = {
      {0, true, 0},
      {-0.0, true, 0},
      {7, true, 7},
      {1.5, true, 1},
      {-0.5, true, 0},
      {-0.999, true, 0},
      {18446744073709549568.0, true, 18446744073709549568ull},  // the largest double below 2^64
      {-1, false, 0},
      {-1.5, false, 0},
      {18446744073709551616.0, false, 0},  // 2^64
      {std::nan(""), false, 0},
      {inf, false, 0},
      {-inf, false, 0},
  };
  for (const Case& c : cases) {
    // A starting value that no case expects, so a conversion that never writes its result fails
    // even where the answer is 0.
    std::uint64_t offset = 12345;
    const char* error = report_offset_error(c.value, offset);
    if (c.converts) {
      EXPECT_EQ(error, nullptr) << c.value;
      EXPECT_EQ(offset, c.offset) << c.value;
    } else {
      ASSERT_NE(error, nullptr) << c.value;
      EXPECT_STREQ(error, "out of range") << c.value;
    }
  }
}

}  // namespace
}  // namespace orvane::server::plugins::bridge

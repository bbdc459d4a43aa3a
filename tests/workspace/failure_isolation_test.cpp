// Failure isolation: the guard, the queue and the phase texts.
#include "workspace/failure_isolation.hpp"

#include <gtest/gtest.h>

#include "platform/invariant.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;

// Runs callables through run_isolated, which hands back their result, or nothing when they fail,
// and reads the recorded failures with take_internal_errors. Taking also empties the queue, and
// the queue outlives a single test, so the fixture drains it before and after to keep the counts
// exact. The phase texts are plain formatting and need no fixture.
class FailureReports : public ::testing::Test {
 protected:
  void SetUp() override { (void)take_internal_errors(); }
  void TearDown() override { (void)take_internal_errors(); }
};

TEST_F(FailureReports, GuardReturnsTheResultOrNothingAndQueuesTheFailure) {
  EXPECT_EQ(run_isolated(IsolationPhase::analyzing(), fs::path("/ws/one/a.lua"), [] { return 7; }), 7);
  // A callable without a result still yields something that tests as true, so false is left to
  // mean failure.
  EXPECT_TRUE(run_isolated(IsolationPhase::analyzing(), std::nullopt, [] {}));
  EXPECT_TRUE(take_internal_errors().empty());

  auto failed = run_isolated(IsolationPhase::analyzing(), fs::path("/ws/one/a.lua"), []() -> int {
    platform::invariant_stop("symbol must have at least one version");
  });
  EXPECT_FALSE(failed.has_value());
  // An int is not a std::exception and carries no message, so the queue gets a fixed text instead.
  EXPECT_FALSE(run_isolated(IsolationPhase::other("handling x"), std::nullopt, [] { throw 42; }));
  auto queued = take_internal_errors();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].message, "symbol must have at least one version");
  EXPECT_EQ(queued[0].file, fs::path("/ws/one/a.lua"));
  EXPECT_EQ(queued[1].message, "unknown panic");
}

TEST_F(FailureReports, QueueKeepsTheFirst64) {
  // One failure more than the queue holds: 65 go in and 64 come out.
  for (int i = 0; i < 65; ++i) {
    (void)run_isolated(IsolationPhase::analyzing(), std::nullopt, [] { throw std::runtime_error("x"); });
  }
  EXPECT_EQ(take_internal_errors().size(), 64u);
}

// Without a file most phases would lack an object, so analyzing says "a file", while answering
// drops the "for" part. Rebuilding leaves out the file even when it is given one.
TEST(IsolationPhaseText, Table) {
  struct Case {
    IsolationPhase phase;
    std::optional<std::string_view> file;
    const char* text;
  } cases[] = {
      {IsolationPhase::analyzing(), "a.lua", "analyzing a.lua"},
      {IsolationPhase::analyzing(), std::nullopt, "analyzing a file"},
      {IsolationPhase::building_diagnostics(), "a.lua", "building the diagnostics of a.lua"},
      {IsolationPhase::scanning_declarations(), std::nullopt, "scanning the declarations of a file"},
      {IsolationPhase::applying_edit(), "a.lua", "applying an edit to a.lua"},
      {IsolationPhase::rebuilding_index(), "a.lua", "rebuilding the cross-file index"},
      {IsolationPhase::answering("textDocument/hover"), "a.lua", "answering textDocument/hover for a.lua"},
      {IsolationPhase::answering("shutdown"), std::nullopt, "answering shutdown"},
      {IsolationPhase::other("handling textDocument/didSave"), std::nullopt, "handling textDocument/didSave"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_isolation_phase(c.phase, c.file), c.text);
}

}  // namespace
}  // namespace orvane::workspace

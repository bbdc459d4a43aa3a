// Many threads analysing a generated workspace with cycles at once: acyclic files show the
// same types as a one-thread run; differences on cyclic files are recorded, not failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/cross_file/generated_workspace.hpp"
#include "engine/analysis/cross_file/parallel_analysis.hpp"
#include "engine/analysis/cross_file/scanned_workspace.hpp"
#include "engine/analysis/cross_file/watchdog.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"

namespace orvane::engine::analysis::cross_file {
namespace {

using namespace std::chrono_literals;
using Results = std::vector<std::vector<std::string>>;

constexpr std::size_t kFiles = 200;
constexpr unsigned kThreads = 8;
// Generous: a sanitizer build runs many times slower.
constexpr auto kRunLimit = 600s;

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "    " + line + "\n";
  return out;
}

// Expects equal results on acyclic files; lists the cyclic files that differ.
std::string compare(const ScannedWorkspace& ws, const GeneratedWorkspace& generated, const Results& expected,
                    const Results& got) {
  std::ostringstream differences;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string& path = ws.relative_paths()[i];
    if (!generated.cyclic[i]) {
      EXPECT_EQ(got[i], expected[i]) << path;
    } else if (got[i] != expected[i]) {
      differences << "  " << path << "\n   one thread:\n" << joined(expected[i]) << "   many threads:\n" << joined(got[i]);
    }
  }
  return differences.str();
}

void record_differences(const std::string& run, const std::string& differences) {
  if (differences.empty()) return;
  std::cout << "[ cyclic difference ] " << run << "\n" << differences;
  ::testing::Test::RecordProperty("cyclic_differences_" + run, differences);
}

class CrossFileConcurrency : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    generated_ = new GeneratedWorkspace(generated_workspace(kFiles));
    workspace_ = new ScannedWorkspace(generated_->files);
    const Watchdog watchdog(kRunLimit, "the one-thread run");
    baseline_ = new Results(analyse_all_files(*workspace_, workspace_->fresh_store(), 1));
  }
  static void TearDownTestSuite() {
    delete baseline_;
    delete workspace_;
    delete generated_;
  }

  static GeneratedWorkspace* generated_;
  static ScannedWorkspace* workspace_;
  static Results* baseline_;
};

GeneratedWorkspace* CrossFileConcurrency::generated_ = nullptr;
ScannedWorkspace* CrossFileConcurrency::workspace_ = nullptr;
Results* CrossFileConcurrency::baseline_ = nullptr;

// The one-thread run itself sees other files' facts (else the comparison proves nothing).
TEST_F(CrossFileConcurrency, TheBaselineSeesOtherFilesFacts) {
  std::size_t known = 0;
  std::size_t total = 0;
  for (std::size_t i = 0; i < baseline_->size(); ++i) {
    for (const std::string& line : (*baseline_)[i]) {
      ++total;
      if (!line.ends_with("<none>")) ++known;
    }
  }
  EXPECT_GT(total, kFiles);
  EXPECT_GT(known * 2, total) << known << " of " << total << " probes typed";
}

TEST_F(CrossFileConcurrency, EightThreadsFromAColdCacheAgreeOnAcyclicFiles) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const model::StoreRef store = workspace_->fresh_store();
    const Watchdog watchdog(kRunLimit, "an eight-thread run");
    const Results got = analyse_all_files(*workspace_, store, kThreads);
    record_differences("cold_run_" + std::to_string(run), compare(*workspace_, *generated_, *baseline_, got));
  }
}

// Invalidations of random files while eight threads analyse: no failure, no hang, and once they
// stop, the same store answers acyclic files as the one-thread run did.
TEST_F(CrossFileConcurrency, InvalidationsDuringAnalysesLeaveTheCacheSound) {
  const model::StoreRef store = workspace_->fresh_store();
  const auto state = deferred::deferred_state_of(*store);
  const Watchdog watchdog(kRunLimit, "analyses racing invalidations");
  std::atomic<bool> stop{false};
  std::thread invalidator([&] {
    std::uint64_t seed = 7;
    const std::vector<std::string>& paths = workspace_->relative_paths();
    while (!stop.load()) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      state->invalidate_file(workspace_->path_of(paths[(seed >> 33) % paths.size()]));
      std::this_thread::sleep_for(200us);
    }
  });
  const Results during = analyse_all_files(*workspace_, store, kThreads);
  stop.store(true);
  invalidator.join();
  for (const auto& lines : during)
    for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("<failed")) << line;
  const Results after = analyse_all_files(*workspace_, store, kThreads);
  record_differences("after_invalidations", compare(*workspace_, *generated_, *baseline_, after));
}

}  // namespace
}  // namespace orvane::engine::analysis::cross_file

// A writer analysis whose file is invalidated after it read the invalidation counts but
// before it publishes: its results are dropped. The analysing thread is held while it reads
// the writer's text (the editor texts' lock, taken by the test), the other thread invalidates.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "engine/analysis/cross_file/scanned_workspace.hpp"
#include "engine/analysis/cross_file/watchdog.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/probes.hpp"
#include "engine/analysis/deferred/resolution_body.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/writer_file_analysis.hpp"
#include "engine/analysis/model/open_texts.hpp"

namespace orvane::engine::analysis::cross_file {
namespace {

using namespace std::chrono_literals;

// The thread's kernel wait as /proc/self/task/<tid>/syscall shows it ("" when unreadable).
std::string task_file(pid_t tid, const char* name) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether the thread `tid` waits on a futex inside `object`. Asleep alone is not enough: it
// also sleeps on any lock another thread holds for a moment (a sanitizer's allocator, start-up).
bool waits_on(pid_t tid, const void* object, std::size_t size) {
  const std::string call = task_file(tid, "syscall");
  unsigned long number = 0;
  unsigned long address = 0;
  if (std::sscanf(call.c_str(), "%lu 0x%lx", &number, &address) != 2 || number != SYS_futex) return false;
  const auto begin = reinterpret_cast<std::uintptr_t>(object);
  return address >= begin && address < begin + size;
}

bool syscall_file_readable(pid_t tid) { return !task_file(tid, "syscall").empty(); }

// Whether the thread `tid` of this process is asleep (blocked), from its /proc state letter.
bool thread_sleeps(pid_t tid) {
  const std::string text = task_file(tid, "stat");
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

// Waits until the thread `tid` blocks on `mutex`. Without the syscall file, a sleep that
// lasts a good while stands for it.
void wait_until_blocked_on(pid_t tid, const std::shared_mutex& mutex) {
  if (syscall_file_readable(tid)) {
    while (!waits_on(tid, &mutex, sizeof mutex)) std::this_thread::sleep_for(1ms);
    return;
  }
  for (int asleep = 0; asleep < 50;) {
    asleep = thread_sleeps(tid) ? asleep + 1 : 0;
    std::this_thread::sleep_for(2ms);
  }
}

TEST(CrossFilePublication, AnInvalidationDuringTheAnalysisDropsItsResults) {
  auto open = std::make_shared<model::OpenTexts>();
  const ScannedWorkspace ws({{"Writer.lua", "function Make()\n  return { n = 1 }\nend\n"}},
                            [&](model::PreResolvedGlobals& layer) { layer.open_texts = open; });
  const std::string writer = ws.path_of("Writer.lua");
  const deferred::DeferredKey key = deferred::DeferredKey::file(writer);
  const auto state = deferred::deferred_state_of(*ws.store());
  const Watchdog watchdog(120s, "the publication race");

  std::atomic<pid_t> analysing_tid{0};
  std::unique_lock<std::shared_mutex> held(open->mutex);
  std::thread analysing([&] {
    analysing_tid.store(static_cast<pid_t>(::syscall(SYS_gettid)));
    const deferred::DeferredKey group[] = {key};
    deferred::analyze_writer_file(ws.store(), group);
  });
  // The analysing thread reads the counts before any text, then blocks on the editor texts.
  while (analysing_tid.load() == 0) std::this_thread::sleep_for(1ms);
  wait_until_blocked_on(analysing_tid.load(), open->mutex);
  state->invalidate_file(writer);
  held.unlock();
  analysing.join();
  EXPECT_FALSE(state->has_usable_entry(key));

  // Without an invalidation in between the same analysis publishes.
  const deferred::DeferredKey group[] = {key};
  deferred::analyze_writer_file(ws.store(), group);
  EXPECT_TRUE(state->has_usable_entry(key));
}

// A reader whose writer's entry is gone again when it probes after the analysis (a file the
// entry read was invalidated meanwhile) answers from less than the entry knew: the files
// invalidated meanwhile join the reader's dependencies, so a record it publishes is refused.
TEST(CrossFilePublication, AnEntryRemovedBeforeItsReaderProbesNamesTheInvalidatedFiles) {
  const ScannedWorkspace ws({{"Base.lua", "function Base()\n  return { id = 1 }\nend\n"}, {"Made.lua", "Made = Base()\n"}});
  const std::string base = ws.path_of("Base.lua");
  const std::string made = ws.path_of("Made.lua");
  const deferred::DeferredKey key = deferred::DeferredKey::file(made);
  const auto state = deferred::deferred_state_of(*ws.store());
  const Watchdog watchdog(120s, "the removed entry");

  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove);
    state->invalidate_file(made);
    int probes = 0;
    const auto probe = [&](const deferred::DeferredState& cache, const deferred::PathSet*) {
      // The second probe follows the analysis: the entry it published is there, until Base.lua moves.
      if (++probes == 2) {
        EXPECT_TRUE(cache.has_usable_entry(key));
        if (remove) state->invalidate_file(base);
      }
      return cache.has_usable_entry(key) ? deferred::ProbeResult<int>::found(1) : deferred::ProbeResult<int>::miss();
    };
    const auto lookup = [](const deferred::HarvestRef&) { return deferred::ProbeResult<int>::miss(); };
    deferred::DependencySetGuard dependencies;
    const deferred::ProbeResult<int> result = deferred::run_resolution_body(
        ws.store(), key, deferred::DeferredQuery{deferred::DeferredQuery::WholeEntry{}}, probe, lookup);
    const deferred::PathSet noted = dependencies.take();
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(result.is_miss(), remove);
    EXPECT_TRUE(noted.contains(made));
    EXPECT_EQ(noted.contains(base), remove);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::cross_file

// Independent downloads run at the same time, one operating-system thread per job,
// their results handed back in job order whatever order they finish in.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/guard.hpp"
#include "platform/invariant.hpp"
#include "stub_gen/sources/git.hpp"

namespace orvane::stub_gen {

// Runs every job on a thread of its own (an empty list starts none) and returns
// their results in job order. A job that stops abnormally, or a thread that cannot
// be started, stops the fan-out as a broken invariant when that job's result is
// collected, after every started thread has been waited for. Jobs may borrow the
// caller's data, which stays untouched until the fan-out returns.
template <class Job>
auto fetch_each_in_parallel(std::vector<Job>& jobs) -> std::vector<std::invoke_result_t<Job&>> {
  using R = std::invoke_result_t<Job&>;
  struct Slot {
    std::optional<R> result;
    std::string stop;
  };
  std::vector<Slot> slots(jobs.size());
  std::vector<std::thread> threads;
  threads.reserve(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    try {
      threads.emplace_back([&slot = slots[i], &job = jobs[i]] {
        try {
          slot.result.emplace(job());
        } catch (...) {
          slot.stop = platform::current_exception_message();
        }
      });
    } catch (const std::exception& error) {
      slots[i].stop = std::string("could not start a fetch thread: ") + error.what();
      break;
    }
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<R> results;
  results.reserve(jobs.size());
  for (Slot& slot : slots) {
    if (!slot.result) platform::invariant_stop(slot.stop.empty() ? "fetch job did not run" : slot.stop);
    results.push_back(std::move(*slot.result));
  }
  return results;
}

// The four per-branch jobs of the resource downloads: `job(branch)` for each of
// RESOURCE_BRANCHES, results in that order.
template <class PerBranch>
auto fetch_in_parallel(const PerBranch& job) -> std::vector<std::invoke_result_t<const PerBranch&, std::string_view>> {
  std::vector<std::function<std::invoke_result_t<const PerBranch&, std::string_view>()>> jobs;
  for (std::string_view branch : RESOURCE_BRANCHES) jobs.emplace_back([&job, branch] { return job(branch); });
  return fetch_each_in_parallel(jobs);
}

}  // namespace orvane::stub_gen

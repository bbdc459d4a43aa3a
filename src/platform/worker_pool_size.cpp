// Reading the worker-pool size.
#include "platform/worker_pool_size.hpp"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace orvane::platform {

std::optional<std::size_t> parse_worker_pool_size(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::string_view s(text);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // At most six characters keeps n within 999999, so the sum cannot overflow; "0000008" is refused
  // for its length.
  if (s.empty() || s.size() > 6) return std::nullopt;
  std::size_t n = 0;
  for (char c : s) {
    // Signs, points and inner blanks all end here.
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n == 0) return std::nullopt;
  return n;
}

std::size_t usable_core_count() {
  // The host's count ignores `taskset` and container limits; the affinity mask does not.
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 asks for the calling thread's mask. If the call fails, the count below may be 0 when
  // unknown, hence the minimum of 1.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t worker_thread_count_from(const char* value, std::size_t cores) {
  // "1000" gives 256; "0" does not parse and gives the cores.
  if (auto n = parse_worker_pool_size(value)) return std::min(*n, kMaxWorkerThreads);
  return std::max<std::size_t>(cores, 1);
}

std::size_t worker_thread_count() {
  // Evaluated once, on the first call; later changes to the environment or the affinity have no
  // effect.
  static const std::size_t threads = worker_thread_count_from(std::getenv("ORVANE_LS_THREADS"), usable_core_count());
  return threads;
}

}  // namespace orvane::platform

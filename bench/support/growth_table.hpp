// Timing helpers of the size-growth benchmarks: milliseconds since a start, and the table of
// sizes with their per-MB cost and the check that doubling the input at most 2.2-folds the time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace orvane::bench {

inline double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One input size: the fastest times seen (each starts unset, at the largest double).
struct GrowthRow {
  std::size_t bytes = 0;
  std::size_t entries = 0;
  double measured_ms = 1e300;  // the step under test
  double analysis_ms = 1e300;  // the file's own analysis, for scale
  long long extra = 0;         // a further figure of the benchmark's own (0: not shown)
};

// Prints the rows (sizes ascending, the first not a doubling of anything) and answers
// whether every doubling at least a millisecond long stayed within 2.2 times.
inline bool print_growth_table(const std::vector<GrowthRow>& rows, const char* measured, const char* extra = nullptr) {
  std::printf("%10s %10s %12s %14s %14s", "bytes", "entries", measured, "ms/MB", "analysis ms");
  if (extra) std::printf(" %16s", extra);
  std::printf(" %12s\n", "ratio 2n/n");
  double previous = 0;
  bool ok = true;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const GrowthRow& r = rows[i];
    const double per_mb = r.measured_ms / (static_cast<double>(r.bytes) / (1024.0 * 1024.0));
    const double ratio = previous > 0 && i >= 2 ? r.measured_ms / previous : 0;
    // Below a millisecond the timer's noise decides the ratio.
    if (previous > 1.0 && ratio > 2.2) ok = false;
    std::printf("%10zu %10zu %12.3f %14.3f %14.3f", r.bytes, r.entries, r.measured_ms, per_mb, r.analysis_ms);
    if (extra) std::printf(" %16lld", r.extra);
    std::printf(" %12.2f\n", ratio);
    previous = r.measured_ms;
  }
  std::printf("growth check (time(2n) <= 2.2 x time(n)): %s\n", ok ? "passed" : "FAILED");
  return ok;
}

}  // namespace orvane::bench

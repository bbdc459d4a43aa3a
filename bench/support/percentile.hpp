// The p-th fraction of a list of measurements (0.5 the median, 1.0 the largest).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvane::bench {

inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

}  // namespace orvane::bench

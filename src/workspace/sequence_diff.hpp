// A Myers diff with a deadline: runs of equal and changed items between two sequences.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <vector>

namespace orvane::workspace {

struct DiffRun {
  bool equal = false;
  std::size_t source_count = 0;  // items of the source this run covers
  std::size_t target_count = 0;  // items of the target this run covers (equal runs: the same)
};

}  // namespace orvane::workspace

namespace orvane::workspace {

namespace diff_detail {

inline void push_run(std::vector<DiffRun>& runs, bool equal, std::size_t a, std::size_t b) {
  if (a == 0 && b == 0) return;
  if (!runs.empty() && runs.back().equal == equal) {
    runs.back().source_count += a;
    runs.back().target_count += b;
    return;
  }
  runs.push_back(DiffRun{equal, a, b});
}

}  // namespace diff_detail

// Runs covering both sequences in order (Myers' O(ND) greedy search after trimming the
// common ends). Past the deadline, or when the search would need too much memory, what is
// still undecided becomes one changed run: coarser, still valid.
template <class T, class Eq>
std::vector<DiffRun> diff_sequences(const std::vector<T>& a, const std::vector<T>& b, Eq eq,
                                    std::chrono::steady_clock::time_point deadline) {
  using diff_detail::push_run;
  std::vector<DiffRun> runs;
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && eq(a[prefix], b[prefix])) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         eq(a[a.size() - 1 - suffix], b[b.size() - 1 - suffix])) {
    ++suffix;
  }
  push_run(runs, true, prefix, prefix);
  const std::size_t n = a.size() - prefix - suffix;
  const std::size_t m = b.size() - prefix - suffix;
  auto A = [&](std::size_t i) -> const T& { return a[prefix + i]; };
  auto B = [&](std::size_t j) -> const T& { return b[prefix + j]; };

  if (n == 0 || m == 0) {
    push_run(runs, false, n, m);
  } else {
    // Forward search keeping every V row for the backtrack; bounded by a cell budget.
    const std::int64_t max_d = static_cast<std::int64_t>(n + m);
    const std::int64_t offset = max_d + 1;
    constexpr std::size_t kCellBudget = 16u * 1024 * 1024;
    std::vector<std::vector<std::int64_t>> trace;
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * max_d + 3), 0);
    bool found = false;
    std::int64_t final_d = 0;
    std::size_t cells = 0;
    for (std::int64_t d = 0; d <= max_d; ++d) {
      if ((d & 15) == 0 && std::chrono::steady_clock::now() > deadline) break;
      cells += static_cast<std::size_t>(2 * d + 1);
      if (cells > kCellBudget) break;
      trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
      for (std::int64_t k = -d; k <= d; k += 2) {
        std::int64_t x;
        if (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) {
          x = v[offset + k + 1];
        } else {
          x = v[offset + k - 1] + 1;
        }
        std::int64_t y = x - k;
        while (x < static_cast<std::int64_t>(n) && y < static_cast<std::int64_t>(m) &&
               eq(A(static_cast<std::size_t>(x)), B(static_cast<std::size_t>(y)))) {
          ++x;
          ++y;
        }
        v[offset + k] = x;
        if (x >= static_cast<std::int64_t>(n) && y >= static_cast<std::int64_t>(m)) {
          found = true;
          final_d = d;
          break;
        }
      }
      if (found) break;
    }
    if (!found) {
      push_run(runs, false, n, m);
    } else {
      // Backtrack into (equal, delete, insert) steps, collected in reverse.
      struct Step {
        char kind;  // '=', '-', '+'
      };
      std::vector<Step> steps;
      std::int64_t x = static_cast<std::int64_t>(n), y = static_cast<std::int64_t>(m);
      for (std::int64_t d = final_d; d > 0; --d) {
        const auto& row = trace[static_cast<std::size_t>(d)];
        auto at = [&](std::int64_t k) { return row[static_cast<std::size_t>(k + d + 1)]; };
        const std::int64_t k = x - y;
        std::int64_t prev_k;
        if (k == -d || (k != d && at(k - 1) < at(k + 1))) {
          prev_k = k + 1;
        } else {
          prev_k = k - 1;
        }
        const std::int64_t prev_x = at(prev_k);
        const std::int64_t prev_y = prev_x - prev_k;
        while (x > prev_x && y > prev_y) {
          steps.push_back({'='});
          --x;
          --y;
        }
        steps.push_back({x == prev_x ? '+' : '-'});
        x = prev_x;
        y = prev_y;
      }
      while (x > 0 && y > 0) {
        steps.push_back({'='});
        --x;
        --y;
      }
      std::reverse(steps.begin(), steps.end());
      for (const auto& s : steps) {
        if (s.kind == '=') push_run(runs, true, 1, 1);
        else if (s.kind == '-') push_run(runs, false, 1, 0);
        else push_run(runs, false, 0, 1);
      }
    }
  }
  push_run(runs, true, suffix, suffix);
  return runs;
}

}  // namespace orvane::workspace

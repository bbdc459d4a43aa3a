// lower_bound_near: std::lower_bound's answer, searched outward from an earlier answer.
#pragma once

#include <algorithm>
#include <cstddef>

namespace orvane::engine::analysis::ir {

// The merges ask of one symbol's long lists questions whose answers sit next to each
// other: stepping out from `hint` by doubling strides reads a few neighbouring lines,
// where a search from the middle read a cold line at each of its last steps. Any hint
// gives the same answer as std::lower_bound over [first, last).
template <class It, class T, class Less>
It lower_bound_near(It first, It last, It hint, const T& value, Less less) {
  hint = std::clamp(hint, first, last);
  std::ptrdiff_t step = 1;
  if (hint != last && less(*hint, value)) {
    for (It lo = hint;; step *= 2) {
      if (last - lo <= step) return std::lower_bound(lo + 1, last, value, less);
      const It probe = lo + step;
      if (!less(*probe, value)) return std::lower_bound(lo + 1, probe, value, less);
      lo = probe;
    }
  }
  for (It hi = hint;; step *= 2) {
    if (hi - first <= step) return std::lower_bound(first, hi, value, less);
    const It probe = hi - step;
    if (less(*probe, value)) return std::lower_bound(probe + 1, hi, value, less);
    hi = probe;
  }
}

}  // namespace orvane::engine::analysis::ir

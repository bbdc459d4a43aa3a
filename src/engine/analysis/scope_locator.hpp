// The innermost scope at many offsets of one finished analysis: one sweep over the
// scope ranges, then a binary search per offset (position_in_scope_range scans them all).
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis {

class ScopeLocator {
 public:
  explicit ScopeLocator(const AnalysisData& data, RangeTie tie = RangeTie::Later);
  // As position_in_scope_range with the same tie rule.
  std::optional<ScopeIndex> at(TextSize offset) const;
  // Whether it was built over the file's scope ranges as they are now (ranges are only
  // appended, so an equal count means the same list).
  bool covers(const AnalysisData& data) const noexcept { return ranges_ == data.scope_ranges.size(); }
  RangeTie tie() const noexcept { return tie_; }

 private:
  // From each position on (up to the next), the innermost scope, or none.
  std::vector<std::pair<TextSize, std::optional<ScopeIndex>>> points_;
  std::size_t ranges_ = 0;
  RangeTie tie_ = RangeTie::Later;
};

// The locator the IR build leaves with the secret-range index (equal ranges: the later
// wins), when it still covers every scope range; null otherwise.
const ScopeLocator* built_scope_locator(const AnalysisData& data);

// The innermost scope at the offset, the later of equal ranges: through the built
// locator when there is one, else by the scan.
std::optional<ScopeIndex> innermost_scope_at(const AnalysisData& data, TextSize offset);

}  // namespace orvane::engine::analysis

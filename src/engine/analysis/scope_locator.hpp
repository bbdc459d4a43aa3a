// The innermost scope at many offsets of one finished analysis: one sweep over the
// scope ranges, then a binary search per offset (position_in_scope_range scans them all).
#pragma once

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

 private:
  // From each position on (up to the next), the innermost scope, or none.
  std::vector<std::pair<TextSize, std::optional<ScopeIndex>>> points_;
};

}  // namespace orvane::engine::analysis

// The innermost scope at many offsets: one sweep over the scope ranges, then a binary
// search per offset (position_in_scope_range scans them all). Ranges appended later are
// added one by one, so the IR build can keep one current while it appends.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis {

class ScopeLocator {
 public:
  explicit ScopeLocator(const AnalysisData& data, RangeTie tie = RangeTie::Later);
  // As position_in_scope_range with the same tie rule.
  std::optional<ScopeIndex> at(TextSize offset) const;
  // The same answer, starting from the piece `hint` names and leaving it at the answer's:
  // offsets asked in order (a walk in source order) take a step or two each.
  std::optional<ScopeIndex> at(TextSize offset, std::size_t& hint) const;
  // Whether it was built over the file's scope ranges as they are now (ranges are only
  // appended, so an equal count means the same list).
  bool covers(const AnalysisData& data) const noexcept { return ranges_ == data.scope_ranges.size(); }
  RangeTie tie() const noexcept { return tie_; }
  // Takes in the ranges appended since it was built or last extended.
  void extend(const AnalysisData& data);

 private:
  struct Point {
    TextSize position = 0;
    // The width of the winning range; meaningless without a scope.
    TextSize width = 0;
    std::optional<ScopeIndex> scope;
  };
  // The point at the position, made by splitting the piece that holds it.
  std::size_t split_at(TextSize position);
  void add(const ScopeRange& range);

  // From each position on (up to the next), the innermost scope, or none.
  std::vector<Point> points_;
  std::size_t ranges_ = 0;
  RangeTie tie_ = RangeTie::Later;
  // Made by current_scope_locator as a non-const object, so it may extend it in place.
  bool growable_ = false;

  friend const ScopeLocator& current_scope_locator(AnalysisData& data);
};

// The locator the IR build leaves with the secret-range index (equal ranges: the later
// wins), when it still covers every scope range; null otherwise.
const ScopeLocator* built_scope_locator(const AnalysisData& data);

// The innermost scope at the offset, the later of equal ranges: through the built
// locator when there is one, else by the scan.
std::optional<ScopeIndex> innermost_scope_at(const AnalysisData& data, TextSize offset);

// The locator that built_scope_locator finds, brought up to date first: extended by the
// ranges appended since when only this analysis holds it, else made anew. The IR build
// asks it while it is still appending ranges.
const ScopeLocator& current_scope_locator(AnalysisData& data);

}  // namespace orvane::engine::analysis

// A sweep over the scope ranges: at every range boundary, the narrowest range that holds
// the position (of equal widths the later or the first, as asked).
#include "engine/analysis/scope_locator.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>

namespace orvane::engine::analysis {

ScopeLocator::ScopeLocator(const AnalysisData& data, RangeTie tie) : ranges_(data.scope_ranges.size()), tie_(tie) {
  const std::vector<ScopeRange>& ranges = data.scope_ranges;
  // (position, opens, range index); at one position the closing events go first.
  std::vector<std::tuple<TextSize, bool, std::uint32_t>> events;
  events.reserve(ranges.size() * 2);
  for (std::uint32_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].start >= ranges[i].end) continue;
    events.emplace_back(ranges[i].start, true, i);
    events.emplace_back(ranges[i].end, false, i);
  }
  std::sort(events.begin(), events.end());
  // Ordered so that the first element wins: narrowest, then by the tie rule.
  auto rank = [&](std::uint32_t i) {
    const TextSize width = ranges[i].end - ranges[i].start;
    const std::uint32_t order = tie == RangeTie::Later ? UINT32_MAX - i : i;
    return std::pair<TextSize, std::uint32_t>(width, order);
  };
  std::set<std::pair<std::pair<TextSize, std::uint32_t>, std::uint32_t>> active;
  for (std::size_t k = 0; k < events.size();) {
    const TextSize position = std::get<0>(events[k]);
    for (; k < events.size() && std::get<0>(events[k]) == position; ++k) {
      const std::uint32_t i = std::get<2>(events[k]);
      if (std::get<1>(events[k]))
        active.insert({rank(i), i});
      else
        active.erase({rank(i), i});
    }
    std::optional<ScopeIndex> innermost;
    if (!active.empty()) innermost = ranges[active.begin()->second].scope;
    points_.emplace_back(position, innermost);
  }
}

std::optional<ScopeIndex> ScopeLocator::at(TextSize offset) const {
  auto it = std::upper_bound(points_.begin(), points_.end(), offset,
                             [](TextSize o, const auto& point) { return o < point.first; });
  if (it == points_.begin()) return std::nullopt;
  return std::prev(it)->second;
}

const ScopeLocator* built_scope_locator(const AnalysisData& data) {
  const ScopeLocator* built = data.narrowing.secret_index.scopes.get();
  return built && built->tie() == RangeTie::Later && built->covers(data) ? built : nullptr;
}

std::optional<ScopeIndex> innermost_scope_at(const AnalysisData& data, TextSize offset) {
  if (const ScopeLocator* built = built_scope_locator(data)) return built->at(offset);
  return position_in_scope_range(data, offset, RangeTie::Later);
}

}  // namespace orvane::engine::analysis

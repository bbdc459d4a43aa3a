// A sweep over the scope ranges: at every range boundary, the narrowest range that holds
// the position (of equal widths the later or the first, as asked); ranges appended after
// it only rewrite the pieces they cover.
#include "engine/analysis/scope_locator.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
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
    Point point{position, 0, std::nullopt};
    if (!active.empty()) {
      point.width = active.begin()->first.first;
      point.scope = ranges[active.begin()->second].scope;
    }
    points_.push_back(point);
  }
}

std::optional<ScopeIndex> ScopeLocator::at(TextSize offset) const {
  auto it = std::upper_bound(points_.begin(), points_.end(), offset,
                             [](TextSize o, const Point& point) { return o < point.position; });
  if (it == points_.begin()) return std::nullopt;
  return std::prev(it)->scope;
}

std::optional<ScopeIndex> ScopeLocator::at(TextSize offset, std::size_t& hint) const {
  // A few steps forward from the last piece; a step back or a longer way forward searches.
  constexpr std::size_t STEPS = 8;
  if (hint < points_.size() && points_[hint].position <= offset) {
    for (std::size_t step = 0; step < STEPS; ++step) {
      if (hint + 1 == points_.size() || offset < points_[hint + 1].position) return points_[hint].scope;
      ++hint;
    }
  }
  auto it = std::upper_bound(points_.begin(), points_.end(), offset,
                             [](TextSize o, const Point& point) { return o < point.position; });
  if (it == points_.begin()) return std::nullopt;
  hint = static_cast<std::size_t>(it - points_.begin()) - 1;
  return points_[hint].scope;
}

void ScopeLocator::extend(const AnalysisData& data) {
  for (; ranges_ < data.scope_ranges.size(); ++ranges_) add(data.scope_ranges[ranges_]);
}

std::size_t ScopeLocator::split_at(TextSize position) {
  // The build appends ranges in text order, so a new boundary nearly always falls among
  // the last few points (the ends of the blocks still open): those are searched alone then.
  constexpr std::size_t kTail = 16;
  auto from = points_.begin();
  if (points_.size() > kTail && points_[points_.size() - kTail].position <= position) from = points_.end() - kTail;
  auto it = std::upper_bound(from, points_.end(), position,
                             [](TextSize o, const Point& point) { return o < point.position; });
  if (it != points_.begin() && std::prev(it)->position == position)
    return static_cast<std::size_t>(std::prev(it) - points_.begin());
  Point piece{position, 0, std::nullopt};
  if (it != points_.begin()) {
    piece.width = std::prev(it)->width;
    piece.scope = std::prev(it)->scope;
  }
  const auto index = static_cast<std::size_t>(it - points_.begin());
  points_.insert(it, piece);
  return index;
}

void ScopeLocator::add(const ScopeRange& range) {
  if (range.start >= range.end) return;
  const TextSize width = range.end - range.start;
  split_at(range.end);
  // The new range is the latest: it wins every tie under the later rule, none under the first.
  for (std::size_t k = split_at(range.start); points_[k].position < range.end; ++k) {
    Point& point = points_[k];
    if (!point.scope || width < point.width || (width == point.width && tie_ == RangeTie::Later)) {
      point.width = width;
      point.scope = range.scope;
    }
  }
}

const ScopeLocator* built_scope_locator(const AnalysisData& data) {
  const ScopeLocator* built = data.narrowing.secret_index.scopes.get();
  return built && built->tie() == RangeTie::Later && built->covers(data) ? built : nullptr;
}

std::optional<ScopeIndex> innermost_scope_at(const AnalysisData& data, TextSize offset) {
  if (const ScopeLocator* built = built_scope_locator(data)) return built->at(offset);
  return position_in_scope_range(data, offset, RangeTie::Later);
}

const ScopeLocator& current_scope_locator(AnalysisData& data) {
  std::shared_ptr<const ScopeLocator>& slot = data.narrowing.secret_index.scopes;
  if (slot && slot->tie() == RangeTie::Later && slot->covers(data)) return *slot;
  // Only a locator made here is changed in place (the others may be const objects), only
  // while no other analysis shares it, and only over a list that grew.
  if (slot && slot->growable_ && slot.use_count() == 1 && slot->ranges_ < data.scope_ranges.size()) {
    std::const_pointer_cast<ScopeLocator>(slot)->extend(data);
    return *slot;
  }
  auto made = std::make_shared<ScopeLocator>(data, RangeTie::Later);
  made->growable_ = true;
  slot = made;
  return *made;
}

}  // namespace orvane::engine::analysis

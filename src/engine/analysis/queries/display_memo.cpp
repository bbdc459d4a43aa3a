// The display walk's memo and the walk record that decides when a kept answer is exact.
#include "engine/analysis/queries/display_memo.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "engine/analysis/queries/field_display.hpp"

namespace orvane::engine::analysis::queries {

namespace {
thread_local DisplayMemoWalk* display_memo_active_walk = nullptr;
thread_local DisplayMemoScope* display_memo_innermost_scope = nullptr;
}  // namespace

DisplayMemoScope::DisplayMemoScope(const FileAnalysis& file) : file_(file), outer_(display_memo_innermost_scope) {
  memo_.expr_count = file.exprs.size();
  display_memo_innermost_scope = this;
}

void ExprDisplayMemo::grow_slots(std::uint64_t id) {
  if (slots.empty()) {
    // At most one answer per expression: the list never moves what it keeps.
    slots.assign(expr_count, 0);
    kept.reserve(expr_count);
  }
  if (id >= slots.size()) slots.resize(id + 1, 0);
}

DisplayMemoScope::~DisplayMemoScope() { display_memo_innermost_scope = outer_; }

ExprDisplayMemo* DisplayMemoScope::memo_for(const AnalysisData& data) noexcept {
  DisplayMemoScope* const scope = display_memo_innermost_scope;
  if (!scope || static_cast<const AnalysisData*>(&scope->file_) != &data) return nullptr;
  return &scope->memo_;
}

bool children_show_as_kept(const AnalysisData& data, ExprId parent, std::span<const ExprId> children) {
  const ExprDisplayMemo* const memo = DisplayMemoScope::memo_for(data);
  if (!memo || DisplayMemoWalk::any_active() || parent.is_global()) return false;
  // The id ranges the walk has tried before each child: the parent's own id, then each
  // kept child's (a stored child tries none). Ranges that meet may share an id.
  constexpr std::size_t MOST_CHILDREN = 4;
  if (children.size() > MOST_CHILDREN) return false;
  std::array<std::pair<std::uint64_t, std::uint64_t>, MOST_CHILDREN + 1> taken;
  std::size_t count = 0;
  taken[count++] = {parent.value(), parent.value()};
  const bool stored_shown_as_is = data.narrowing.secret_ranges.empty();
  for (const ExprId child : children) {
    if (child.is_global()) return false;
    const std::uint64_t id = child.value();
    if (stored_shown_as_is && id < data.expr_type_memo.size() && data.expr_type_memo[id]) continue;
    std::pair<std::uint64_t, std::uint64_t> tried{id, id};
    if (const ExprDisplayMemo::Entry* const entry = memo->find(id)) {
      if (1 + entry->reach >= DISPLAY_DEPTH_LIMIT) return false;
      tried = {entry->lowest, entry->highest};
    } else if (!stored_shown_as_is || !data.expr(child).as<Expr::SymbolRef>()) {
      // A reference is shown without keeping it: its walk is the one step at its own id.
      return false;
    }
    for (std::size_t i = 0; i < count; ++i)
      if (tried.first <= taken[i].second && taken[i].first <= tried.second) return false;
    taken[count++] = tried;
  }
  return true;
}

DisplayMemoWalk::DisplayMemoWalk(ExprDisplayMemo& memo, const AnalysisData& data, ResolvedTypeView resolved,
                                 bool stand_ins)
    : memo_(memo),
      data_(data),
      resolved_(resolved),
      stand_ins_(stand_ins),
      outer_(display_memo_active_walk),
      lists_(memo.lists) {
  lists_.clear();
  display_memo_active_walk = this;
}

// The lists are left as they are: the next walk clears them when it starts.
DisplayMemoWalk::~DisplayMemoWalk() { display_memo_active_walk = outer_; }

DisplayMemoWalk* DisplayMemoWalk::active_for(const AnalysisData& data, ResolvedTypeView resolved) noexcept {
  DisplayMemoWalk* const walk = display_memo_active_walk;
  if (!walk) return nullptr;
  // A finished analysis has only its compacted list of stored types.
  const auto mine = walk->resolved_.compacted();
  const auto theirs = resolved.compacted();
  if (&walk->data_ == &data && mine.data() == theirs.data() && mine.size() == theirs.size()) return walk;
  walk->cut();
  return nullptr;
}

bool DisplayMemoWalk::any_active() noexcept { return display_memo_active_walk != nullptr; }

namespace {
// Past this many tried ids a walk keeps them in the ordered set.
constexpr std::size_t FEW_TRIED = 64;
}  // namespace

void DisplayMemoWalk::note_tried(std::uint64_t id) {
  std::vector<std::uint64_t>& few = lists_.tried;
  if (!lists_.tried_many.empty()) {
    lists_.tried_many.insert(id);
    return;
  }
  const auto at = std::lower_bound(few.begin(), few.end(), id);
  if (at != few.end() && *at == id) return;
  if (few.size() < FEW_TRIED) {
    few.insert(at, id);
    return;
  }
  lists_.tried_many.insert(few.begin(), few.end());
  lists_.tried_many.insert(id);
  few.clear();
}

bool DisplayMemoWalk::tried_within(std::uint64_t lo, std::uint64_t hi) const {
  if (lists_.tried_many.empty()) {
    const auto t = std::lower_bound(lists_.tried.begin(), lists_.tried.end(), lo);
    if (t != lists_.tried.end() && *t <= hi) return true;
  } else {
    const auto t = lists_.tried_many.lower_bound(lo);
    if (t != lists_.tried_many.end() && *t <= hi) return true;
  }
  // A range starting at or below hi that ends at or above lo.
  if (lists_.ranges_many.empty()) {
    const auto& few = lists_.ranges;
    auto r = std::upper_bound(few.begin(), few.end(), hi, [](std::uint64_t at, const auto& range) { return at < range.first; });
    if (r == few.begin()) return false;
    return std::prev(r)->second >= lo;
  }
  auto r = lists_.ranges_many.upper_bound(hi);
  if (r == lists_.ranges_many.begin()) return false;
  return std::prev(r)->second >= lo;
}

bool DisplayMemoWalk::in_ranges(std::uint64_t id) const {
  if (lists_.ranges_many.empty()) {
    const auto& few = lists_.ranges;
    auto r = std::upper_bound(few.begin(), few.end(), id, [](std::uint64_t at, const auto& range) { return at < range.first; });
    return r != few.begin() && std::prev(r)->second >= id;
  }
  auto r = lists_.ranges_many.upper_bound(id);
  return r != lists_.ranges_many.begin() && std::prev(r)->second >= id;
}

void DisplayMemoWalk::add_range(std::uint64_t lo, std::uint64_t hi) {
  auto& few = lists_.ranges;
  if (!lists_.ranges_many.empty()) {
    lists_.ranges_many.emplace(lo, hi);
    return;
  }
  if (few.size() < FEW_TRIED) {
    few.insert(std::upper_bound(few.begin(), few.end(), lo,
                                [](std::uint64_t at, const auto& range) { return at < range.first; }),
               {lo, hi});
    return;
  }
  lists_.ranges_many.insert(few.begin(), few.end());
  lists_.ranges_many.emplace(lo, hi);
  few.clear();
}

void DisplayMemoWalk::note_range(std::uint64_t lo, std::uint64_t hi, std::uint64_t deepest) {
  if (lists_.frames.empty()) return;
  Frame& parent = lists_.frames.back();
  parent.lowest = std::min(parent.lowest, lo);
  parent.highest = std::max(parent.highest, hi);
  parent.deepest = std::max(parent.deepest, deepest);
}

std::optional<std::optional<core::ValueType>> DisplayMemoWalk::stand_in(ExprId expr, std::uint64_t depth) {
  if (!stand_ins_ || conflicted_ || expr.is_global()) return std::nullopt;
  const std::uint64_t id = expr.value();
  const Entry* const kept = memo_.find(id);
  if (!kept) return std::nullopt;
  const Entry& entry = *kept;
  if ( depth + entry.reach >= DISPLAY_DEPTH_LIMIT || tried_within(entry.lowest, entry.highest))
    return std::nullopt;
  // Ranges never overlap: tried_within just said so.
  add_range(entry.lowest, entry.highest);
  note_range(entry.lowest, entry.highest, depth + entry.reach);
  return entry.type;
}

void DisplayMemoWalk::enter(ExprId expr, std::uint64_t depth) {
  if (expr.is_global()) {
    cut();
    return;
  }
  const std::uint64_t id = expr.value();
  // A stand-in's walk left this id in the visited set, where it would have stopped here.
  if (in_ranges(id)) conflicted_ = true;
  note_tried(id);
  lists_.frames.push_back({id, id, depth, cuts_});
}

void DisplayMemoWalk::leave(ExprId expr, std::uint64_t depth, const std::optional<core::ValueType>& shown) {
  if (expr.is_global() || lists_.frames.empty()) return;
  const Frame frame = lists_.frames.back();
  lists_.frames.pop_back();
  note_range(frame.lowest, frame.highest, frame.deepest);
  if (conflicted_ || cuts_ != frame.cuts_before) return;
  // Filled in place: a built pair would copy the shown type twice on its way into the list.
  auto& [id, entry] = lists_.kept.emplace_back();
  id = expr.value();
  entry.type = shown;
  entry.lowest = frame.lowest;
  entry.highest = frame.highest;
  entry.reach = frame.deepest - depth;
}

void DisplayMemoWalk::commit() {
  if (conflicted_ || lists_.kept.empty()) return;
  for (auto& [id, entry] : lists_.kept) memo_.keep(id, std::move(entry));
  lists_.kept.clear();
}

}  // namespace orvane::engine::analysis::queries

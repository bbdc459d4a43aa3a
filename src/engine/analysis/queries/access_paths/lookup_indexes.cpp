// The indexes are sorted vectors, not hash maps, so their answers never depend on map order;
// each lookup returns what the scan over the analysis returns, in the same order.
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"

#include <algorithm>

namespace orvane::engine::analysis::queries {

namespace {

// Each thread has its own pointer, so a scope opened on one thread changes nothing for lookups on
// another. It points into the `own_` member of a live LookupIndexScope.
constinit thread_local const LookupIndexes* t_active_lookup_indexes = nullptr;

// The sorts and the binary search for calls must use this same order, or lower_bound could miss a
// range that is present.
bool range_before(const TextRange& a, const TextRange& b) {
  return a.start != b.start ? a.start < b.start : a.end < b.end;
}

}  // namespace

// Nothing is computed here. The data is held by pointer, so it must outlive the indexes, and its
// expressions and functions must not change once a lookup has built an index from them.
LookupIndexes::LookupIndexes(const AnalysisData& data) : data_(&data) {}

void LookupIndexes::build_access_index() const {
  accesses_built_ = true;
  const AnalysisData& data = *data_;
  std::vector<std::pair<TextRange, ExprId>> accesses;
  for (std::size_t i = 0; i < data.exprs.size(); ++i) {
    const auto* access = data.exprs[i].as<Expr::FieldAccess>();
    // Empty name ranges are left out, so a stored range has an end greater than its start. The
    // neighbour check below relies on that.
    if (access && access->name_range && access->name_range->start < access->name_range->end) {
      accesses.emplace_back(*access->name_range, ExprId(i));
    }
  }
  // Stable sorts keep id order among equal ranges.
  std::stable_sort(accesses.begin(), accesses.end(),
                   [](const auto& a, const auto& b) { return range_before(a.first, b.first); });
  access_ids_.reserve(accesses.size());
  for (const auto& [range, id] : accesses) {
    // Equal ranges share one group, which is a slice of access_ids_. Sorted input ([4,7), id 2),
    // ([4,7), id 9), ([12,15), id 5) gives the ids {2, 9, 5} and the groups {first 0, count 2} and
    // {first 2, count 1}.
    if (access_ranges_.empty() || access_ranges_.back().range != range) {
      // Comparing neighbours is enough because the ranges are sorted by start. [4,7) followed by
      // [7,9) passes, while [4,9) followed by [6,8) clears the flag since 9 > 6.
      if (!access_ranges_.empty() && access_ranges_.back().range.end > range.start) access_ranges_disjoint_ = false;
      access_ranges_.push_back(RangeIds{range, static_cast<std::uint32_t>(access_ids_.size()), 0});
    }
    access_ids_.push_back(id);
    ++access_ranges_.back().count;
  }
}

void LookupIndexes::build_call_index() const {
  calls_built_ = true;
  const AnalysisData& data = *data_;
  for (std::size_t i = 0; i < data.exprs.size(); ++i) {
    if (const auto* call = data.exprs[i].as<Expr::Call>()) {
      calls_.push_back(CallEntry{call->range, ExprId(i), std::nullopt});
      if (call->result_index == 0) calls_.back().first_result = ExprId(i);
    }
  }
  // Stability keeps id order within a range, so the merge below meets the lowest id first.
  std::stable_sort(calls_.begin(), calls_.end(),
                   [](const CallEntry& a, const CallEntry& b) { return range_before(a.range, b.range); });
  // One entry per range: the first call, and the first read for its first result.
  std::vector<CallEntry> merged;
  for (const CallEntry& entry : calls_) {
    if (!merged.empty() && merged.back().range == entry.range) {
      // `any` stays with the first entry while `first_result` may come from a later one. If ids 3
      // (result_index 1) and 5 (result_index 0) share a range, the merged entry has any = 3 and
      // first_result = 5.
      if (!merged.back().first_result) merged.back().first_result = entry.first_result;
      continue;
    }
    merged.push_back(entry);
  }
  calls_ = std::move(merged);
}

void LookupIndexes::build_function_index() const {
  functions_built_ = true;
  const AnalysisData& data = *data_;
  for (std::size_t i = 0; i < data.functions.size(); ++i) {
    function_starts_.emplace_back(data.functions[i].def_node.start, FunctionIndex(i));
  }
  std::stable_sort(function_starts_.begin(), function_starts_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // function_ids_ runs parallel to function_starts_: position i in both means the same function.
  // The separate list lets functions_starting_at return a contiguous span of ids.
  function_ids_.reserve(function_starts_.size());
  for (const auto& [start, id] : function_starts_) function_ids_.push_back(id);
}

bool LookupIndexes::field_accesses_indexed() const {
  // The build has to run before the flag is read, because access_ranges_disjoint_ starts out true
  // and is cleared only while building.
  if (!accesses_built_) build_access_index();
  return access_ranges_disjoint_;
}

std::span<const ExprId> LookupIndexes::field_accesses_at(TextSize offset) const {
  if (!accesses_built_) build_access_index();
  // Finds the last group starting at or before the offset. With groups [4,7) and [12,15), offset
  // 13 picks the second, offset 9 picks the first and fails the contains test, and offset 2 has no
  // group before it. One candidate is enough only while the ranges are disjoint.
  const auto after = std::upper_bound(access_ranges_.begin(), access_ranges_.end(), offset,
                                      [](TextSize o, const RangeIds& r) { return o < r.range.start; });
  if (after == access_ranges_.begin()) return {};
  const RangeIds& group = *std::prev(after);
  if (!group.range.contains(offset)) return {};
  return std::span<const ExprId>(access_ids_).subspan(group.first, group.count);
}

std::optional<ExprId> LookupIndexes::call_with_range(TextSize start, TextSize end, bool first_result) const {
  if (!calls_built_) build_call_index();
  const TextRange wanted{start, end};
  const auto it = std::lower_bound(calls_.begin(), calls_.end(), wanted,
                                   [](const CallEntry& e, const TextRange& r) { return range_before(e.range, r); });
  // lower_bound gives the first range not before the wanted one, which may be a different range.
  // The merge left one entry per range, so there is no second match to look for.
  if (it == calls_.end() || it->range != wanted) return std::nullopt;
  return first_result ? it->first_result : std::optional<ExprId>(it->any);
}

std::span<const FunctionIndex> LookupIndexes::functions_starting_at(TextSize start) const {
  if (!functions_built_) build_function_index();
  const auto lo = std::lower_bound(function_starts_.begin(), function_starts_.end(), start,
                                   [](const auto& e, TextSize s) { return e.first < s; });
  const auto hi = std::upper_bound(lo, function_starts_.end(), start,
                                   [](TextSize s, const auto& e) { return s < e.first; });
  // The distance from the start of function_starts_ is also the position in function_ids_. When no
  // function starts there, lo equals hi and the span is empty.
  const auto first = static_cast<std::size_t>(lo - function_starts_.begin());
  return std::span<const FunctionIndex>(function_ids_).subspan(first, static_cast<std::size_t>(hi - lo));
}

LookupIndexScope::LookupIndexScope(const AnalysisData& data) : previous_(t_active_lookup_indexes) {
  // A nested scope over the same data leaves own_ empty and the thread's pointer alone, so its
  // destructor writes back the value already there. Sameness is judged by address, not by content.
  if (previous_ && &previous_->data() == &data) return;
  own_.emplace(data);
  // The pointer refers to storage inside this object, which is why the scope cannot be copied.
  t_active_lookup_indexes = &*own_;
}

// Scopes must end in the reverse order of opening and on the thread that opened them. The pointer
// is restored before own_ is destroyed, so it does not outlast the indexes.
LookupIndexScope::~LookupIndexScope() { t_active_lookup_indexes = previous_; }

const LookupIndexes* active_lookup_indexes(const AnalysisData& data) {
  const LookupIndexes* active = t_active_lookup_indexes;
  // Inside a scope over other data this gives null, and the indexed_ functions then fall back to
  // the scan.
  return active && &active->data() == &data ? active : nullptr;
}

void scan_field_accesses_at(const AnalysisData& data, TextSize offset, std::vector<ExprId>& out) {
  for (std::size_t i = 0; i < data.exprs.size(); ++i) {
    const auto* access = data.exprs[i].as<Expr::FieldAccess>();
    if (access && access->name_range && access->name_range->contains(offset)) out.push_back(ExprId(i));
  }
}

std::optional<ExprId> scan_call_with_range(const AnalysisData& data, TextSize start, TextSize end,
                                           bool first_result) {
  for (std::size_t i = 0; i < data.exprs.size(); ++i) {
    const auto* call = data.exprs[i].as<Expr::Call>();
    if (!call || call->range.start != start || call->range.end != end) continue;
    if (first_result && call->result_index != 0) continue;
    return ExprId(i);
  }
  return std::nullopt;
}

void scan_functions_starting_at(const AnalysisData& data, TextSize start, std::vector<FunctionIndex>& out) {
  for (std::size_t i = 0; i < data.functions.size(); ++i) {
    if (data.functions[i].def_node.start == start) out.push_back(FunctionIndex(i));
  }
}

std::span<const ExprId> indexed_field_accesses_at(const AnalysisData& data, TextSize offset,
                                                  std::vector<ExprId>& scratch) {
  // When the index answers, `scratch` is left untouched, so callers must read the returned span
  // and not the vector. The span lasts as long as the open scope in this case, and until `scratch`
  // changes or dies in the other.
  if (const LookupIndexes* index = active_lookup_indexes(data); index && index->field_accesses_indexed()) {
    return index->field_accesses_at(offset);
  }
  scratch.clear();
  scan_field_accesses_at(data, offset, scratch);
  return scratch;
}

std::optional<ExprId> indexed_call_with_range(const AnalysisData& data, TextSize start, TextSize end,
                                              bool first_result) {
  if (const LookupIndexes* index = active_lookup_indexes(data)) return index->call_with_range(start, end, first_result);
  return scan_call_with_range(data, start, end, first_result);
}

std::span<const FunctionIndex> indexed_functions_starting_at(const AnalysisData& data, TextSize start,
                                                             std::vector<FunctionIndex>& scratch) {
  if (const LookupIndexes* index = active_lookup_indexes(data)) return index->functions_starting_at(start);
  scratch.clear();
  scan_functions_starting_at(data, start, scratch);
  return scratch;
}

}  // namespace orvane::engine::analysis::queries

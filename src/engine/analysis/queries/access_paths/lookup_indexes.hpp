// Sorted indexes over one analysis's expressions and functions, built by a query that asks
// per token and dropped when it ends, so that nothing more is kept with an open document.
// Each index is built on its first lookup: a hover that asks one kind pays for that one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::queries {

class LookupIndexes {
 public:
  explicit LookupIndexes(const AnalysisData& data);

  const AnalysisData& data() const { return *data_; }

  // Overlapping name ranges would need several groups merged; no parse makes them, so such
  // an analysis keeps the scan for this lookup.
  bool field_accesses_indexed() const;
  // The field-access expressions, in id order, whose name range holds the offset (with
  // disjoint name ranges).
  std::span<const ExprId> field_accesses_at(TextSize offset) const;
  // The first Call expression in id order whose range is exactly [start, end); with
  // `first_result` only a call read for its first result.
  std::optional<ExprId> call_with_range(TextSize start, TextSize end, bool first_result) const;
  // The functions, in index order, whose definition starts at `start`.
  std::span<const FunctionIndex> functions_starting_at(TextSize start) const;

 private:
  struct RangeIds {
    TextRange range;
    std::uint32_t first = 0;  // into the id list
    std::uint32_t count = 0;
  };
  struct CallEntry {
    TextRange range;
    ExprId any;
    std::optional<ExprId> first_result;
  };

  // Used from one thread only (the scope's), so the lazy builds need no lock.
  void build_access_index() const;
  void build_call_index() const;
  void build_function_index() const;

  const AnalysisData* data_;
  mutable bool accesses_built_ = false;
  mutable bool calls_built_ = false;
  mutable bool functions_built_ = false;
  mutable std::vector<RangeIds> access_ranges_;  // distinct, non-empty, sorted by start
  mutable std::vector<ExprId> access_ids_;
  mutable bool access_ranges_disjoint_ = true;
  mutable std::vector<CallEntry> calls_;  // sorted by (start, end)
  mutable std::vector<std::pair<TextSize, FunctionIndex>> function_starts_;  // sorted by (start, index)
  mutable std::vector<FunctionIndex> function_ids_;
};

// While alive, the lookups below answer from indexes over `data` on this thread; a scope
// opened inside another over the same data reuses the outer indexes.
class LookupIndexScope {
 public:
  explicit LookupIndexScope(const AnalysisData& data);
  ~LookupIndexScope();
  LookupIndexScope(const LookupIndexScope&) = delete;
  LookupIndexScope& operator=(const LookupIndexScope&) = delete;

 private:
  std::optional<LookupIndexes> own_;
  const LookupIndexes* previous_ = nullptr;
};

// The indexes in force on this thread for `data`; none outside a scope over it.
const LookupIndexes* active_lookup_indexes(const AnalysisData& data);

// The lookups, from the indexes when a scope is open and by a scan of the analysis otherwise.
std::span<const ExprId> indexed_field_accesses_at(const AnalysisData& data, TextSize offset,
                                                  std::vector<ExprId>& scratch);
std::optional<ExprId> indexed_call_with_range(const AnalysisData& data, TextSize start, TextSize end,
                                              bool first_result);
std::span<const FunctionIndex> indexed_functions_starting_at(const AnalysisData& data, TextSize start,
                                                             std::vector<FunctionIndex>& scratch);

// The scans themselves, kept as the answers the indexes must give.
void scan_field_accesses_at(const AnalysisData& data, TextSize offset, std::vector<ExprId>& out);
std::optional<ExprId> scan_call_with_range(const AnalysisData& data, TextSize start, TextSize end,
                                           bool first_result);
void scan_functions_starting_at(const AnalysisData& data, TextSize start, std::vector<FunctionIndex>& out);

}  // namespace orvane::engine::analysis::queries

// The file's own tables an expression can evaluate to before types exist, a
// table's field names with the file's additions, and where a call starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// The state of one candidate walk: the tables found, and the fields and merges
// being walked (a revisit holds).
struct CandidateWalk {
  std::vector<TableIndex> tables;
  std::vector<std::pair<TableIndex, std::string_view>> field_stack;
  std::vector<ExprId> merge_stack;
};

// The own tables the expression may evaluate to; empty when some way of computing
// it is neither nil nor an own table.
std::vector<TableIndex> expr_candidate_tables(const AnalysisData& data, ExprId expr);
bool collect_candidate_tables(const AnalysisData& data, ExprId expr, std::uint32_t depth, CandidateWalk& walk);

// The names of the table's own fields and of the file's overlay on it.
StringSet table_field_name_set(const AnalysisData& data, TableIndex table);

// The start of the call an expression stands for as its first result.
std::optional<std::uint32_t> first_return_call_start(const AnalysisData& data, ExprId expr);

}  // namespace orvane::engine::analysis

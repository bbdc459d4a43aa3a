// Small predicates and folds applied element by element by their users: the order of
// field-path access records, the smallest name whose type matches, whether an
// expression is an unnamed table of this file, and whether it is the constant `nil`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// A read or write of a field path: kinds 1 and 2 carry a name, kind 0 none.
struct PathAccess {
  std::uint64_t key = 0;
  std::uint8_t kind = 0;
  std::string name;
  std::vector<std::string> segments;
  friend bool operator==(const PathAccess&, const PathAccess&) = default;
};

// Key, then kind (names when both have the same named kind), then the segments
// element by element, then the shorter list first.
bool path_access_less(const PathAccess& a, const PathAccess& b);

// The smaller of `best` and the candidate's name when the candidate's type equals `target`.
std::string smallest_matching_name(std::string best, std::string_view candidate_name,
                                   const core::ValueType& candidate_type, const core::ValueType& target);

// Whether an own expression resolves to a table of this file, and whether that
// table has no class name: (unnamed, table); anything else gives (false, none).
struct UnnamedLocalTable {
  bool unnamed = false;
  std::optional<TableIndex> table;
  friend bool operator==(const UnnamedLocalTable&, const UnnamedLocalTable&) = default;
};
UnnamedLocalTable expr_is_unnamed_local_table(AnalysisContext& ctx, ExprId expr);

// Whether the expression is the constant `nil`.
bool is_nil_constant(const AnalysisData& data, ExprId expr);

}  // namespace orvane::engine::analysis::resolve

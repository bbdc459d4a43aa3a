// Finding the analysed call that a writer index names by offset or by range, through one
// index of the file's plain calls built per harvest.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::deferred {

// A call's own expression, not one standing for a later result of a multi-value call.
bool is_plain_call(const model::Expr& expr);

// The name test a call node must pass.
using CallNodeCheck = std::function<bool(const syntax::SyntaxNode& call)>;

// The file's plain calls by start offset, each offset's calls in expression order.
class CallIndex {
 public:
  explicit CallIndex(const AnalysisData& analysis);
  // The first plain call starting at `offset` whose call node (an ancestor of the token that
  // starts there, with the call's range) passes `check`.
  std::optional<ExprId> find_at(const syntax::SyntaxTree& tree, TextSize offset, const CallNodeCheck& check) const;
  // The first plain call whose range is exactly [start, end).
  std::optional<ExprId> find_range(TextSize start, TextSize end) const;

 private:
  const AnalysisData& analysis_;
  std::vector<std::pair<TextSize, ExprId>> calls_;  // by start, then expression order
  std::pair<std::size_t, std::size_t> at(TextSize start) const;
};

// The same answers by scanning every expression: the reference the index is checked against.
std::optional<ExprId> scan_call_at(const AnalysisData& analysis, const syntax::SyntaxTree& tree, TextSize offset,
                                   const CallNodeCheck& check);
std::optional<ExprId> scan_call_range(const AnalysisData& analysis, TextSize start, TextSize end);

}  // namespace orvane::engine::analysis::deferred

// Finding the analysed call that a writer index names by offset or by range.
#include "engine/analysis/deferred/call_lookup.hpp"

#include <algorithm>

namespace orvane::engine::analysis::deferred {

namespace {

// The token that starts at `offset` (or the one holding it); none past the text.
std::optional<syntax::SyntaxToken> token_starting_at(const syntax::SyntaxTree& tree, TextSize offset) {
  // An offset on the border of two tokens belongs to the right one, which starts there. In a(b),
  // offset 1 lies between a and the bracket and gives the bracket.
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  switch (at.kind) {
    case syntax::TokenAtOffset::Kind::Single:
      return at.left;
    case syntax::TokenAtOffset::Kind::Between:
      return at.right;
    default:
      return std::nullopt;
  }
}

// Whether a call node with exactly `range` above `token` passes the check.
bool call_node_passes(const syntax::SyntaxToken& token, TextRange range, const CallNodeCheck& check) {
  // Climbs to the root and does not stop at the first call, because nested calls can share a
  // start. In f(1)(2) the calls cover 0 to 4 and 0 to 7, and the range tells them apart.
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node; node = node->parent()) {
    const syntax::SyntaxKind kind = node->kind();
    if (kind != syntax::SyntaxKind::FunctionCall && kind != syntax::SyntaxKind::MethodCall) continue;
    if (node->text_range() == range && check(*node)) return true;
  }
  return false;
}

// Null for other expressions and for calls with a nonzero result_index, so a call with several
// results is found once.
const model::Expr::Call* plain_call(const model::Expr& expr) {
  const auto* call = expr.as<model::Expr::Call>();
  return call && call->result_index == 0 ? call : nullptr;
}

}  // namespace

bool is_plain_call(const model::Expr& expr) { return plain_call(expr) != nullptr; }

// Keeps a reference to the analysis, which must outlive the index and keep its expressions
// unchanged, as the stored ids are looked up in it later.
CallIndex::CallIndex(const AnalysisData& analysis) : analysis_(analysis) {
  for (std::uint64_t i = 0; i < analysis.exprs.size(); ++i) {
    if (const auto* call = plain_call(analysis.exprs[i])) calls_.emplace_back(call->range.start, ExprId(i));
  }
  // The sort must be stable: the finders return the first match, and calls with equal starts have
  // to stay in expression order for that.
  std::stable_sort(calls_.begin(), calls_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Returns a half-open range of positions in calls_. With starts 3, 3 and 9, asking for 3 gives 0
// to 2, and asking for 5 gives the empty range 2 to 2.
std::pair<std::size_t, std::size_t> CallIndex::at(TextSize start) const {
  const auto lo = std::lower_bound(calls_.begin(), calls_.end(), start,
                                   [](const auto& entry, TextSize value) { return entry.first < value; });
  auto hi = lo;
  while (hi != calls_.end() && hi->first == start) ++hi;
  return {static_cast<std::size_t>(lo - calls_.begin()), static_cast<std::size_t>(hi - calls_.begin())};
}

std::optional<ExprId> CallIndex::find_at(const syntax::SyntaxTree& tree, TextSize offset,
                                         const CallNodeCheck& check) const {
  const auto [lo, hi] = at(offset);
  if (lo == hi) return std::nullopt;
  const std::optional<syntax::SyntaxToken> token = token_starting_at(tree, offset);
  if (!token) return std::nullopt;
  for (std::size_t i = lo; i < hi; ++i) {
    const ExprId id = calls_[i].second;
    // The pointer is not tested because the constructor stored just those ids for which plain_call
    // gave a call.
    if (call_node_passes(*token, plain_call(analysis_.exprs[id.value()])->range, check)) return id;
  }
  return std::nullopt;
}

std::optional<ExprId> CallIndex::find_range(TextSize start, TextSize end) const {
  const auto [lo, hi] = at(start);
  for (std::size_t i = lo; i < hi; ++i) {
    const ExprId id = calls_[i].second;
    if (plain_call(analysis_.exprs[id.value()])->range.end == end) return id;
  }
  return std::nullopt;
}

std::optional<ExprId> scan_call_at(const AnalysisData& analysis, const syntax::SyntaxTree& tree, TextSize offset,
                                   const CallNodeCheck& check) {
  const std::optional<syntax::SyntaxToken> token = token_starting_at(tree, offset);
  if (!token) return std::nullopt;
  // Ascending ids give the same first match as the index, whose equal starts are in expression
  // order too.
  for (std::uint64_t i = 0; i < analysis.exprs.size(); ++i) {
    const auto* call = plain_call(analysis.exprs[i]);
    if (call && call->range.start == offset && call_node_passes(*token, call->range, check)) return ExprId(i);
  }
  return std::nullopt;
}

std::optional<ExprId> scan_call_range(const AnalysisData& analysis, TextSize start, TextSize end) {
  for (std::uint64_t i = 0; i < analysis.exprs.size(); ++i) {
    const auto* call = plain_call(analysis.exprs[i]);
    if (call && call->range.start == start && call->range.end == end) return ExprId(i);
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::deferred

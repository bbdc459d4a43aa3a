// The leaf expressions a value may come from.
#include "engine/analysis/value_alternatives.hpp"

#include <algorithm>

#include "engine/analysis/chain_guard.hpp"
#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Where a candidate leaf's type comes from.
class LeafTypes {
 public:
  virtual ~LeafTypes() = default;
  // None means that no type is known; the walk then looks inside the expression instead of taking
  // it as a leaf.
  virtual std::optional<ValueType> type_of(ExprId expr) const = 0;
};

class PairTypes final : public LeafTypes {
 public:
  explicit PairTypes(LeafTypePairs pairs) : pairs_(pairs) {}
  // The first pair for the expression wins, and an expression without a pair has no type.
  std::optional<ValueType> type_of(ExprId expr) const override {
    auto it = std::find_if(pairs_.begin(), pairs_.end(), [&](const auto& p) { return p.first == expr; });
    return it == pairs_.end() ? std::nullopt : it->second;
  }

 private:
  LeafTypePairs pairs_;
};

// Display types, started afresh (no state) or continuing the caller's.
class DisplayTypes final : public LeafTypes {
 public:
  DisplayTypes(const AnalysisData& data, const DisplayState* state) : data_(data), state_(state) {}
  std::optional<ValueType> type_of(ExprId expr) const override {
    if (!state_) {
      VisitedSet visited;
      return data_.services->display_type_of_expr(data_, data_.expr_type_memo, expr, visited, 0);
    }
    // A copy for each leaf: what is visited while typing one does not affect the next, and the
    // caller's own set stays as it was.
    VisitedSet visited = state_->visited;
    return data_.services->display_type_of_expr(data_, state_->resolved, expr, visited, state_->depth + 1);
  }

 private:
  const AnalysisData& data_;
  // Borrowed and possibly null. The callers below build this object for a single walk, during
  // which the state outlives it.
  const DisplayState* state_;
};

void walk(const AnalysisData& data, ExprId expr, const LeafTypes& leaves, std::vector<ExprId>& out,
          ChainGuard& seen) {
  // Expressions rewritten in place may loop back: each is walked once.
  if (!seen.visit(expr)) return;
  const IdSet<ExprId>& transparent = data.transparent_exprs;
  // A transparent expression is no leaf and is not looked into either, so it adds nothing.
  if (!transparent.empty() && transparent.contains(expr)) return;
  if (std::optional<ValueType> type = leaves.type_of(expr); type && !is_anyish(*type)) {
    std::vector<ExprId> sources;
    // A known type is not enough: if a source of the expression is transparent, it is not taken as
    // a leaf, and the walk tries its parts.
    expr_root(data, expr, sources);
    if (transparent.empty() ||
        std::none_of(sources.begin(), sources.end(), [&](ExprId e) { return transparent.contains(e); })) {
      out.push_back(expr);
      return;
    }
  }
  // Recursion follows the nesting of the source, and a long `a or b or c` chain nests once per
  // operand, so each step makes sure of stack space.
  auto next = [&](ExprId e) { platform::grow_stack([&] { walk(data, e, leaves, out, seen); }); };
  const Expr& x = data.expr(expr);
  if (const auto* b = x.as<Expr::Binary>()) {
    if (b->op != OperatorCode::Or) return;
    ExprId left = b->lhs;
    const ExprId right = b->rhs;
    // A guard of its own, because `seen` must not learn of these expressions: the walk into `left`
    // would then return at once and lose that side.
    ChainGuard unwrapped;
    while (unwrapped.visit(left)) {
      const auto* same = data.expr(left).as<Expr::SameAs>();
      if (!same) break;
      left = same->inner;
    }
    // `cond and a or b`: the value comes from a or b, never from cond.
    if (const auto* both = data.expr(left).as<Expr::Binary>(); both && both->op == OperatorCode::And) left = both->rhs;
    // For an untyped `c and a or b` with typed a and b this yields a, then b. Had the whole
    // expression a usable type, it would have been taken as one leaf above.
    next(left);
    next(right);
  } else if (const auto* same = x.as<Expr::SameAs>()) {
    next(same->inner);
  }
}

std::vector<ExprId> one(const AnalysisData& data, ExprId expr, const LeafTypes& leaves) {
  std::vector<ExprId> out;
  ChainGuard seen;
  walk(data, expr, leaves, out, seen);
  return out;
}

std::vector<ExprId> each(const AnalysisData& data, std::span<const ExprId> exprs, const LeafTypes& leaves) {
  std::vector<ExprId> out;
  for (ExprId e : exprs) {
    // A new guard for every input, so a leaf reached from two of them is listed twice; a shared
    // guard would drop it from the second.
    ChainGuard seen;
    walk(data, e, leaves, out, seen);
  }
  return out;
}

}  // namespace

std::vector<ExprId> value_alternatives_resolve(const AnalysisData& data, ExprId expr, LeafTypePairs types) {
  // The temporary leaf types live until the call has returned, which is as long as the walk needs
  // them.
  return one(data, expr, PairTypes(types));
}
std::vector<ExprId> value_alternatives_resolve_each(const AnalysisData& data, std::span<const ExprId> exprs,
                                                    LeafTypePairs types) {
  return each(data, exprs, PairTypes(types));
}
std::vector<ExprId> value_alternatives_display(const AnalysisData& data, ExprId expr) {
  return one(data, expr, DisplayTypes(data, nullptr));
}
std::vector<ExprId> value_alternatives_display_each(const AnalysisData& data, std::span<const ExprId> exprs) {
  return each(data, exprs, DisplayTypes(data, nullptr));
}
std::vector<ExprId> value_alternatives_harvest(const AnalysisData& data, ExprId expr) {
  return one(data, expr, DisplayTypes(data, nullptr));
}
// Typing goes on from the caller's resolved types, visited set and depth, unlike the display
// variants, which start from nothing. Use it from within a display computation, so that
// expressions already being visited there are still known.
std::vector<ExprId> value_alternatives_members(const AnalysisData& data, ExprId expr, const DisplayState& state) {
  return one(data, expr, DisplayTypes(data, &state));
}
std::vector<ExprId> value_alternatives_members_each(const AnalysisData& data, std::span<const ExprId> exprs,
                                                    const DisplayState& state) {
  return each(data, exprs, DisplayTypes(data, &state));
}

}  // namespace orvane::engine::analysis

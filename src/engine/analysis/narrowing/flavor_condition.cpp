// The flavor set a condition's test selects, and recording it as a scope flavor fact.
#include "engine/analysis/flavor_facts.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/flavor_conditions.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;

namespace {

// The set a variable, field path or call stands for; other leaves have none.
std::optional<core::FlavorSet> leaf_set(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  // A binary expression is judged by its syntax alone, while names and calls are looked up from
  // the scope.
  switch (expr.kind()) {
    case AstExpr::Kind::Binary: return flavor_test_set(expr);
    case AstExpr::Kind::Var: return path_flavor_flag(ctx, expr.node(), scope);
    case AstExpr::Kind::Call: return callee_flavor_guard(ctx, expr.node(), scope);
    default: return std::nullopt;
  }
}

// Carries the polarity down instead of complementing the set: each `not` flips the flag, so `not
// (t)` asked as true gives t's set with false, and `not not t` gives it with true. Keeping the two
// apart means a negated test still counts as a test when the complement of its set would be empty.
std::optional<std::pair<core::FlavorSet, bool>> test_of_condition(AnalysisContext& ctx, const AstExpr& expr,
                                                                  ScopeIndex scope, bool polarity) {
  switch (expr.kind()) {
    case AstExpr::Kind::Unary: {
      if (expr.node().unary_operator() != Operator::Not) return std::nullopt;
      const std::optional<AstExpr> operand = expr.node().first_child_expression();
      if (!operand) return std::nullopt;
      // Recursion depth follows the nesting in the source, so each deeper level runs through
      // grow_stack.
      return platform::grow_stack([&] { return test_of_condition(ctx, *operand, scope, !polarity); });
    }
    case AstExpr::Kind::Grouped: {
      const std::optional<AstExpr> inner = expr.node().first_child_expression();
      if (!inner) return std::nullopt;
      return platform::grow_stack([&] { return test_of_condition(ctx, *inner, scope, polarity); });
    }
    default: {
      const std::optional<core::FlavorSet> set = leaf_set(ctx, expr, scope);
      if (!set) return std::nullopt;
      return std::pair{*set, polarity};
    }
  }
}

}  // namespace

TextSize test_position(const syntax::SyntaxNode& node) {
  const std::optional<syntax::TextRange> range = node.text_range();
  return range ? range->start : 0;
}

// Folds negation into the set itself, unlike test_of_condition, because the caller gets no
// polarity back: `not t` answers every flavor that t does not select.
std::optional<core::FlavorSet> flavor_set_of_test(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  switch (expr.kind()) {
    case AstExpr::Kind::Unary: {
      if (expr.node().unary_operator() != Operator::Not) return std::nullopt;
      const std::optional<AstExpr> operand = expr.node().first_child_expression();
      if (!operand) return std::nullopt;
      const std::optional<core::FlavorSet> set =
          platform::grow_stack([&] { return flavor_set_of_test(ctx, *operand, scope); });
      if (!set) return std::nullopt;
      const core::FlavorSet complement = ~*set;
      // An empty complement is answered like an expression that is no flavor test, so callers
      // cannot tell the two apart.
      if (complement.empty()) return std::nullopt;
      return complement;
    }
    case AstExpr::Kind::Grouped: {
      const std::optional<AstExpr> inner = expr.node().first_child_expression();
      if (!inner) return std::nullopt;
      return platform::grow_stack([&] { return flavor_set_of_test(ctx, *inner, scope); });
    }
    default: return leaf_set(ctx, expr, scope);
  }
}

// Names are resolved from lookup_scope, but the fact is written to record_scope. False means the
// condition is no flavor test and nothing was recorded.
bool record_flavor_condition(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup_scope,
                             ScopeIndex record_scope, bool polarity) {
  const std::optional<std::pair<core::FlavorSet, bool>> test =
      test_of_condition(ctx, condition, lookup_scope, polarity);
  if (!test) return false;
  const auto [set, holds] = *test;
  // While the IR build handles an `assert` or an exiting `if`, facts start at the statement's end.
  const AssertionWindow& window = ctx.ir_state.assertion_window;
  const TextSize position = window.active ? window.end_offset : test_position(condition.node());
  // The new fact narrows what already holds at that position, so it can only keep or remove
  // flavors. With retail and classic in force, a test for classic records classic when it holds
  // and retail when it does not; a test that contradicts the flavors in force records the empty
  // set.
  const core::FlavorSet in_force = flavors_in_force(ctx, record_scope, position);
  record_flavor_fact(ctx.scope_flavor_guards, record_scope, position, holds ? in_force & set : in_force & ~set);
  return true;
}

}  // namespace orvane::engine::analysis::narrowing

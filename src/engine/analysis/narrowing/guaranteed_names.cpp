// Names a condition guarantees when it evaluates one way, and the names of a pure
// conjunction of names and negated names.
#include <algorithm>

#include "engine/analysis/narrowing/condition_shapes.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;

// Appends to `out` without clearing it or removing duplicates. For `not (a == nil or not b)` asked
// as true, the `or` is asked as false, then `a == nil` as false and b as true, which adds a with 0
// and b with 1.
void collect_guaranteed_names(const AnalysisData& data, const AstExpr& condition, ScopeIndex scope, bool polarity,
                              std::vector<NameGuarantee>& out) {
  switch (condition.kind()) {
    case AstExpr::Kind::Grouped: {
      if (const std::optional<AstExpr> inner = detail::grouped_inner(condition))
        platform::grow_stack([&] { collect_guaranteed_names(data, *inner, scope, polarity, out); });
      return;
    }
    case AstExpr::Kind::Unary: {
      if (const std::optional<AstExpr> operand = detail::not_operand(condition))
        platform::grow_stack([&] { collect_guaranteed_names(data, *operand, scope, !polarity, out); });
      // Flipping the polarity lets a negated `or` be handled as a chain whose operands are all
      // false.
      return;
    }
    case AstExpr::Kind::Binary: {
      const std::optional<Operator> op = condition.node().binary_operator();
      const std::vector<AstExpr> operands = condition.node().child_expressions();
      // `a or b` false: both false; `a and b` true: both true. The other sides tell nothing.
      const bool chain = (op == Operator::Or && !polarity) || ((!op || op == Operator::And) && polarity);
      // A binary node with no operator is treated as `and`, here and in collect_conjunct_names.
      if (chain) {
        if (operands.size() < 2) return;
        for (const AstExpr& operand : operands)
          platform::grow_stack([&] { collect_guaranteed_names(data, operand, scope, polarity, out); });
        return;
      }
      // An `and` or `or` asked the other way also ends here, since it is no comparison.
      if ((op != Operator::Equal && op != Operator::NotEqual) || operands.size() != 2) return;
      const std::optional<AstExpr> tested = detail::nil_compared_operand(operands[0], operands[1]);
      if (!tested) return;
      // Only `x ~= nil` being true or `x == nil` being false shows that x is not nil.
      if ((op == Operator::NotEqual) != polarity) return;
      if (const std::optional<SymbolIndex> symbol = detail::resolved_plain_name(data, *tested, scope))
        out.push_back(NameGuarantee{*symbol, 0});
      return;
    }
    case AstExpr::Kind::Var: {
      // A name that evaluates false may be nil or false, so nothing is guaranteed.
      if (!polarity) return;
      if (const std::optional<SymbolIndex> symbol = detail::resolved_plain_name(data, condition, scope))
        out.push_back(NameGuarantee{*symbol, 1});
      return;
    }
    default:
      return;
  }
}

// All or nothing: one operand of another shape rejects the whole condition. The lists may already
// hold names when it answers false, so the caller must then discard them. `a and not b and c`
// gives truthy [a, c] and falsy [b].
bool collect_conjunct_names(const AstExpr& condition, const AnalysisData& data, ScopeIndex scope,
                            std::vector<SymbolIndex>& truthy, std::vector<SymbolIndex>& falsy) {
  switch (condition.kind()) {
    case AstExpr::Kind::Grouped: {
      const std::optional<AstExpr> inner = detail::grouped_inner(condition);
      if (!inner) return false;
      return platform::grow_stack([&] { return collect_conjunct_names(*inner, data, scope, truthy, falsy); });
    }
    case AstExpr::Kind::Unary: {
      const std::optional<AstExpr> operand = detail::not_operand(condition);
      if (!operand) return false;
      // The operand of `not` is not descended into, so `not (a and b)` is rejected: its falsity
      // does not say which name is falsy.
      const std::optional<SymbolIndex> symbol = detail::resolved_plain_name(data, *operand, scope);
      if (!symbol) return false;
      falsy.push_back(*symbol);
      return true;
    }
    case AstExpr::Kind::Binary: {
      const std::optional<Operator> op = condition.node().binary_operator();
      if (op && op != Operator::And) return false;
      for (const AstExpr& operand : condition.node().child_expressions()) {
        const bool pure =
            platform::grow_stack([&] { return collect_conjunct_names(operand, data, scope, truthy, falsy); });
        if (!pure) return false;
      }
      return true;
    }
    case AstExpr::Kind::Var: {
      const std::optional<SymbolIndex> symbol = detail::resolved_plain_name(data, condition, scope);
      if (!symbol) return false;
      truthy.push_back(*symbol);
      return true;
    }
    default:
      return false;
  }
}

std::optional<ConjunctNameSets> conjunct_name_sets(const AstExpr& condition, const AnalysisData& data,
                                                   ScopeIndex scope) {
  std::vector<SymbolIndex> truthy;
  std::vector<SymbolIndex> falsy;
  if (!collect_conjunct_names(condition, data, scope, truthy, falsy)) return std::nullopt;
  // A binary node without operands passes the walk with no names, so success alone does not mean a
  // name was found.
  if (truthy.empty() && falsy.empty()) return std::nullopt;
  // Sorting and removing duplicates makes the result independent of how the condition is written:
  // `b and a and a` gives the same sets as `a and b`. The lists are treated separately, so `a and
  // not a` leaves a in both.
  for (std::vector<SymbolIndex>* list : {&truthy, &falsy}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  return ConjunctNameSets{std::move(truthy), std::move(falsy)};
}

}  // namespace orvane::engine::analysis::narrowing

// The condition walks: what a condition tells inside a branch, after `assert`, and
// after an `if` whose branch cannot fall through.
#include "engine/analysis/narrowing/condition_walks.hpp"

#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/fact_writes.hpp"
#include "engine/analysis/narrowing/flavor_conditions.hpp"
#include "engine/analysis/narrowing/guard_functions.hpp"
#include "engine/analysis/narrowing/secret_narrowing.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxNode;
using AstKind = syntax::AstExpr::Kind;

namespace {

// Turns a condition with a known outcome into narrowing facts written to the AnalysisContext. The
// branch walk carries the outcome as a polarity, flipped at each `not`, and reads names from one
// scope while writing to another. The assert walk takes the condition as true and the exit walk
// takes it as false, both reading and writing a single scope. Where an `and` or `or` fixes the
// outcome of its operands, each operand is handled on its own; otherwise the condition is read as
// a whole. Flavor conditions are recorded before the other facts of the same expression.
bool is_comparison(Operator op) {
  return op == Operator::Equal || op == Operator::NotEqual || op == Operator::Less || op == Operator::Greater ||
         op == Operator::LessEqual || op == Operator::GreaterEqual;
}

// A field path the walks record: two or more names and no computed bracket key.
bool is_recordable_path(const AstExpr& var, const std::vector<std::string>& path) {
  // Callers handle a single name as a symbol first, so a size below two here means an empty path.
  return path.size() >= 2 && !var.node().has_unnamed_bracket_key();
}

// The call recognisers; the first that answers decides. A class test holds only on
// the true outcome.
void call_recogniser_facts(AnalysisContext& ctx, const SyntaxNode& call, ScopeIndex lookup, ScopeIndex target,
                           bool outcome) {
  if (const std::optional<ClassTest> test = class_test_of_call(ctx, call, lookup)) {
    if (outcome) fact_target_is_class(ctx, test->target, test->class_name, target);
    // Returns for a false outcome as well: a recognised class test that failed records nothing and
    // must not fall through to the type splits.
    return;
  }
  if (std::optional<TypeSplit> split = type_split_of_name(ctx, call, lookup)) {
    // Names are found from `lookup`, but the narrowed type goes to `target`. Just the half of the
    // split that matches the outcome is moved out.
    set_narrowed(ctx, target, FactTarget::symbol(split->symbol),
                 outcome ? std::move(split->when_true) : std::move(split->when_false));
    return;
  }
  if (std::optional<TypeSplit> split = type_split_of_path(ctx, call, lookup)) {
    set_narrowed(ctx, target, FactTarget::path(split->symbol, std::move(split->path)),
                 outcome ? std::move(split->when_true) : std::move(split->when_false));
  }
}

// A name or field path known truthy after a statement.
void truthy_after(AnalysisContext& ctx, const AstExpr& var, ScopeIndex scope) {
  const std::vector<std::string> path = var.node().display_path();
  if (path.size() == 1) {
    // An asserted or exit-tested name uses fact_symbol_truthy_after, not the branch walk's
    // fact_symbol_truthy. Its symbol is then passed on as a possible alias of a type test, with
    // the outcome true.
    if (const std::optional<SymbolIndex> s = resolve_name(ctx, path.front(), scope)) {
      fact_symbol_truthy_after(ctx, scope, *s);
      apply_type_test_alias(ctx, *s, scope, true);
    }
  } else if (is_recordable_path(var, path)) {
    fact_path_truthy(ctx, scope, scope, path);
  }
}

// Declared ahead because branch_step and branch_walk call each other; going through branch_walk
// puts each level of nesting under grow_stack.
void branch_walk(AnalysisContext& ctx, const AstExpr& e, ScopeIndex lookup, ScopeIndex target, bool polarity);

// Records what `e` tells when its outcome is `polarity`. For `not (a or b)` taken as true, the
// `not` flips polarity to false, the group passes it on, and the false `or` splits, so a and b are
// both recorded as falsy.
void branch_step(AnalysisContext& ctx, const AstExpr& e, ScopeIndex lookup, ScopeIndex target, bool polarity) {
  const SyntaxNode node = e.node();
  switch (e.kind()) {
    case AstKind::Grouped:
      if (const std::optional<AstExpr> inner = node.first_child_expression())
        branch_walk(ctx, *inner, lookup, target, polarity);
      return;
    case AstKind::Unary:
      if (node.unary_operator() != Operator::Not) return;
      if (const std::optional<AstExpr> operand = node.first_child_expression())
        branch_walk(ctx, *operand, lookup, target, !polarity);
      return;
    case AstKind::Var: {
      // A secret narrowing does not end this case: the truthy or falsy fact for the name or path
      // is still recorded. In the call case below it does end the walk.
      if (const std::optional<SecretNarrowing> secret = secret_narrowing_of(ctx, e, lookup, polarity))
        apply_secret_narrowing(ctx, *secret, target, false);
      const std::vector<std::string> path = node.display_path();
      if (path.size() == 1) {
        if (const std::optional<SymbolIndex> s = resolve_name(ctx, path.front(), lookup)) {
          if (polarity)
            fact_symbol_truthy(ctx, target, *s);
          else
            fact_symbol_falsy(ctx, target, *s);
        }
      } else if (is_recordable_path(e, path)) {
        if (polarity)
          fact_path_truthy(ctx, lookup, target, path);
        else
          fact_path_falsy(ctx, lookup, target, path);
      }
      return;
    }
    case AstKind::Call:
      if (const std::optional<SecretNarrowing> secret = secret_narrowing_of(ctx, e, lookup, polarity)) {
        apply_secret_narrowing(ctx, *secret, target, false);
        return;
      }
      call_recogniser_facts(ctx, node, lookup, target, polarity);
      record_guard_call_facts(ctx, node, lookup, target, polarity, WalkMode::Branch);
      return;
    case AstKind::Binary: {
      const std::optional<Operator> op = node.binary_operator();
      const std::vector<AstExpr> operands = node.child_expressions();
      // A binary node without an operator counts as a conjunction when true; when false it leaves
      // at the `!op` check below.
      const bool conjunction = !op || *op == Operator::And;
      // These are the two cases that settle the operands: a true `and` makes each operand true, a
      // false `or` makes each false. Polarity is therefore passed on unchanged.
      if ((conjunction && polarity) || (op == Operator::Or && !polarity)) {
        if (operands.size() < 2) return;
        for (const AstExpr& operand : operands) {
          // branch_walk records no flavor conditions for the expression it is given, so each
          // operand's must be recorded here, before its walk.
          record_flavor_condition(ctx, operand, lookup, target, polarity);
          branch_walk(ctx, operand, lookup, target, polarity);
        }
        return;
      }
      if (!op) return;
      if (*op == Operator::Or || *op == Operator::And) {
        // `a or b` true and `a and b` false say something only as a whole.
        if (const std::optional<SecretNarrowing> secret = secret_narrowing_of(ctx, e, lookup, polarity)) {
          apply_secret_narrowing(ctx, *secret, target, false);
          return;
        }
        // Just a true `or` is left to use here, as a union over its alternatives. A false `and`
        // does not tell which operand failed, so it records nothing more.
        if (*op == Operator::Or) {
          const std::vector<AstExpr> disjuncts = flatten_or_chain(e);
          if (disjuncts.size() >= 2) fact_or_chain_union(ctx, disjuncts, lookup, target);
        }
        return;
      }
      // Ordered comparisons are passed on too, unlike in the assert and exit walks, which send on
      // `==` and `~=` alone. Arithmetic and other operators record nothing.
      if (is_comparison(*op) && operands.size() == 2)
        comparison_facts(ctx, operands[0], operands[1], *op, WalkMode::Branch, polarity, lookup, target);
      return;
    }
    default:
      return;
  }
}

void branch_walk(AnalysisContext& ctx, const AstExpr& e, ScopeIndex lookup, ScopeIndex target, bool polarity) {
  platform::grow_stack([&] { branch_step(ctx, e, lookup, target, polarity); });
}

// Treats `e` as true for the code that follows. There is no case for unary expressions, so
// `assert(not x)` gets no facts from this step, only what record_assert_facts tried beforehand.
void assert_step(AnalysisContext& ctx, const AstExpr& e, ScopeIndex scope) {
  const SyntaxNode node = e.node();
  switch (e.kind()) {
    case AstKind::Grouped:
      // Goes back to assert_step, not record_assert_facts, so the flavor and secret checks are not
      // run again on the expression inside the group.
      if (const std::optional<AstExpr> inner = node.first_child_expression())
        platform::grow_stack([&] { assert_step(ctx, *inner, scope); });
      return;
    case AstKind::Var:
      truthy_after(ctx, e, scope);
      return;
    case AstKind::Call:
      call_recogniser_facts(ctx, node, scope, scope, true);
      record_guard_call_facts(ctx, node, scope, scope, true, WalkMode::Assert);
      return;
    case AstKind::Binary: {
      const std::optional<Operator> op = node.binary_operator();
      const std::vector<AstExpr> operands = node.child_expressions();
      if (!op || *op == Operator::And) {
        // A true `and` makes both sides true, so each operand gets the full treatment, with its
        // own flavor and secret checks. A secret match in one operand ends the work on that
        // operand alone.
        for (const AstExpr& operand : operands)
          platform::grow_stack([&] { record_assert_facts(ctx, operand, scope); });
        return;
      }
      if (operands.size() != 2) return;
      if (*op == Operator::Or) {
        // Only `not x or y` (either order) records something.
        record_implication(ctx, operands[0], operands[1], scope);
        record_implication(ctx, operands[1], operands[0], scope);
        return;
      }
      if (*op == Operator::Equal || *op == Operator::NotEqual)
        comparison_facts(ctx, operands[0], operands[1], *op, WalkMode::Assert, true, scope, scope);
      return;
    }
    default:
      return;
  }
}

// Treats `e` as false, which is what holds after an `if` whose branch cannot fall through: past
// `if not x then return end`, x is truthy.
void exit_step(AnalysisContext& ctx, const AstExpr& e, ScopeIndex scope) {
  const SyntaxNode node = e.node();
  switch (e.kind()) {
    case AstKind::Grouped:
      if (const std::optional<AstExpr> inner = node.first_child_expression())
        platform::grow_stack([&] { exit_step(ctx, *inner, scope); });
      return;
    case AstKind::Unary: {
      if (node.unary_operator() != Operator::Not) return;
      // Secret narrowings are asked for with a false outcome throughout this walk and applied with
      // the last argument true, where the branch and assert walks pass false.
      if (const std::optional<SecretNarrowing> secret = secret_narrowing_of(ctx, e, scope, false)) {
        apply_secret_narrowing(ctx, *secret, scope, true);
        return;
      }
      const std::optional<AstExpr> operand = node.first_child_expression();
      if (!operand) return;
      // A false `not f(x)` means the call came out truthy, hence the outcome true here although
      // the condition itself failed. The operand is not unwrapped, so `not (x)` records nothing in
      // this step.
      if (operand->kind() == AstKind::Call) {
        call_recogniser_facts(ctx, operand->node(), scope, scope, true);
        record_guard_call_facts(ctx, operand->node(), scope, scope, true, WalkMode::Exit);
      } else if (operand->kind() == AstKind::Var) {
        truthy_after(ctx, *operand, scope);
      }
      return;
    }
    case AstKind::Var: {
      // The condition is the bare name or path, so its failure makes it falsy; that fact is
      // recorded whether or not a secret narrowing applied.
      if (const std::optional<SecretNarrowing> secret = secret_narrowing_of(ctx, e, scope, false))
        apply_secret_narrowing(ctx, *secret, scope, true);
      const std::vector<std::string> path = node.display_path();
      if (path.size() == 1) {
        if (const std::optional<SymbolIndex> s = resolve_name(ctx, path.front(), scope)) fact_symbol_falsy(ctx, scope, *s);
      } else if (is_recordable_path(e, path)) {
        fact_path_falsy(ctx, scope, scope, path);
      }
      return;
    }
    case AstKind::Call:
      // Does not return after a secret narrowing, so the guard function's facts for a false result
      // are recorded as well.
      if (const std::optional<SecretNarrowing> secret = secret_narrowing_of(ctx, e, scope, false))
        apply_secret_narrowing(ctx, *secret, scope, true);
      record_guard_call_facts(ctx, node, scope, scope, false, WalkMode::Exit);
      return;
    case AstKind::Binary: {
      // Asked before the operator is looked at, so a match on a whole `or` keeps its operands from
      // being visited one by one.
      if (const std::optional<SecretNarrowing> secret = secret_narrowing_of(ctx, e, scope, false)) {
        apply_secret_narrowing(ctx, *secret, scope, true);
        return;
      }
      const std::optional<Operator> op = node.binary_operator();
      const std::vector<AstExpr> operands = node.child_expressions();
      if (!op) return;
      // A false `or` makes each operand false: after `if a or b then return end`, a and b are both
      // falsy. A false `and` names no failing operand, matches neither test below and records
      // nothing.
      if (*op == Operator::Or) {
        if (operands.size() < 2) return;
        for (const AstExpr& operand : operands)
          platform::grow_stack([&] { record_exit_facts(ctx, operand, scope); });
        return;
      }
      if ((*op == Operator::Equal || *op == Operator::NotEqual) && operands.size() == 2)
        comparison_facts(ctx, operands[0], operands[1], *op, WalkMode::Exit, false, scope, scope);
      return;
    }
    default:
      return;
  }
}

}  // namespace

void record_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup_scope,
                            ScopeIndex target_scope, bool polarity) {
  // Records no flavor condition for the whole expression, unlike the assert and exit entries; the
  // walk does so for the operands it splits.
  branch_walk(ctx, condition, lookup_scope, target_scope, polarity);
}

// The branch walk of a false comparison: an ordered one returns at once; an equality with a
// number and no other literal has no nil test, no literal of a type, no type name and no
// second name for a correlated pair. Flavor tests of comparisons are read from the syntax;
// the secret walk reads a false comparison only for `~=`.
bool failure_records_nothing(const AstExpr& condition) {
  // A true answer promises that the false branch walk would add nothing, so new facts for failed
  // comparisons must be reflected here. False makes no promise, and is the answer for anything not
  // recognised.
  if (condition.kind() != AstKind::Binary) return false;
  const SyntaxNode node = condition.node();
  const std::optional<Operator> op = node.binary_operator();
  // `~=` is left out because its failure means the two sides are equal, which can narrow.
  if (!op || !is_comparison(*op) || *op == Operator::NotEqual) return false;
  const std::vector<AstExpr> operands = node.child_expressions();
  if (operands.size() != 2) return false;
  if (*op == Operator::Equal) {
    const bool left_number = number_literal_text(operands[0]).has_value();
    const bool right_number = number_literal_text(operands[1]).has_value();
    if (!left_number && !right_number) return false;
    const AstExpr& other = left_number ? operands[1] : operands[0];
    // With `x == 5` the other side is a name and the check goes on; `5 == nil` stops here because
    // nil is a literal but no number. For `1 == 2` the other side is also a number, so it goes on.
    if (other.kind() == AstKind::Literal && !number_literal_text(other)) return false;
  }
  return !flavor_test_set(condition).has_value();
}

void record_assert_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  record_flavor_condition(ctx, condition, scope, scope, true);
  // A secret match on the whole condition replaces the ordinary walk, so its operands are not
  // visited; the flavor condition has been recorded by then.
  if (const std::optional<SecretNarrowing> secret = secret_narrowing_of(ctx, condition, scope, true)) {
    apply_secret_narrowing(ctx, *secret, scope, false);
    return;
  }
  assert_step(ctx, condition, scope);
}

void record_exit_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  record_flavor_condition(ctx, condition, scope, scope, false);
  // The secret check sits inside exit_step because its effect depends on the kind of expression:
  // it ends the `not` and binary cases but not the name and call cases.
  exit_step(ctx, condition, scope);
}

// The branch walk records a condition's comparisons where it meets them, in order with
// the other facts; recording them again here would push their versions twice.
void record_comparison_facts(AnalysisContext&, const AstExpr&, ScopeIndex, ScopeIndex, bool) {}

void record_false_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  record_exit_facts(ctx, condition, scope);
}

}  // namespace orvane::engine::analysis::narrowing

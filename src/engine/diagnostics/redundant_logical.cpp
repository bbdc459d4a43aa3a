// `x or y` with x always truthy, `x and y` with x always truthy or always falsy. A
// variable's type at one point is not trusted where an assignment elsewhere, a loop or
// a self-referencing `s = s and ...` may give it another value.
#include "engine/diagnostics/redundant_logical.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/resolve/operator_types.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/condition_analysis.hpp"
#include "engine/diagnostics/condition_scopes.hpp"
#include "engine/diagnostics/expr_may_be_nil.hpp"
#include "engine/diagnostics/type_relations.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::OperatorCode;
using analysis::ScopeIndex;
using analysis::SymbolIndex;
using core::ValueType;

// Reports `and` and `or` operators whose left operand has a type that already decides the result.
// Each operator site is first filtered by the type of its left side; if that side is a local
// variable, its versions are then searched for assignments and loops that could give it another
// value. What passes is reported on the operator itself, with the left type in the message. One
// checker serves the whole file and caches types, nil answers and facts about variables, because
// chains and repeated names ask the same questions again.
const Expr::SymbolRef* local_reference(const FileAnalysis& file, ExprId expr) {
  const auto* ref = file.expr(walk_wrappers(file, expr)).as<Expr::SymbolRef>();
  return ref && !ref->symbol.is_global() ? ref : nullptr;
}

bool assigned_elsewhere(const FileAnalysis& file, SymbolIndex symbol) {
  const auto& versions = file.symbol(symbol).versions;
  // Versions that start at the same place come from one statement. Starts of 10 and 10 give false,
  // 10, 10 and 45 give true; an empty list gives false without reading its front.
  return std::any_of(versions.begin(), versions.end(),
                     [&](const analysis::SymbolVersion& v) { return v.def.start != versions.front().def.start; });
}

// Some version is assigned from `s and ...`.
bool assigned_from_own_and(const FileAnalysis& file, SymbolIndex symbol) {
  for (const analysis::SymbolVersion& version : file.symbol(symbol).versions) {
    if (!version.source) continue;
    // `s = s and s.next` matches, also through wrappers, but `s = x and s` does not: only the left
    // operand is compared with the symbol.
    const auto* binary = file.expr(walk_wrappers(file, *version.source)).as<Expr::Binary>();
    if (!binary || binary->op != OperatorCode::And) continue;
    const auto* left = file.expr(walk_wrappers(file, binary->lhs)).as<Expr::SymbolRef>();
    if (left && left->symbol == symbol) return true;
  }
  return false;
}

// The earliest later assignment (another statement than the declaration) that stores nil
// or false.
std::optional<analysis::TextSize> earliest_falsy_assignment(const FileAnalysis& file, SymbolIndex symbol) {
  const auto& versions = file.symbol(symbol).versions;
  std::optional<analysis::TextSize> earliest;
  for (std::size_t i = 1; i < versions.size(); ++i) {
    const analysis::SymbolVersion& v = versions[i];
    // Versions from the declaration's own statement are left out, as are those with no resolved
    // type, about which nothing can be said.
    if (v.def.start == versions.front().def.start || !v.resolved) continue;
    // Only a type that is exactly nil or false counts; one that merely admits nil does not.
    if (!v.resolved->is(core::TypeKind::Nil) && !v.resolved->is_boolean_literal(false)) continue;
    if (!earliest || v.def.start < *earliest) earliest = v.def.start;
  }
  return earliest;
}

// What the rule asks of a variable whatever the operator's position, asked once.
struct VariableFacts {
  bool assigned_elsewhere = false;
  bool assigned_from_own_and = false;
  // Kept as a position rather than a yes or no, because it matters only to operators that come
  // after it.
  std::optional<analysis::TextSize> earliest_falsy_assignment;
};

// Bound to one file and one output list by reference. All its caches assume that the analysis does
// not change while it lives.
class LogicalChecker {
 public:
  LogicalChecker(const FileAnalysis& file, std::vector<Diagnostic>& out) : file_(file), scopes_(file), out_(out) {
    // Keeps pointers into the file's condition list, so that list must stay in place while the
    // checker is used. Only records with a scope matter, since that scope is later taken as the
    // loop they belong to.
    for (const analysis::ConditionRecord& record : file.ir.conditions)
      if (record.scope) loop_conditions_.push_back(&record);
  }

  // The tests run roughly from cheap to costly, and the facts about variables and loops are
  // gathered only for a local whose type already decides the operator.
  void check(const analysis::BinaryOpSite& site) {
    const auto* binary = file_.expr(site.expr).as<Expr::Binary>();
    if (!binary || (binary->op != OperatorCode::Or && binary->op != OperatorCode::And)) return;
    const bool is_and = binary->op == OperatorCode::And;
    const ExprId left = binary->lhs;
    // A comparison or `not` on the left never decides the operator: its walk is not taken.
    if (shows_boolean_or_nothing(file_, left)) return;
    const std::optional<ValueType> type = shown(left);
    if (!type) return;
    const bool truthy = type->is_always_truthy();
    const bool falsy = !truthy && type->is_always_falsy();
    if (!truthy && !falsy) return;
    // Three cases go on: `or` with a truthy left, and `and` with a truthy or a falsy left. `nil or
    // c` is dropped, since there the `or` does pick the right side.
    if (!is_and && falsy) return;
    if (type_contains_any_or_generic(*type)) return;
    if (!is_and) {
      // `a and b or c` is the conditional idiom, whatever `a and b` is typed.
      const auto* inner = file_.expr(walk_wrappers(file_, left)).as<Expr::Binary>();
      if (inner && inner->op == OperatorCode::And) return;
    }
    // A type that looks decided is not enough: if the expression may still be nil, no claim is
    // made. The memo is shared by all sites of the file.
    if (expr_may_be_nil_cached(memo_, file_, left)) return;
    // Null when the left side is a global, a field, a call or the like; such operands skip the
    // variable tests and go straight to the report.
    const Expr::SymbolRef* local = local_reference(file_, left);
    if (local) {
      const auto& versions = file_.symbol(local->symbol).versions;
      // A later version that is truthy is believed only if the first one was always truthy too.
      // After `local s = nil` and `s = "a"`, the left side of `s or "b"` is truthy at a later
      // version, but the nil at the start keeps it silent.
      if (truthy && local->version != 0 &&
          !(versions.front().resolved && versions.front().resolved->is_always_truthy()))
        return;
      const VariableFacts& facts = variable_facts(local->symbol);
      if (is_and && falsy && facts.assigned_elsewhere) return;
      // With nil stored at 80 and the operator at 120 the site is dropped, since 80 < 120. A store
      // at 200 passes this test and is left to the loop test below, which covers a store that
      // comes round again.
      if (is_and && truthy &&
          (facts.assigned_from_own_and ||
           (facts.earliest_falsy_assignment && *facts.earliest_falsy_assignment < site.op_start)))
        return;
      if (loop_may_change(local->symbol, site.op_start)) return;
    }
    report(site, *binary, *type, is_and, truthy);
  }

 private:
  const VariableFacts& variable_facts(SymbolIndex symbol) {
    // References into an unordered_map survive later insertions, so the one returned stays good
    // while other symbols are added.
    const auto [it, fresh] = facts_.try_emplace(symbol.value());
    if (fresh) {
      it->second.assigned_elsewhere = assigned_elsewhere(file_, symbol);
      it->second.assigned_from_own_and = assigned_from_own_and(file_, symbol);
      it->second.earliest_falsy_assignment = earliest_falsy_assignment(file_, symbol);
    }
    return it->second;
  }

  // Some version made inside the loop assigns a value rather than narrowing one.
  bool assigned_inside(SymbolIndex symbol, ScopeIndex loop) {
    const auto [it, fresh] = assigned_in_loop_.try_emplace({symbol.value(), loop.value()}, false);
    if (fresh) {
      const auto& versions = file_.symbol(symbol).versions;
      // Stops at the first real assignment. It walks by index because version_is_refinement takes
      // the version's number, not the version.
      for (std::uint64_t v = 0; v < versions.size() && !it->second; ++v)
        it->second = scopes_.inside(versions[v].scope, loop) && !analysis::version_is_refinement(file_, symbol, v);
    }
    return it->second;
  }

  // The display type, with the types of `and`/`or` expressions the resolution left
  // unstored kept for the run: the left side of each operator of a chain is the chain
  // before it, so asking the display each time would walk the chain again.
  std::optional<ValueType> shown(ExprId expr) {
    const auto* binary = file_.expr(expr).as<Expr::Binary>();
    const bool logical = binary && (binary->op == OperatorCode::And || binary->op == OperatorCode::Or);
    // The size is compared before indexing, as the memo may be shorter than the expression's
    // number.
    const bool stored = expr.value() < file_.expr_type_memo.size() && file_.expr_type_memo[expr.value()];
    // Anything that is not `and` or `or`, is already stored or is global goes straight to the
    // display query and is not cached here.
    if (!logical || stored || expr.is_global()) return analysis::queries::expr_display_type(file_, expr);
    if (const auto it = shown_.find(expr); it != shown_.end()) return it->second;
    // The recursion goes as deep as the operators nest, so a long chain needs the stack growth.
    // For `a and b and c`, the type of `a and b` is computed once and found again when its own
    // site is checked.
    std::optional<ValueType> type = platform::grow_stack([&]() -> std::optional<ValueType> {
      std::optional<ValueType> left = shown(binary->lhs);
      std::optional<ValueType> right = shown(binary->rhs);
      if (!left || !right) return std::nullopt;
      return analysis::resolve::operator_result_type(binary->op, std::move(*left), std::move(*right));
    });
    // An empty result is cached as well, so an expression whose type is unknown is not walked
    // again. Inserting after the recursion means no iterator is held while inner calls add
    // entries.
    shown_.emplace(expr, type);
    return type;
  }

  bool loop_may_change(SymbolIndex symbol, analysis::TextSize position) {
    const std::optional<ScopeIndex> at = scopes_.scope_at(position);
    if (!at) return false;
    std::vector<ScopeIndex> loops;
    std::optional<ScopeIndex> current = at;
    // The step limit ends the walk even if the parent links were to form a cycle; an ordinary
    // chain ends at the scope without a parent.
    for (std::size_t steps = 0; current && steps <= file_.scopes.size() + 1; ++steps) {
      if (file_.scope(*current).is_loop) loops.push_back(*current);
      current = file_.scope(*current).parent;
    }
    // An operator inside `while s and s.next do` belongs to the loop's repeated part, so the loop
    // owning that condition is added even if the scope walk did not meet it. The range is
    // half-open, and the search avoids adding a loop twice.
    for (const analysis::ConditionRecord* record : loop_conditions_)
      if (record->start <= position && position < record->end &&
          std::find(loops.begin(), loops.end(), *record->scope) == loops.end())
        loops.push_back(*record->scope);
    const ScopeIndex declared = file_.symbol(symbol).scope;
    for (const ScopeIndex loop : loops) {
      // A variable declared inside the loop starts anew on each pass, so no value is carried over
      // from the pass before.
      if (scopes_.inside(declared, loop)) continue;
      // An assignment in the loop matters only if the versions disagree.
      if (assigned_inside(symbol, loop) && !scopes_.versions_agree(symbol, false)) return true;
    }
    return false;
  }

  void report(const analysis::BinaryOpSite& site, const Expr::Binary& binary, const ValueType& type, bool is_and,
              bool truthy) {
    const auto text = [&](const ValueType& t) { return analysis::queries::type_to_text(file_, t, 1); };
    if (!is_and) {
      push_diagnostic(codes::REDUNDANT_OR, out_,
                      "`or` is redundant \xE2\x80\x94 left side is always truthy (`" + text(type) + "`)", site.op_start,
                      site.op_end);
    } else if (truthy) {
      // Only a constant shows more as its literal than as the type already at hand.
      const bool constant = file_.expr(walk_wrappers(file_, binary.lhs)).as<Expr::Constant>() != nullptr;
      // The literal lookup may give nothing; the message then falls back to the type found by
      // check.
      const std::optional<ValueType> literal = constant ? literal_display_type(file_, binary.lhs) : type;
      push_diagnostic(codes::REDUNDANT_AND, out_,
                      "`and` is redundant \xE2\x80\x94 left side is always truthy (`" + text(literal ? *literal : type) +
                          "`)",
                      site.op_start, site.op_end);
    } else {
      push_diagnostic(codes::REDUNDANT_AND, out_,
                      "`and` is redundant \xE2\x80\x94 left side is always falsy (`" + text(type) + "`)", site.op_start,
                      site.op_end);
    }
  }

  const FileAnalysis& file_;
  ConditionScopes scopes_;
  std::vector<Diagnostic>& out_;
  std::vector<const analysis::ConditionRecord*> loop_conditions_;
  MayBeNilMemo memo_;
  // Holds types of `and` and `or` expressions only, with empty answers included.
  std::unordered_map<ExprId, std::optional<ValueType>, core::IdHash> shown_;
  std::unordered_map<std::uint64_t, VariableFacts> facts_;
  // An ordered map, because the standard library has no hash for a pair.
  std::map<std::pair<std::uint64_t, std::uint64_t>, bool> assigned_in_loop_;
};

}  // namespace

void RedundantLogical::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                                  std::vector<Diagnostic>& out) const {
  LogicalChecker checker(file, out);
  for (const analysis::BinaryOpSite& site : file.binary_op_sites) checker.check(site);
}

const DiagnosticRule& rule_redundant_logical() {
  static const RedundantLogical rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

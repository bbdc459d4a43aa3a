// `x or y` with x always truthy, `x and y` with x always truthy or always falsy. A
// variable's type at one point is not trusted where an assignment elsewhere, a loop or
// a self-referencing `s = s and ...` may give it another value.
#include "engine/diagnostics/redundant_logical.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "engine/diagnostics/condition_analysis.hpp"
#include "engine/diagnostics/condition_scopes.hpp"
#include "engine/diagnostics/expr_may_be_nil.hpp"
#include "engine/diagnostics/type_relations.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::OperatorCode;
using analysis::ScopeIndex;
using analysis::SymbolIndex;
using core::ValueType;

const Expr::SymbolRef* local_reference(const FileAnalysis& file, ExprId expr) {
  const auto* ref = file.expr(unwrap_condition_expr(file, expr)).as<Expr::SymbolRef>();
  return ref && !ref->symbol.is_global() ? ref : nullptr;
}

bool assigned_elsewhere(const FileAnalysis& file, SymbolIndex symbol) {
  const auto& versions = file.symbol(symbol).versions;
  return std::any_of(versions.begin(), versions.end(),
                     [&](const analysis::SymbolVersion& v) { return v.def.start != versions.front().def.start; });
}

// Some version is assigned from `s and ...`.
bool assigned_from_own_and(const FileAnalysis& file, SymbolIndex symbol) {
  for (const analysis::SymbolVersion& version : file.symbol(symbol).versions) {
    if (!version.source) continue;
    const auto* binary = file.expr(unwrap_condition_expr(file, *version.source)).as<Expr::Binary>();
    if (!binary || binary->op != OperatorCode::And) continue;
    const auto* left = file.expr(unwrap_condition_expr(file, binary->lhs)).as<Expr::SymbolRef>();
    if (left && left->symbol == symbol) return true;
  }
  return false;
}

// A later assignment before the operator stores nil or false.
bool falsy_assignment_before(const FileAnalysis& file, SymbolIndex symbol, analysis::TextSize position) {
  const auto& versions = file.symbol(symbol).versions;
  if (versions.size() < 2) return false;
  const analysis::TextSize first = versions.front().def.start;
  return std::any_of(versions.begin() + 1, versions.end(), [&](const analysis::SymbolVersion& v) {
    return v.def.start != first && v.def.start < position && v.resolved &&
           (v.resolved->is(core::TypeKind::Nil) || v.resolved->is_boolean_literal(false));
  });
}

class LogicalChecker {
 public:
  LogicalChecker(const FileAnalysis& file, std::vector<Diagnostic>& out) : file_(file), scopes_(file), out_(out) {
    for (const analysis::ConditionRecord& record : file.ir.conditions)
      if (record.scope) loop_conditions_.push_back(&record);
  }

  void check(const analysis::BinaryOpSite& site) {
    const auto* binary = file_.expr(site.expr).as<Expr::Binary>();
    if (!binary || (binary->op != OperatorCode::Or && binary->op != OperatorCode::And)) return;
    const bool is_and = binary->op == OperatorCode::And;
    const ExprId left = binary->lhs;
    const std::optional<ValueType> type = analysis::queries::expr_display_type(file_, left);
    if (!type) return;
    const bool truthy = type->is_always_truthy();
    const bool falsy = !truthy && type->is_always_falsy();
    if (!truthy && !falsy) return;
    if (!is_and && falsy) return;
    if (type_contains_any_or_generic(*type)) return;
    if (!is_and) {
      // `a and b or c` is the conditional idiom, whatever `a and b` is typed.
      const auto* inner = file_.expr(unwrap_condition_expr(file_, left)).as<Expr::Binary>();
      if (inner && inner->op == OperatorCode::And) return;
    }
    if (expr_may_be_nil_cached(memo_, file_, left)) return;
    const Expr::SymbolRef* local = local_reference(file_, left);
    if (local) {
      const auto& versions = file_.symbol(local->symbol).versions;
      if (truthy && local->version != 0 &&
          !(versions.front().resolved && versions.front().resolved->is_always_truthy()))
        return;
      if (is_and && falsy && assigned_elsewhere(file_, local->symbol)) return;
      if (is_and && truthy &&
          (assigned_from_own_and(file_, local->symbol) || falsy_assignment_before(file_, local->symbol, site.op_start)))
        return;
      if (loop_may_change(local->symbol, site.op_start)) return;
    }
    report(site, *binary, *type, is_and, truthy);
  }

 private:
  bool loop_may_change(SymbolIndex symbol, analysis::TextSize position) const {
    const std::optional<ScopeIndex> at = scopes_.scope_at(position);
    if (!at) return false;
    std::vector<ScopeIndex> loops;
    std::optional<ScopeIndex> current = at;
    for (std::size_t steps = 0; current && steps <= file_.scopes.size() + 1; ++steps) {
      if (file_.scope(*current).is_loop) loops.push_back(*current);
      current = file_.scope(*current).parent;
    }
    for (const analysis::ConditionRecord* record : loop_conditions_)
      if (record->start <= position && position < record->end &&
          std::find(loops.begin(), loops.end(), *record->scope) == loops.end())
        loops.push_back(*record->scope);
    const analysis::Symbol& s = file_.symbol(symbol);
    for (const ScopeIndex loop : loops) {
      if (scopes_.inside(s.scope, loop)) continue;
      for (std::uint64_t v = 0; v < s.versions.size(); ++v) {
        if (!scopes_.inside(s.versions[v].scope, loop) || analysis::version_is_refinement(file_, symbol, v)) continue;
        if (!scopes_.versions_agree(symbol, false)) return true;
        break;
      }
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
      const std::optional<ValueType> literal = literal_display_type(file_, binary.lhs);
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

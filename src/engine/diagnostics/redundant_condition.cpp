// Branch and loop conditions whose value the types decide. Most of the rule is
// exemptions: a variable that a loop, an earlier loop or a closed block may have changed
// is not judged by its type at the condition.
#include "engine/diagnostics/redundant_condition.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/condition_analysis.hpp"
#include "engine/diagnostics/condition_scopes.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::ScopeIndex;
using analysis::SymbolIndex;
using Kind = ConditionVerdict::Kind;
using Refs = std::vector<std::pair<SymbolIndex, std::uint64_t>>;

// Reports conditions whose outcome the types already fix, unless a variable in them may have
// changed in a way its type at that point does not show. For each condition record, the checker
// takes a verdict, collects the variables the condition reads, and runs the exemptions over loops
// around it, loops before it and blocks closed before it. Only a verdict that passes them all
// becomes a diagnostic. The answers per variable are cached in the checker, which lives for one
// file. This first helper tells versions that only narrow a type from real assignments.
bool is_narrowing(const Expr& e) {
  return e.as<Expr::NonNilView>() || e.as<Expr::TruthyView>() || e.as<Expr::ClassNarrow>() ||
         e.as<Expr::OverloadReturn>() || e.as<Expr::WidenWith>() || e.as<Expr::NarrowExcludeType>() ||
         e.as<Expr::NarrowByType>();
}

// The local symbols of the list, each once, in order of first appearance.
std::vector<SymbolIndex> local_symbols(const Refs& refs) {
  std::vector<SymbolIndex> out;
  for (const auto& [symbol, version] : refs)
    if (!symbol.is_global() && std::find(out.begin(), out.end(), symbol) == out.end()) out.push_back(symbol);
  return out;
}

using PairKey = std::pair<std::uint64_t, std::uint64_t>;
using NoEnd = std::optional<analysis::TextSize>;

// Holds references to the file and the output list, so it must not outlive either. Its caches are
// keyed by symbol and scope numbers, which mean something only within that one file.
class ConditionChecker {
 public:
  ConditionChecker(const FileAnalysis& file, std::vector<Diagnostic>& out) : file_(file), scopes_(file), out_(out) {}

  void check(const analysis::ConditionRecord& record) {
    const bool is_loop = record.flag_a != 0;
    const bool else_exits = record.flag_b != 0;
    if (is_loop) {
      // Only a boolean constant directly in a loop condition is let through as a deliberate
      // endless loop; a constant in a plain `if` is still judged.
      const auto* constant = file_.expr(record.expr).as<Expr::Constant>();
      if (constant && constant->type.boolean_value()) return;  // while true, repeat ... until false
    }
    // The verdict comes first, so a condition that the types leave open costs no walk over
    // variables and scopes.
    const ConditionVerdict verdict = analyze_condition(file_, record.expr);
    if (verdict.kind == Kind::None) return;
    Refs refs;
    collect_condition_refs(file_, record.expr, refs);
    const std::vector<SymbolIndex> syms = local_symbols(refs);
    if (exempt(record, refs, syms)) return;
    // With `else_exits` set, only verdicts that make the condition false are reported. An
    // always-truthy `x` in such a condition stays silent, while `not x` on the same variable is
    // NotOfTruthy and is reported.
    if (else_exits && verdict.kind != Kind::AlwaysFalsy && verdict.kind != Kind::NotOfTruthy &&
        verdict.kind != Kind::AlwaysFalse)
      return;
    push_diagnostic(codes::REDUNDANT_CONDITION, out_, message(verdict), record.start, record.end);
  }

 private:
  bool exempt(const analysis::ConditionRecord& record, const Refs& refs, const std::vector<SymbolIndex>& syms) {
    const std::optional<ScopeIndex> at = scopes_.scope_at(record.start);
    // The record's own scope wins when it has one; otherwise the nearest loop around the
    // condition's start is taken. With neither, the first test is skipped and the others still
    // run.
    std::optional<ScopeIndex> loop = record.scope;
    if (!loop && at) loop = scopes_.nearest_loop(*at);
    if (loop) {
      for (const SymbolIndex s : syms)
        if (changed_inside(s, *loop)) return true;
    }
    if (changed_in_earlier_loop(syms, record.start)) return true;
    // Looks one step back through assignments: for `local ok = a and b` followed by `if ok`, the
    // variables `a` and `b` are tested against earlier loops as well. Their own sources are not
    // followed further.
    for (const auto& [symbol, index] : refs) {
      if (symbol.is_global()) continue;
      const auto& versions = file_.symbol(symbol).versions;
      // The version index is checked against the list before use, and a version without a source
      // has no expression to look into.
      if (index >= versions.size() || !versions[index].source) continue;
      Refs source_refs;
      collect_condition_refs(file_, *versions[index].source, source_refs);
      if (changed_in_earlier_loop(local_symbols(source_refs), record.start)) return true;
    }
    return at && changed_in_closed_block(syms, *at, record.start);
  }

  // Some version of the symbol (narrowings included) was made inside the loop.
  bool changed_inside(SymbolIndex symbol, ScopeIndex loop) {
    // The entry goes in as false and `fresh` tells whether this is the first ask, so the versions
    // are scanned once for each pair of symbol and loop.
    const auto [it, fresh] = inside_.try_emplace(PairKey{symbol.value(), loop.value()}, false);
    if (fresh) {
      for (const analysis::SymbolVersion& version : file_.symbol(symbol).versions)
        if (scopes_.inside(version.scope, loop)) it->second = true;
    }
    return it->second;
  }

  // Keeping only the earliest end is enough, since if that loop ends after the condition, so do
  // the others. With loops ending at 120 and 300 and a condition at 200, 120 <= 200 exempts it.
  bool changed_in_earlier_loop(const std::vector<SymbolIndex>& syms, analysis::TextSize start) {
    for (const SymbolIndex s : syms) {
      const NoEnd end = earliest_loop_end(s);
      if (end && *end <= start) return true;
    }
    return false;
  }

  // The earliest end among the loops, outside the declaring scope, that set a version.
  NoEnd earliest_loop_end(SymbolIndex s) {
    const auto [it, fresh] = loop_ends_.try_emplace(s.value(), std::nullopt);
    if (!fresh) return it->second;
    const analysis::Symbol& symbol = file_.symbol(s);
    NoEnd earliest;
    for (const analysis::SymbolVersion& version : symbol.versions) {
      const std::optional<ScopeIndex> loop = scopes_.nearest_loop(version.scope);
      // A loop that also holds the declaration is left out: the variable is declared anew inside
      // it, so nothing is carried out of the loop.
      if (!loop || scopes_.inside(symbol.scope, *loop)) continue;
      const std::optional<analysis::ScopeRange> range = scopes_.range_of(*loop, false);
      if (range && (!earliest || range->end < *earliest)) earliest = range->end;
    }
    loop_ends_[s.value()] = earliest;
    return earliest;
  }

  bool changed_in_closed_block(const std::vector<SymbolIndex>& syms, ScopeIndex at, analysis::TextSize start) {
    for (const SymbolIndex s : syms) {
      const NoEnd end = earliest_closed_block_end(s, at);
      // A closed block exempts the condition only if the symbol's versions also disagree; an
      // assignment that leaves them in agreement does not hide the verdict.
      if (end && *end <= start && !scopes_.versions_agree(s, true)) return true;
    }
    return false;
  }

  // The earliest end among the blocks, holding neither `at` nor the declaring scope, in
  // which a version assigned (not merely narrowed) the symbol.
  NoEnd earliest_closed_block_end(SymbolIndex s, ScopeIndex at) {
    // The position's scope is part of the key because a block counts as closed only relative to
    // it; the loop ends above depend on the symbol alone.
    const PairKey key{s.value(), at.value()};
    if (const auto it = block_ends_.find(key); it != block_ends_.end()) return it->second;
    const analysis::Symbol& symbol = file_.symbol(s);
    NoEnd earliest;
    for (const analysis::SymbolVersion& version : symbol.versions) {
      if (scopes_.inside(at, version.scope) || scopes_.inside(symbol.scope, version.scope)) continue;
      // A version without a source cannot be shown to be a narrowing, so it counts as an
      // assignment.
      if (version.source && is_narrowing(file_.expr(*version.source))) continue;
      const std::optional<analysis::ScopeRange> range = scopes_.range_of(version.scope, true);
      if (range && (!earliest || range->end < *earliest)) earliest = range->end;
    }
    block_ends_.emplace(key, earliest);
    return earliest;
  }

  std::string message(const ConditionVerdict& verdict) const {
    // The type is read only when the lambda runs, so the verdict must carry one for the four kinds
    // that call it; the plain true and false messages do not touch it.
    const auto text = [&] { return analysis::queries::type_to_text(file_, *verdict.type, 1); };
    switch (verdict.kind) {
      case Kind::AlwaysTruthy: return "condition is always truthy (`" + text() + "`)";
      case Kind::AlwaysFalsy: return "condition is always falsy (`" + text() + "`)";
      case Kind::NotOfTruthy: return "condition is always false (`not` of always-truthy `" + text() + "`)";
      case Kind::NotOfFalsy: return "condition is always true (`not` of always-falsy `" + text() + "`)";
      case Kind::AlwaysTrue: return "condition is always true";
      default: return "condition is always false";
    }
  }

  const FileAnalysis& file_;
  ConditionScopes scopes_;
  std::vector<Diagnostic>& out_;
  // Per-variable answers of the exemptions, kept for the run.
  std::map<PairKey, bool> inside_;
  std::unordered_map<std::uint64_t, NoEnd> loop_ends_;
  std::map<PairKey, NoEnd> block_ends_;
};

}  // namespace

void RedundantCondition::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                                    std::vector<Diagnostic>& out) const {
  // One checker serves all conditions of the file, so that later ones reuse the cached answers.
  ConditionChecker checker(file, out);
  for (const analysis::ConditionRecord& record : file.ir.conditions) checker.check(record);
}

const DiagnosticRule& rule_redundant_condition() {
  static const RedundantCondition rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

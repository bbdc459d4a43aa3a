// Fact builders: one recording operation per kind of fact about a name or a field path,
// each followed by the propagation to the symbols that depend on it.
#include <algorithm>
#include <span>
#include <utility>
#include <variant>

#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/condition_walks.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/fact_writes.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::narrowing {

using core::ValueType;

namespace {

// The steps every not-nil or truthy fact about a symbol shares.
void spread_non_nil(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex s, bool truthy) {
  // The caller must already have recorded the fact about s, since the correlated partners are
  // narrowed from the facts found at the scope.
  propagate_correlated_facts(ctx, s, scope);
  fact_correlated_members_non_nil(ctx, s, scope);
  propagate_alias_facts(ctx, s, scope, truthy);
}

// Not nil with the subject's known type: the shape `type(x) == name` true shares.
void record_subject_type(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex subject, ValueType type) {
  // Partners are narrowed on the not-nil fact alone, before the type is set. Aliases get `false`
  // for truthy because a matched type doesn't imply truthiness: a boolean may be false.
  add_non_nil(ctx, scope, FactTarget::symbol(subject));
  propagate_correlated_facts(ctx, subject, scope);
  set_symbol_type(ctx, scope, subject, std::move(type));
  propagate_alias_facts(ctx, subject, scope, false);
}

void record_subject_non_nil(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex subject) {
  // Unlike spread_non_nil, this doesn't mark the members of the symbol's correlated groups as not
  // nil.
  add_non_nil(ctx, scope, FactTarget::symbol(subject));
  propagate_correlated_facts(ctx, subject, scope);
  propagate_alias_facts(ctx, subject, scope, false);
}

// Exclusions for one target accumulate: excluding string and later number in the same scope leaves
// the union of both, so neither test undoes the other.
void exclude(AnalysisContext& ctx, ScopeIndex scope, FactTarget key, ValueType type) {
  auto& excluded = ctx.facts.excluded_types[scope];
  auto it = excluded.find(key);
  if (it == excluded.end()) {
    excluded.emplace(std::move(key), std::move(type));
    return;
  }
  it->second = ValueType::union_of({std::move(it->second), std::move(type)});
}

// A path split on the base symbol: the present type (true) or the absent one (false).
void apply_path_split(AnalysisContext& ctx, ScopeIndex lookup_scope, ScopeIndex target_scope,
                      std::span<const std::string> segments, bool present) {
  // The split covers the whole path and narrows the base symbol, not the field. When no split is
  // available, the base keeps its type.
  std::optional<TypeSplit> split = field_path_split(ctx, segments, segments.size(), lookup_scope);
  if (!split) return;
  set_narrowed(ctx, target_scope, FactTarget::symbol(split->symbol),
               present ? std::move(split->when_true) : std::move(split->when_false));
}

}  // namespace

void fact_symbol_nil(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol) {
  // Nil is recorded as the symbol's type, with no propagation to partners or aliases.
  set_symbol_type(ctx, scope, symbol, ValueType::nil());
}

void fact_symbol_non_nil(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol) {
  add_non_nil(ctx, scope, FactTarget::symbol(symbol));
  spread_non_nil(ctx, scope, symbol, false);
}

void fact_symbol_non_nil_after(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol) {
  add_non_nil(ctx, scope, FactTarget::symbol(symbol));
  // The pushed version is what sets this form apart from fact_symbol_non_nil; it comes before the
  // spread, so the propagation runs with it in place.
  push_non_nil_version(ctx, symbol, scope);
  spread_non_nil(ctx, scope, symbol, false);
}

void fact_symbol_truthy(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol) {
  add_non_nil(ctx, scope, FactTarget::symbol(symbol));
  // Truthy is recorded on top of not nil, not instead of it, so both facts are present before the
  // propagation starts.
  add_truthy(ctx, scope, FactTarget::symbol(symbol));
  // Only a non-global symbol with at most one version qualifies; a second version means that it
  // has been given another value.
  if (!symbol.is_global() && ctx.symbol(symbol).versions.size() < 2)
    ctx.facts.truthy_before_assignment.insert(symbol);
  spread_non_nil(ctx, scope, symbol, true);
  propagate_truthy_facts(ctx, symbol, scope);
  // When the symbol stores the outcome of a type test, its truth also narrows the tested symbol.
  // The after form has no such step.
  apply_type_test_alias(ctx, symbol, scope, true);
}

void fact_symbol_truthy_after(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol) {
  add_non_nil(ctx, scope, FactTarget::symbol(symbol));
  add_truthy(ctx, scope, FactTarget::symbol(symbol));
  // Counted before push_truthy_version, so that the version added by this very fact can't affect
  // the result.
  if (!symbol.is_global() && counted_versions(ctx, symbol) < 2) ctx.facts.truthy_before_assignment.insert(symbol);
  push_truthy_version(ctx, symbol, scope);
  spread_non_nil(ctx, scope, symbol, true);
  propagate_truthy_facts(ctx, symbol, scope);
}

void fact_symbol_falsy(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol) {
  // Falsy leaves both nil and false possible, so no type is set and no not-nil fact is added.
  ctx.facts.falsy[scope].insert(symbol);
  propagate_correlated_facts(ctx, symbol, scope);
  apply_type_test_alias(ctx, symbol, scope, false);
}

void fact_symbol_excludes_type(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol, ValueType type) {
  // Records the exclusion only; callers that also need a new version push it themselves, as
  // fact_symbol_type_test does.
  exclude(ctx, scope, FactTarget::symbol(symbol), std::move(type));
}

void fact_path_excludes_type(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex base, std::vector<std::string> path,
                             ValueType type) {
  exclude(ctx, scope, FactTarget::path(base, std::move(path)), std::move(type));
}

void fact_path_truthy(AnalysisContext& ctx, ScopeIndex lookup_scope, ScopeIndex target_scope,
                      std::span<const std::string> segments) {
  // Two targets are narrowed: for `t.kind`, first t itself to the part of its type where the field
  // is present, then the path `t.kind` as truthy.
  apply_path_split(ctx, lookup_scope, target_scope, segments, true);
  fact_path_truthy_plain(ctx, segments, target_scope);
}

void fact_path_non_nil(AnalysisContext& ctx, ScopeIndex lookup_scope, ScopeIndex target_scope,
                       std::span<const std::string> segments) {
  apply_path_split(ctx, lookup_scope, target_scope, segments, true);
  fact_path_non_nil_plain(ctx, segments, target_scope);
}

void fact_path_falsy(AnalysisContext& ctx, ScopeIndex lookup_scope, ScopeIndex target_scope,
                     std::span<const std::string> segments) {
  // No fact is stored for the path itself, so without a split of the base a falsy path leaves no
  // trace.
  apply_path_split(ctx, lookup_scope, target_scope, segments, false);
}

void fact_target_is_class(AnalysisContext& ctx, const FactTarget& target, std::string_view class_name,
                          ScopeIndex scope) {
  const TableIndex* table = ctx.classes.get(class_name);
  // An unknown class name records nothing, leaving the target as it was.
  if (!table) return;
  set_narrowed(ctx, scope, target, ValueType::table(*table));
}

void fact_symbol_type_test(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol, std::string_view name,
                           bool is) {
  // A positive nil test records nothing here; only its negation carries a fact.
  if (name == "nil") {
    if (!is) record_subject_non_nil(ctx, scope, symbol);
    return;
  }
  std::optional<ValueType> type = lua_type_name_to_type(name);
  // A name that isn't a known type name says nothing about the symbol in either polarity.
  if (!type) return;
  if (is) {
    record_subject_type(ctx, scope, symbol, std::move(*type));
    return;
  }
  // The type is copied here because the next call moves it. The exclusion is recorded both as a
  // fact of the scope and as a version.
  fact_symbol_excludes_type(ctx, scope, symbol, *type);
  push_excluded_version(ctx, symbol, std::move(*type), scope, false);
}

void fact_symbol_type_test_after(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol, std::string_view name,
                                 bool is) {
  if (name == "nil") {
    if (!is) fact_symbol_non_nil_after(ctx, scope, symbol);
    return;
  }
  std::optional<ValueType> type = lua_type_name_to_type(name);
  if (!type) return;
  // Here the outcome is carried by a new version alone: neither a not-nil fact nor an exclusion
  // fact is written, and no partner or alias is visited from here.
  if (is)
    push_narrowed_version(ctx, symbol, std::move(*type), scope, true);
  else
    push_excluded_version(ctx, symbol, std::move(*type), scope, true);
}

void fact_path_type_test(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex base, std::vector<std::string> path,
                         std::string_view name, bool is) {
  FactTarget key = FactTarget::path(base, std::move(path));
  if (name == "nil") {
    if (!is) add_non_nil(ctx, scope, std::move(key));
    return;
  }
  std::optional<ValueType> type = lua_type_name_to_type(name);
  if (!type) return;
  if (is) {
    // The key is passed by copy because the next line moves it into the narrowed type.
    add_non_nil(ctx, scope, key);
    set_narrowed(ctx, scope, std::move(key), std::move(*type));
    return;
  }
  // A path's exclusion is replaced, not widened.
  ctx.facts.excluded_types[scope].insert_or_assign(std::move(key), std::move(*type));
}

// `truthy` is the outcome of the variable holding the test, `equal` the sense of the stored
// comparison. If the two agree, the tested symbol has the named type; if not, it lacks it. With
// type name "string" and equal false, a falsy variable gives false == false, so the tested symbol
// is a string.
void apply_type_test_alias(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, bool truthy) {
  const auto& aliases = ctx.ir_state.type_test_aliases;
  const auto it = aliases.find(symbol);
  if (it == aliases.end()) return;
  // Copied: the propagation below may add aliases.
  const TypeTestAlias alias = it->second;
  if (alias.type_name == "nil") {
    // For nil only the mismatch is useful: a stored equality with nil that turns out falsy proves
    // the tested symbol not nil, while a match records nothing.
    if (truthy != alias.equal) record_subject_non_nil(ctx, scope, alias.tested);
    return;
  }
  std::optional<ValueType> type = lua_type_name_to_type(alias.type_name);
  if (!type) return;
  if (truthy == alias.equal) {
    record_subject_type(ctx, scope, alias.tested, std::move(*type));
    return;
  }
  fact_symbol_excludes_type(ctx, scope, alias.tested, *type);
  push_excluded_version(ctx, alias.tested, std::move(*type), scope, false);
}

void fact_correlated_members_non_nil(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  // By position: the propagation may append groups.
  for (std::size_t g = 0; g < ctx.ir_state.correlated_groups.size(); ++g) {
    // Copied, because appending a group may reallocate the outer vector and leave a reference
    // dangling.
    const std::vector<SymbolIndex> group = ctx.ir_state.correlated_groups[g];
    if (std::find(group.begin(), group.end(), symbol) == group.end()) continue;
    for (SymbolIndex member : group) {
      if (member == symbol) continue;
      // Members become not nil but never truthy from this loop, whatever was learned about the
      // tested symbol, hence the `false` passed to the aliases.
      add_non_nil(ctx, scope, FactTarget::symbol(member));
      push_non_nil_version(ctx, member, scope);
      propagate_alias_facts(ctx, member, scope, false);
    }
  }
}

// Handles `not x or y`: when it holds and x is truthy, y must be truthy. The operands are not
// interchangeable, as the first must be the negated name.
void record_implication(AnalysisContext& ctx, const syntax::AstExpr& a, const syntax::AstExpr& b, ScopeIndex scope) {
  const std::optional<SymbolIndex> x = negated_name(ctx, a, scope);
  const std::optional<SymbolIndex> y = plain_name_symbol(ctx, b, scope);
  // Globals are left out, and so is `not x or x`, which would link a symbol to itself and say
  // nothing.
  if (!x || !y || x->is_global() || y->is_global() || *x == *y) return;
  // The link names the versions visible at the scope, so it speaks of those values and not of ones
  // assigned later.
  ctx.facts.truth_links[scope].push_back(
      model::TruthLink{*x, visible_version(ctx, *x, scope), *y, visible_version(ctx, *y, scope)});
}

void apply_secret_narrowing(AnalysisContext& ctx, const SecretNarrowing& answer, ScopeIndex scope, bool exit_mode) {
  const ValueType secret = ValueType::secret(ValueType::any());
  if (const auto* is = std::get_if<SecretIs>(&answer)) {
    if (const auto* target = is->target.as_symbol()) {
      // After an exit the type goes into a new version; in a branch it is set for the scope. A
      // path target is narrowed the same way in both modes.
      if (exit_mode)
        push_narrowed_version(ctx, target->symbol, secret, scope, true);
      else
        set_symbol_type(ctx, scope, target->symbol, secret);
    } else {
      set_narrowed(ctx, scope, is->target, secret);
    }
    return;
  }
  // std::get throws if the answer holds another alternative, so whatever isn't SecretIs must be
  // NotSecret by now.
  for (const FactTarget& target : std::get<NotSecret>(answer).targets) {
    if (const auto* s = target.as_symbol()) {
      // In exit mode the exclusion lives in the pushed version only; in a branch it is recorded as
      // a scope fact as well.
      if (!exit_mode) fact_symbol_excludes_type(ctx, scope, s->symbol, secret);
      push_excluded_version(ctx, s->symbol, secret, scope, exit_mode);
    } else {
      const PathTarget& path = *target.as_path();
      // This goes through the accumulating exclusion, so types already excluded for the path stay
      // excluded, unlike in fact_path_type_test.
      fact_path_excludes_type(ctx, scope, path.root, path.names, secret);
    }
  }
}

}  // namespace orvane::engine::analysis::narrowing

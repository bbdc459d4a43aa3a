// Correlated return values: the variables that still hold the results of one call, how
// the callee's results go together, and narrowing the partners of a tested variable.
#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

// The step budgets of the callee and version-source walks.
constexpr std::uint32_t CALLEE_TABLE_BUDGET = 20;
constexpr std::uint32_t SOURCE_STEPS = 8;

// A constant typed as a function counts too, but its type may carry no function index, so an empty
// result doesn't prove that the expression isn't a function.
std::optional<FunctionIndex> literal_function(const AnalysisData& data, ExprId expr) {
  const Expr& e = data.expr(expr);
  if (const auto* literal = e.as<Expr::FunctionLiteral>()) return literal->function;
  if (const auto* constant = e.as<Expr::Constant>(); constant && constant->type.is(core::TypeKind::Function))
    return constant->type.function_index();
  return std::nullopt;
}

// A reference to a file-local version whose source is a call.
bool refers_to_call_result(const AnalysisData& data, ExprId expr) {
  const auto* ref = data.expr(expr).as<Expr::SymbolRef>();
  if (!ref || ref->symbol.is_global()) return false;
  const auto& versions = data.symbol(ref->symbol).versions;
  // The version number comes from the reference, so it is checked against the list before
  // indexing.
  if (ref->version >= versions.size() || !versions[ref->version].source) return false;
  return data.expr(*versions[ref->version].source).kind() == ExprKind::Call;
}

// Whether a function with no declared returns returns what a call gives (so its
// results are known only once the calls are typed).
bool returns_call_results(const AnalysisData& data, const model::Function& f) {
  for (SymbolIndex r : f.rets) {
    if (r.is_global()) continue;
    // Only the first version of each return symbol is examined; later versions have no influence
    // on the answer.
    const auto& versions = data.symbol(r).versions;
    if (versions.empty() || !versions.front().source) continue;
    const SymbolVersion& first = versions.front();
    const Expr& source = data.expr(*first.source);
    if (source.kind() == ExprKind::Call) return true;
    if (source.kind() != ExprKind::SymbolRef) continue;
    if (refers_to_call_result(data, *first.source)) return true;
    // The link is a second route to a call, tried only when the source is itself a symbol
    // reference that didn't lead to one.
    if (first.link && refers_to_call_result(data, *first.link)) return true;
  }
  return false;
}

// Whether `member` holds result `index` of the call over `range` at the scope.
bool holds_call_result(const AnalysisContext& ctx, SymbolIndex member, std::uint64_t index, TextRange range,
                       ScopeIndex scope) {
  // Both the result index and the call's source range must match. After `local a, b = f()` and
  // then `b = g()`, the value found for b belongs to the range of `g()`, so b no longer counts as
  // a result of `f()`.
  const std::optional<ExprId> held = symbol_version_in_force(ctx, member, scope);
  if (!held) return false;
  const auto* call = ctx.expr(*held).as<Expr::Call>();
  return call && call->result_index == index && call->range == range;
}

model::NarrowKind narrow_kind_of(const SymbolFact& fact) {
  // A fact of kind None would fall into the default and come out as NonNil, so callers must filter
  // None first, as group_facts_at does.
  switch (fact.kind) {
    case SymbolFact::Kind::Truthy: return model::narrow::Truthy{};
    case SymbolFact::Kind::Falsy: return model::narrow::Falsy{};
    case SymbolFact::Kind::TypeIs: return model::narrow::ClassEq{fact.name};
    case SymbolFact::Kind::TypeIsNot:
      return model::narrow::NumberCompare{static_cast<model::OperatorCode>(fact.byte), fact.name};
    default: return model::narrow::NonNil{};
  }
}

}  // namespace

// Yields the call expression behind the symbol's value at the scope, not a version number. With
// `local a = f()` and `local b = a`, asking for b goes from b's source to the reference to a, then
// to a's source, the call. A global, a version without a source, or a chain ending in anything but
// a call gives none.
std::optional<ExprId> symbol_version_in_force(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  if (symbol.is_global()) return std::nullopt;
  const auto& versions = ctx.symbol(symbol).versions;
  const std::uint64_t at = symbol_version_at(ctx, symbol, scope);
  if (at >= versions.size() || !versions[at].source) return std::nullopt;
  ExprId current = *versions[at].source;
  // Each pass examines one expression, so a call is found behind at most seven references or
  // wrappers. The bound also ends the walk should the sources form a cycle.
  for (std::uint32_t step = 0; step < SOURCE_STEPS; ++step) {
    const Expr& e = ctx.expr(current);
    switch (e.kind()) {
      case ExprKind::Call: return current;
      case ExprKind::SymbolRef: {
        const auto* ref = e.as<Expr::SymbolRef>();
        if (ref->symbol.is_global()) return std::nullopt;
        const auto& list = ctx.symbol(ref->symbol).versions;
        if (ref->version >= list.size() || !list[ref->version].source) return std::nullopt;
        current = *list[ref->version].source;
        // Inside the switch, `continue` moves the enclosing loop on, so each hop uses up one step.
        continue;
      }
      case ExprKind::NonNilView: current = e.as<Expr::NonNilView>()->inner; continue;
      case ExprKind::TruthyView: current = e.as<Expr::TruthyView>()->inner; continue;
      case ExprKind::ClassNarrow: current = e.as<Expr::ClassNarrow>()->inner; continue;
      // This node is left through its fallback, which lets a symbol already narrowed by its
      // partners still be traced to a call when the fallback leads to one.
      case ExprKind::OverloadReturn: current = e.as<Expr::OverloadReturn>()->fallback; continue;
      case ExprKind::WidenWith: current = e.as<Expr::WidenWith>()->inner; continue;
      case ExprKind::NarrowExcludeType: current = e.as<Expr::NarrowExcludeType>()->inner; continue;
      case ExprKind::NarrowByType: current = e.as<Expr::NarrowByType>()->inner; continue;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<CorrelatedGroup> correlated_group_of(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  const auto& groups = ctx.ir_state.correlated_returns;
  const auto it = groups.find(symbol);
  if (it == groups.end()) return std::nullopt;
  const CorrelatedReturn& entry = it->second;
  // The entry maps result positions to symbols; the tested symbol's own position is needed to
  // check that it still holds that very result.
  const auto own = std::find_if(entry.results.begin(), entry.results.end(),
                                [&](const auto& member) { return member.second == symbol; });
  if (own == entry.results.end()) return std::nullopt;
  if (!holds_call_result(ctx, symbol, own->first, entry.call, scope)) return std::nullopt;
  // The check above has just resolved this symbol to a matching call, so neither the optional nor
  // the cast can be empty here.
  const ExprId held = *symbol_version_in_force(ctx, symbol, scope);
  CorrelatedGroup group{ctx.expr(held).as<Expr::Call>()->callee, {}, entry.call.start, entry.call.end};
  // Partners that were reassigned or hold another call's value are left out, so the group may
  // shrink to the tested symbol alone. Positions are kept as stored, because dropping a member
  // must not renumber the others.
  for (const auto& [index, member] : entry.results)
    if (member == symbol || holds_call_result(ctx, member, index, entry.call, scope))
      group.members.emplace_back(index, member);
  return group;
}

// Sorts the callee by how much is known now: return-only overloads allow narrowing at once,
// declared returns without such overloads rule it out, and a callee whose results can't be judged
// yet is deferred. A callee that is neither a field access nor a symbol reference gives
// NoCorrelation.
CorrelationKind correlated_callee_kind(const AnalysisContext& ctx, ExprId callee) {
  std::optional<FunctionIndex> f;
  const Expr& e = ctx.expr(callee);
  if (const auto* access = e.as<Expr::FieldAccess>()) {
    const std::string name = access->name;
    const std::optional<TableIndex> table = table_of_expr(ctx, access->receiver, CALLEE_TABLE_BUDGET);
    const model::FieldInfo* field = table ? find_field(ctx, *table, name) : nullptr;
    // An unresolved receiver or field is treated as undecided, not as uncorrelated, so the
    // question is kept for later.
    if (!field) return CorrelationKind::Deferred;
    const Expr& value = ctx.expr(field->value_expr);
    // The field is known to be a function but not which one; without this test it would fall
    // through to NoCorrelation.
    if (const auto* constant = value.as<Expr::Constant>();
        constant && constant->type.is(core::TypeKind::Function) && !constant->type.function_index())
      return CorrelationKind::Deferred;
    f = literal_function(ctx, field->value_expr);
  } else if (const auto* ref = e.as<Expr::SymbolRef>()) {
    // The first version that yields a function decides. Within a version the source literal is
    // preferred, and the resolved type is consulted only if the source gave nothing.
    for (const SymbolVersion& v : ctx.symbol(ref->symbol).versions) {
      if (v.source) f = literal_function(ctx, *v.source);
      if (!f && v.resolved && v.resolved->is(core::TypeKind::Function)) f = v.resolved->function_index();
      if (f) break;
    }
  }
  if (!f) return CorrelationKind::NoCorrelation;
  const model::Function& function = ctx.function(*f);
  // Overloads are tested before the annotations, since a function that has both must still count
  // as correlated.
  if (std::any_of(function.overloads.begin(), function.overloads.end(),
                  [](const core::ResolvedOverload& o) { return o.is_return_only; }))
    return CorrelationKind::ReturnOverloads;
  if (!function.return_annotations.empty()) return CorrelationKind::NoCorrelation;
  // With neither annotations nor return symbols there is nothing to judge, so the case is
  // deferred.
  if (function.rets.empty()) return CorrelationKind::Deferred;
  return returns_call_results(ctx, function) ? CorrelationKind::Deferred : CorrelationKind::NoCorrelation;
}

GroupFacts group_facts_at(const AnalysisContext& ctx, const ResultMembers& members, ScopeIndex scope) {
  GroupFacts facts;
  for (const auto& [index, member] : members) {
    const SymbolFact fact = symbol_fact_at(ctx, member, scope);
    // Members without a fact are skipped but the others keep their positions, so the result may be
    // empty or have gaps.
    if (fact.kind != SymbolFact::Kind::None) facts.emplace_back(index, narrow_kind_of(fact));
  }
  return facts;
}

// True means that a correlation was found or deferred, not that a partner was narrowed. The caller
// must record its own fact first, because the group's facts are gathered here and a fact added
// later would not be among them.
bool propagate_correlated_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  const std::optional<CorrelatedGroup> group = correlated_group_of(ctx, symbol, scope);
  if (!group) return false;
  switch (correlated_callee_kind(ctx, group->callee)) {
    case CorrelationKind::NoCorrelation: return false;
    case CorrelationKind::ReturnOverloads: {
      const GroupFacts facts = group_facts_at(ctx, group->members, scope);
      if (facts.empty()) return true;
      std::vector<NarrowSelector> selectors;
      // The selectors describe every member with a fact, not just the tested one. For `local ok,
      // err = f()` with only ok known truthy, there is one selector, ok's position with Truthy,
      // and err gets a new version built from it.
      for (const auto& [index, kind] : facts) selectors.push_back(NarrowSelector{index, kind});
      for (const auto& [index, member] : group->members)
        if (member != symbol) add_overload_return_version(ctx, member, scope, group->callee, index, selectors);
      return true;
    }
    case CorrelationKind::Deferred: {
      GroupFacts facts = group_facts_at(ctx, group->members, scope);
      // Facts are stored as they stand at this moment, together with the call's range and the
      // scope; an empty set is queued as well.
      ctx.narrowing_state.deferred_correlations.push_back(DeferredCorrelation{
          group->members, std::move(facts), group->callee, group->call_start, group->call_end, scope});
      return true;
    }
  }
  return false;
}

std::vector<SymbolIndex> related_symbols(const AnalysisContext& ctx, SymbolIndex symbol) {
  std::vector<SymbolIndex> related;
  for (const std::vector<SymbolIndex>& group : ctx.ir_state.correlated_groups) {
    if (std::find(group.begin(), group.end(), symbol) == group.end()) continue;
    // A symbol can belong to several groups, so partners are deduplicated in order of first
    // appearance: groups {a, b} and {a, c, b} give b, c for a.
    for (SymbolIndex member : group)
      if (member != symbol && std::find(related.begin(), related.end(), member) == related.end())
        related.push_back(member);
  }
  return related;
}

void narrow_correlated_symbols(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  // The result is dropped on purpose: callers of this form don't learn whether a group existed.
  propagate_correlated_facts(ctx, symbol, scope);
}

}  // namespace orvane::engine::analysis::narrowing

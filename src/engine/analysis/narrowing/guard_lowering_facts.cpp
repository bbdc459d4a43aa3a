// The guard-call facts of an `and`/`or` chain's operands as the lowering applies them.
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/guard_functions.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"

namespace orvane::engine::analysis::narrowing {

using Kind = GuardKind::Kind;

namespace {

// Collects what the guard calls in an `and` or `or` chain prove, as symbol and path lists for the
// lowering. guard_facts_for_call starts from cached facts of the chain, unwraps each operand still
// to be read to its call, translates the bound facts with lowered_kind and adds them without
// repeats. The finished lists are stored under the condition, scope and polarity, including when
// they are empty.
struct LoweredKind {
  CondFactKind kind;
  std::optional<core::ValueType> type;
};

// Falsy and Nil facts, and type names without a type, have no lowering fact.
std::optional<LoweredKind> lowered_kind(const GuardKind& kind) {
  switch (kind.kind()) {
    case Kind::Truthy: return LoweredKind{CondFactKind::Truthy, std::nullopt};
    case Kind::NonNil: return LoweredKind{CondFactKind::NonNil, std::nullopt};
    case Kind::TypeIs:
      if (std::optional<core::ValueType> type = lua_type_name_to_type(kind.type_name()))
        return LoweredKind{CondFactKind::TypeIs, std::move(type)};
      return std::nullopt;
    case Kind::TypeIsNot:
      // Excluding `nil` is expressed as NonNil, not as a TypeIsNot with a type.
      if (kind.type_name() == "nil") return LoweredKind{CondFactKind::NonNil, std::nullopt};
      if (std::optional<core::ValueType> type = lua_type_name_to_type(kind.type_name()))
        return LoweredKind{CondFactKind::TypeIsNot, std::move(type)};
      return std::nullopt;
    case Kind::Falsy:
    case Kind::Nil: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

FactLists guard_facts_for_call(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                               bool polarity) {
  ConditionFactsCache<SharedFacts<ChainFacts>>& cache = ctx.narrowing_state.guard_chain_cache;
  // A true `and` proves each operand true and a false `or` proves each operand false; the opposite
  // outcomes do not say which operand decided.
  const syntax::Operator chain_op = polarity ? syntax::Operator::And : syntax::Operator::Or;
  auto [cached, operands] = cached_guard_chain_facts(ctx, cache, condition, chain_op, scope, polarity);
  // Works on a copy, since the cached lists are shared and the loop below appends.
  ChainFacts lists = cached ? *cached : ChainFacts{};
  for (const syntax::AstExpr& operand : operands) {
    const std::optional<std::pair<syntax::SyntaxNode, bool>> call = unwrap_guard_call(operand, polarity);
    if (!call) continue;
    // The call's own polarity counts here, not the chain's: `not f(x)` in a false `or` chain means
    // f(x) was true.
    for (BoundGuardFact& fact : guard_facts_of_call(ctx, call->first, scope, call->second)) {
      std::optional<LoweredKind> kind = lowered_kind(fact.kind);
      if (!kind) continue;
      const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(fact.path.front()), scope);
      if (!symbol) continue;
      if (fact.path.size() == 1) {
        push_type_fact_unique(lists.symbols, ConditionFact{*symbol, kind->kind, std::move(kind->type)});
      } else {
        // The symbol stands for the first name, so {a, b, c} is stored as the symbol of a with {b,
        // c}.
        fact.path.erase(fact.path.begin());
        push_path_fact_unique(lists.paths, PathFact{std::move(fact.path), *symbol, kind->kind, std::move(kind->type)});
      }
    }
  }
  // The result is copied out before the lists are moved into the cache.
  FactLists out{lists.symbols, lists.paths};
  store_guard_chain_facts(cache, condition.node(), scope, polarity, std::move(lists));
  return out;
}

}  // namespace orvane::engine::analysis::narrowing

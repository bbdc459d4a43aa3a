// What a condition operand calling a secret-value predicate says about its arguments' secrecy.
#include "engine/analysis/narrowing/secret_narrowing.hpp"

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/flavor_conditions.hpp"
#include "engine/analysis/narrowing/guard_functions.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The wrapper search: the last dotted definition (at or after the call) whose name ends
// like the call path and whose prefix denotes the same tables as the call's.
std::optional<CallGuard> wrapper_call_guard(AnalysisContext& ctx, const SyntaxNode& call, ScopeIndex scope,
                                            bool is_method) {
  const std::optional<SyntaxNode> callee = call.call_target();
  if (!callee) return std::nullopt;
  const std::vector<std::string> path = callee->static_path();
  if (path.size() < 2) return std::nullopt;
  // The list never changes once made, so the reference stays valid.
  const std::vector<DottedDefinition>& definitions = dotted_function_definitions(ctx);
  // Holds positions into `definitions`, grouped by the last name of the dotted path, so only
  // definitions sharing the call's final segment are compared below.
  const auto& by_last = ctx.narrowing_state.dotted_definitions_by_last_segment;
  auto same_last = by_last.find(path.back());
  if (same_last == by_last.end()) return std::nullopt;
  const std::optional<syntax::TextRange> call_range = call.text_range();
  const std::span<const std::string> call_prefix(path.data(), path.size() - 1);
  // Two layers of optional: the outer one is empty until the call's prefix has been looked up, the
  // inner one is empty when that lookup gave no tables. The lookup waits until a candidate passes
  // the position test and then runs once for the whole loop.
  std::optional<std::optional<std::vector<TableIndex>>> call_tables;
  const DottedDefinition* chosen = nullptr;
  for (auto it = same_last->second.rbegin(); it != same_last->second.rend() && !chosen; ++it) {
    const DottedDefinition& d = definitions[*it];
    // A definition without a text range counts as offset 0, so it is skipped for a call that
    // starts later than that. If the call itself has no range, no candidate is filtered by
    // position.
    const TextSize def_start = d.definition.text_range() ? d.definition.text_range()->start : 0;
    if (call_range && def_start < call_range->start) continue;
    if (!call_tables) call_tables = name_path_tables(ctx, call_prefix, scope);
    // Ends the whole search, not just this candidate: the call's tables are the same for every
    // definition, so none could match.
    if (!*call_tables || (*call_tables)->empty()) return std::nullopt;
    const std::span<const std::string> def_prefix(d.segments.data(), d.segments.size() - 1);
    // Compares an optional list with a plain one: a definition prefix that resolves to nothing
    // never equals the call's list, and the same tables in another order do not match either.
    if (name_path_tables(ctx, def_prefix, scope) == **call_tables) chosen = &d;
  }
  if (!chosen) return std::nullopt;

  const std::optional<SyntaxNode> name = chosen->definition.first_var_child();
  const bool method_definition = name && name->is_method_syntax();
  const std::optional<ForwardingCall> forwarding = forwarding_call_of(chosen->definition, method_definition);
  if (!forwarding || !callee_root_unshadowed(chosen->definition, forwarding->callee_path.front(), &ctx.narrowing_state)) return std::nullopt;
  // The forwarded callee is looked up from scope 0, not the call's scope. That is sound only
  // because the check above established that its root name still denotes the global at the
  // definition.
  const std::optional<core::SecretGuard> bound = function_guard_binding(ctx, *forwarding, ScopeIndex(0));
  if (!bound) return std::nullopt;
  const std::vector<std::string>& params = forwarding->params;
  // Call syntax decides this, not how the wrapper was defined. For a method call on a wrapper with
  // parameters `self, v`, skip is 1 and `v` gets index 0, matching the written arguments, which
  // leave out the receiver.
  const std::size_t skip = is_method && !params.empty() ? 1 : 0;
  // For varargs the index is where the open-ended part starts: parameters `a, b` and a plain call
  // give 2, so call_narrowing takes the third argument and all later ones.
  if (bound->param == "...") return CallGuard{bound->param, bound->kind, static_cast<std::uint32_t>(params.size() - skip)};
  for (std::size_t i = skip; i < params.size(); ++i)
    if (params[i] == bound->param) return CallGuard{bound->param, bound->kind, static_cast<std::uint32_t>(i - skip)};
  // Reached when the guarded parameter is not in the list, or is the skipped receiver, which has
  // no written argument to narrow.
  return std::nullopt;
}

std::optional<SecretNarrowing> call_narrowing(AnalysisContext& ctx, const SyntaxNode& call, ScopeIndex scope,
                                              bool polarity) {
  const std::optional<CallGuard> guard = call_secret_guard(ctx, call, scope);
  if (!guard) return std::nullopt;
  std::vector<AstExpr> args;
  if (const std::optional<SyntaxNode> list = call.call_arguments()) args = list->child_expressions();
  std::vector<AstExpr> taken;
  if (guard->param == "...") {
    for (std::size_t i = guard->index; i < args.size(); ++i) taken.push_back(args[i]);
  } else {
    // The call passes too few arguments to reach the guarded parameter. The varargs branch needs
    // no such test, since its loop then takes nothing.
    if (guard->index >= args.size()) return std::nullopt;
    taken.push_back(args[guard->index]);
  }
  std::vector<FactTarget> recognised;
  // Arguments that are not access chains drop out here but stay counted in `taken`; the
  // single-argument test below relies on that difference.
  for (const AstExpr& arg : taken)
    if (std::optional<FactTarget> target = access_chain_target(ctx, scope, arg)) recognised.push_back(*target);
  // True for an Accessible guard on the true branch and for the other kind on the false branch.
  // Both mean that every guarded argument is not secret, so the recognised ones can be reported
  // even if others were dropped.
  if ((guard->kind == core::SecretGuardKind::Accessible) == polarity) {
    if (recognised.empty()) return std::nullopt;
    return NotSecret{std::move(recognised)};
  }
  // The opposite outcome only says that some guarded argument is secret. With `a, b` passed it
  // could be either, and with `a, g()` it could be the unrecognised one, so an answer needs
  // exactly one argument, and a recognised one.
  if (taken.size() == 1 && recognised.size() == 1) return SecretIs{recognised.front()};
  return std::nullopt;
}

// Reduces an operand to a predicate call or a condition variable, flipping the polarity at each
// `not`. The recursion follows the nesting of the source expression, hence the growable stack.
std::optional<SecretNarrowing> narrowing_of(AnalysisContext& ctx, const AstExpr& e, ScopeIndex scope,
                                            bool polarity) {
  return platform::grow_stack([&]() -> std::optional<SecretNarrowing> {
    switch (e.kind()) {
      case AstExpr::Kind::Unary: {
        if (e.node().unary_operator() != Operator::Not) return std::nullopt;
        const std::optional<AstExpr> inner = e.node().first_child_expression();
        if (!inner) return std::nullopt;
        return narrowing_of(ctx, *inner, scope, !polarity);
      }
      case AstExpr::Kind::Binary: {
        const std::optional<Operator> op = e.node().binary_operator();
        if (op != Operator::Or && op != Operator::And) return std::nullopt;
        const std::vector<AstExpr> operands = e.node().child_expressions();
        if (operands.size() != 2) return std::nullopt;
        // `and` behaves like its other operand beside a statically true one, `or` beside
        // a statically false one.
        const FlavorTruth neutral = op == Operator::And ? FlavorTruth::True : FlavorTruth::False;
        // With a true left side, `true and f(x)` has the value of `f(x)` on both branches, so the
        // polarity passes on unchanged.
        if (static_flavor_truth(ctx, operands[0], scope) == neutral)
          return narrowing_of(ctx, operands[1], scope, polarity);
        if (static_flavor_truth(ctx, operands[1], scope) == neutral)
          return narrowing_of(ctx, operands[0], scope, polarity);
        // With neither side neutral, the result does not tell which operand decided it: a false `a
        // and b` may come from either.
        return std::nullopt;
      }
      case AstExpr::Kind::Grouped: {
        const std::optional<AstExpr> inner = e.node().first_child_expression();
        if (!inner) return std::nullopt;
        return narrowing_of(ctx, *inner, scope, polarity);
      }
      case AstExpr::Kind::Var: {
        const std::optional<SymbolIndex> symbol = var_operand_symbol(ctx, e, scope);
        if (!symbol) return std::nullopt;
        return condition_variable_narrowing(ctx, *symbol, polarity);
      }
      case AstExpr::Kind::Call:
        return call_narrowing(ctx, e.node(), scope, polarity);
      default:
        return std::nullopt;
    }
  });
}

}  // namespace

FactLists narrow_call_arguments(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope, bool polarity) {
  ConditionFactsCache<SharedFacts<ChainFacts>>& cell = ctx.narrowing_state.secret_chain_cache;
  // The chain is split where every operand's outcome is known: a true `a and b` makes both true, a
  // false `a or b` makes both false. `remaining` holds the operands whose facts are not yet in
  // `cached`.
  auto [cached, remaining] =
      cached_guard_chain_facts(ctx, cell, condition, polarity ? Operator::And : Operator::Or, scope, polarity);
  // Works on a copy, because the cached facts are shared and must not change under their other
  // holders.
  ChainFacts facts = cached ? *cached : ChainFacts{};
  for (const AstExpr& operand : remaining) {
    const std::optional<SecretNarrowing> answer = secret_narrowing_of(ctx, operand, scope, polarity);
    if (!answer) continue;
    const bool secret = std::holds_alternative<SecretIs>(*answer);
    const CondFactKind kind = secret ? CondFactKind::TypeIs : CondFactKind::TypeIsNot;
    const core::ValueType secret_any = core::ValueType::secret(core::ValueType::any());
    std::vector<FactTarget> targets;
    if (secret)
      targets.push_back(std::get<SecretIs>(*answer).target);
    else
      targets = std::get<NotSecret>(*answer).targets;
    for (const FactTarget& target : targets) {
      if (const auto* path = target.as_path())
        push_path_fact_unique(facts.paths, PathFact{path->names, path->root, kind, secret_any});
      else
        push_type_fact_unique(facts.symbols, ConditionFact{target.root(), kind, secret_any});
    }
  }
  // Must copy the lists before the next statement moves `facts` into the cache.
  FactLists out{facts.symbols, facts.paths};
  store_guard_chain_facts(cell, condition.node(), scope, polarity, std::move(facts));
  return out;
}

std::optional<SecretNarrowing> secret_narrowing_of(AnalysisContext& ctx, const AstExpr& operand, ScopeIndex scope,
                                                   bool polarity) {
  return narrowing_of(ctx, operand, scope, polarity);
}

std::optional<CallGuard> direct_call_guard(const AnalysisData& data, FunctionIndex function, bool is_method) {
  const Function& f = data.function(function);
  if (!f.secret || !f.secret->guard) return std::nullopt;
  const core::SecretGuard& guard = *f.secret->guard;
  // The index is relative to the call's written arguments, so it depends on `is_method`; a guard
  // naming a parameter that is not found yields no answer.
  const std::optional<std::uint64_t> index = param_index_by_name(data, function, guard.param, is_method);
  if (!index) return std::nullopt;
  return CallGuard{guard.param, guard.kind, static_cast<std::uint32_t>(*index)};
}

std::optional<CallGuard> call_secret_guard(AnalysisContext& ctx, const SyntaxNode& call, ScopeIndex scope) {
  const bool is_method = call.kind() == SyntaxKind::MethodCall;
  if (const std::optional<FunctionIndex> function = call_target_function(ctx, call, scope)) {
    const Function& f = ctx.function(*function);
    // A callee with a guard answers alone, even when its parameter is missing.
    if (f.secret && f.secret->guard) return direct_call_guard(ctx, *function, is_method);
  }
  // Reached when the callee does not resolve, or resolves to a function without a guard of its
  // own.
  return wrapper_call_guard(ctx, call, scope, is_method);
}

std::optional<SecretNarrowing> condition_variable_narrowing(const AnalysisContext& ctx, SymbolIndex symbol,
                                                            bool polarity) {
  const auto& variables = ctx.narrowing_state.condition_variables;
  auto it = variables.find(symbol);
  if (it == variables.end()) return std::nullopt;
  // Each branch has its own stored answer, so one polarity may be known while the other is not.
  const std::optional<ConditionVariableNarrowing>& stored =
      polarity ? it->second.narrowing_true : it->second.narrowing_false;
  if (!stored) return std::nullopt;
  // `single` separates the two answers: set, the one target is secret; unset, all listed targets
  // are not secret.
  if (stored->single) {
    if (stored->targets.empty()) return std::nullopt;
    return SecretIs{stored->targets.front()};
  }
  return NotSecret{stored->targets};
}

}  // namespace orvane::engine::analysis::narrowing

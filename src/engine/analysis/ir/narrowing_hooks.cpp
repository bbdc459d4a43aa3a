// The default narrowing hooks: the version pushes append, everything else knows nothing.
#include "engine/analysis/ir/narrowing_hooks.hpp"

#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis::ir {

namespace {

using syntax::AstExpr;
using syntax::SyntaxNode;

// A view of the visible version as the source of a new version.
template <class Make>
std::optional<std::uint64_t> push_view_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope,
                                               Make&& make_view) {
  // The check comes before any expression is pushed, so a call for a global symbol leaves the
  // context as it was.
  if (symbol.is_global()) return std::nullopt;
  // Read before the append, so that the view refers to the version visible until now and not to
  // the one being made. With version 2 visible, the new version's source is a view over
  // SymbolRef{symbol, 2}.
  const std::uint64_t visible = visible_version(ctx, symbol, scope);
  const ExprId ref = ctx.push_expr(Expr::SymbolRef{symbol, visible});
  // The reference has to be pushed first because the view holds its ExprId. make_view runs once
  // per call, and the lambdas that move their type into the view depend on that.
  const ExprId view = ctx.push_expr(make_view(ref));
  // The definition is carried over from the visible version: narrowing changes what is known about
  // the value, not where it was defined.
  return append_version(ctx, symbol, ctx.version(symbol, visible).def, scope, view);
}

}  // namespace

// Unlike the three view pushes, this one passes no source expression and hands over the type as
// already resolved, so no expression is added here and the new version does not refer back to the
// visible one.
std::optional<std::uint64_t> NarrowingHooks::push_typed_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                                core::ValueType type, ScopeIndex scope) const {
  if (symbol.is_global()) return std::nullopt;
  const std::uint64_t visible = visible_version(ctx, symbol, scope);
  return append_version(ctx, symbol, ctx.version(symbol, visible).def, scope, std::nullopt, std::move(type));
}

// No type is computed here; the new version only records a view on the visible one, so the push
// needs no resolved type for the symbol.
std::optional<std::uint64_t> NarrowingHooks::push_truthy_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                                 ScopeIndex scope) const {
  return push_view_version(ctx, symbol, scope, [](ExprId ref) { return Expr::TruthyView{ref}; });
}

// The lambda moves `type` out of the parameter. That holds only while push_view_version calls it
// at most once; a second call would build a view from a moved-from type.
std::optional<std::uint64_t> NarrowingHooks::push_narrowed_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                                   core::ValueType type, ScopeIndex scope) const {
  return push_view_version(ctx, symbol, scope,
                           [&](ExprId ref) { return Expr::NarrowByType{ref, std::move(type)}; });
}

// Takes the same path as push_narrowed_version, including the single move of `type`, but the view
// excludes the type. With version 3 visible, the source is NarrowExcludeType over
// SymbolRef{symbol, 3}.
std::optional<std::uint64_t> NarrowingHooks::push_excluded_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                                   core::ValueType type, ScopeIndex scope) const {
  return push_view_version(ctx, symbol, scope,
                           [&](ExprId ref) { return Expr::NarrowExcludeType{ref, std::move(type)}; });
}

// nullopt says that nothing is cached, which differs from an engaged empty list, a cached answer
// of no facts. Since condition_facts_store discards its input here, a lookup misses even right
// after a store.
std::optional<std::vector<ConditionFact>> NarrowingHooks::condition_facts_lookup(AnalysisContext&, const AstExpr&,
                                                                                 ScopeIndex) const {
  return std::nullopt;
}
std::vector<ConditionFact> NarrowingHooks::compute_condition_facts(AnalysisContext&, const AstExpr&,
                                                                   ScopeIndex) const {
  return {};
}
void NarrowingHooks::condition_facts_store(AnalysisContext&, const AstExpr&, ScopeIndex,
                                           const std::vector<ConditionFact>&) const {}
std::vector<ConditionFact> NarrowingHooks::falsy_condition_facts(AnalysisContext&, const AstExpr&, ScopeIndex) const {
  return {};
}
std::vector<PathFact> NarrowingHooks::truthy_path_facts(AnalysisContext&, const AstExpr&, ScopeIndex) const {
  return {};
}
std::vector<PathFact> NarrowingHooks::falsy_path_facts(AnalysisContext&, const AstExpr&, ScopeIndex) const {
  return {};
}
std::optional<ConditionFact> NarrowingHooks::true_side_fact(AnalysisContext&, const AstExpr&, ScopeIndex) const {
  return std::nullopt;
}
std::optional<ConditionFact> NarrowingHooks::false_side_fact(AnalysisContext&, const AstExpr&, ScopeIndex) const {
  return std::nullopt;
}
FactLists NarrowingHooks::narrow_call_arguments(AnalysisContext&, const AstExpr&, ScopeIndex, bool) const {
  return {};
}
FactLists NarrowingHooks::guard_facts_for_call(AnalysisContext&, const AstExpr&, ScopeIndex, bool) const {
  return {};
}
core::FlavorSet NarrowingHooks::and_chain_flavor_set(AnalysisContext&, const AstExpr&, ScopeIndex) const {
  return {};
}
std::vector<SymbolIndex> NarrowingHooks::related_symbols(const AnalysisContext&, SymbolIndex) const { return {}; }
void NarrowingHooks::narrow_correlated_symbols(AnalysisContext&, SymbolIndex, ScopeIndex) const {}

// The empty context is a null reference, not an object without facts, so code that uses the result
// has to accept null.
SecretFactsRef NarrowingHooks::walk_secret_context(AnalysisContext&, const AstExpr&, ScopeIndex, bool) const {
  return nullptr;
}
// Null is also what the default walk_secret_context answers, so with the defaults a cache miss and
// a walked result look the same.
SecretFactsRef NarrowingHooks::cached_condition_facts(AnalysisContext&, const AstExpr&, ScopeIndex, bool) const {
  return nullptr;
}
void NarrowingHooks::store_condition_facts(AnalysisContext&, const AstExpr&, ScopeIndex, bool, SecretFactsRef) const {}
void NarrowingHooks::record_secret_range(AnalysisContext&, const SecretFactsRef&, ScopeIndex, TextSize,
                                         TextSize) const {}
void NarrowingHooks::record_secret_context_for_block(AnalysisContext&, const AstExpr&, ScopeIndex, ScopeIndex, bool,
                                                     TextSize, TextSize) const {}
void NarrowingHooks::record_condition_secret_context(AnalysisContext&, SymbolIndex, ScopeIndex,
                                                     std::optional<AstExpr>) const {}

void NarrowingHooks::record_condition_facts(AnalysisContext&, const AstExpr&, ScopeIndex, ScopeIndex, bool) const {}
void NarrowingHooks::record_comparison_facts(AnalysisContext&, const AstExpr&, ScopeIndex, ScopeIndex, bool) const {}
void NarrowingHooks::record_false_condition_facts(AnalysisContext&, const AstExpr&, ScopeIndex) const {}
// Only true lets a chain leave a failed condition out of its later branches, so false is the
// cautious default: no condition is skipped on its account.
bool NarrowingHooks::failure_records_nothing(const AstExpr&) const { return false; }
void NarrowingHooks::record_assert_facts(AnalysisContext&, const AstExpr&, ScopeIndex) const {}
void NarrowingHooks::record_target_assignment(AnalysisContext&, const FactTarget&, ScopeIndex, ExprId) const {}
void NarrowingHooks::record_assignment_aliases(AnalysisContext&, SymbolIndex, std::string_view, std::optional<AstExpr>,
                                               ScopeIndex, bool) const {}
void NarrowingHooks::fact_path_non_nil_plain(AnalysisContext&, std::span<const std::string>, ScopeIndex) const {}
bool NarrowingHooks::has_flow_fact(const AnalysisData&, SymbolIndex, ScopeIndex) const { return false; }
void NarrowingHooks::reset_symbol_facts(AnalysisContext&, SymbolIndex, ScopeIndex) const {}
// The targets collected here feed assignment_target_entries, and the entries it takes before the
// later steps go to record_assignment_facts for comparison. An override of one of the three has to
// fit the other two.
model::TargetSet NarrowingHooks::collect_assignment_targets(const AnalysisContext&, ScopeIndex) const { return {}; }
FactEntryMap NarrowingHooks::assignment_target_entries(const AnalysisData&, ScopeIndex, const model::TargetSet&) const {
  return {};
}
void NarrowingHooks::record_assignment_facts(AnalysisContext&, ScopeIndex, const model::TargetSet&,
                                             const FactEntryMap&, TextSize) const {}

std::optional<ConjunctNameSets> NarrowingHooks::conjunct_name_sets(AnalysisContext&, const AstExpr&,
                                                                   ScopeIndex) const {
  return std::nullopt;
}
std::optional<std::vector<std::string>> NarrowingHooks::unset_tested_path(const AstExpr&) const {
  return std::nullopt;
}
std::optional<SymbolIndex> NarrowingHooks::nil_tested_name(const AnalysisData&, const AstExpr&, ScopeIndex) const {
  return std::nullopt;
}
std::vector<NegatedFact> NarrowingHooks::negated_condition_facts(AnalysisContext&, const AstExpr&, ScopeIndex) const {
  return {};
}
// The list passes through whole, as if the block left every fact intact. With the default
// negated_condition_facts there is nothing in it, but facts from an override of that method alone
// survive this step unchanged.
std::vector<NegatedFact> NarrowingHooks::facts_kept_by_block(AnalysisContext&, std::vector<NegatedFact> facts,
                                                             const SyntaxNode&) const {
  return facts;
}
std::vector<NegatedFact> NarrowingHooks::while_exit_facts(AnalysisContext&, const AstExpr&, ScopeIndex) const {
  return {};
}

// An empty list stands for no known target. call_never_returns_at reads it as a call that may
// return, so under the defaults no call counts as never returning.
std::vector<FunctionIndex> NarrowingHooks::guard_call_targets(const AnalysisData&, const SyntaxNode&,
                                                              ScopeIndex) const {
  return {};
}
// Answers the current byte and not zero, so an assignment leaves the guard alone: a byte of 2
// stays 2 whatever the flag and callee byte hold.
std::uint8_t NarrowingHooks::find_flavor_guard(AnalysisContext&, SymbolIndex, std::uint8_t current, std::uint8_t,
                                               std::optional<AstExpr>, std::uint8_t) const {
  return current;
}
// Keeps the field's byte for the same reason; a constant 0 would wipe a value set earlier.
std::uint8_t NarrowingHooks::update_field_flavor_flag(AnalysisContext&, TableIndex, std::string_view,
                                                      std::uint8_t current, std::uint8_t,
                                                      std::optional<AstExpr>) const {
  return current;
}
// nullopt means that no byte is known for the callee, which is distinct from a known byte of 0.
std::optional<std::uint8_t> NarrowingHooks::callee_flavor_guard(const AnalysisData&, const SyntaxNode&,
                                                                ScopeIndex) const {
  return std::nullopt;
}
std::optional<ForwardingCall> NarrowingHooks::forwarding_call_of(const SyntaxNode&, bool) const {
  return std::nullopt;
}
std::optional<core::SecretGuard> NarrowingHooks::function_guard_binding(AnalysisContext&, const ForwardingCall&,
                                                                        ScopeIndex) const {
  return std::nullopt;
}
std::optional<core::InferredGuard> NarrowingHooks::infer_function_guard(const SyntaxNode&, bool) const {
  return std::nullopt;
}

// Built on the first call and kept for the rest of the program; the language makes that first
// initialization thread-safe. The class has no data members, so contexts that share the instance
// share no state through it.
const std::shared_ptr<const NarrowingHooks>& default_narrowing_hooks() {
  static const std::shared_ptr<const NarrowingHooks> hooks = std::make_shared<const NarrowingHooks>();
  return hooks;
}

// A null pointer in the context selects the defaults, so a context works without installing a
// table. The returned reference owns nothing: replacing the context's table while it is held can
// leave it dangling.
const NarrowingHooks& narrowing_hooks(const AnalysisContext& ctx) {
  const auto& own = ctx.ir_state.narrowing_hooks;
  return own ? *own : *default_narrowing_hooks();
}

}  // namespace orvane::engine::analysis::ir

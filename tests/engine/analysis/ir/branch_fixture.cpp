// Test helper for returns, call statements and if-chains.
#include "branch_fixture.hpp"

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "engine/analysis/names.hpp"
#include "expr_printer.hpp"
#include "stand_in_handlers.hpp"

namespace orvane::engine::analysis::testing {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

std::string text_of(const AstExpr& e) { return std::string(e.node().text()); }

// `a.b = v` records the path's value through the narrowing hooks; plain names go to the stand-in.
void path_or_plain_assignment(ir::StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  const std::optional<SyntaxNode> vars = node.variable_list();
  if (!vars || vars->var_children().empty() || vars->var_children().front().kind() == SyntaxKind::NameRef) {
    stand_in_assignment(site);
    return;
  }
  const std::optional<SyntaxNode> values = node.call_arguments();
  const std::vector<AstExpr> exprs = values ? values->child_expressions() : std::vector<AstExpr>{};
  std::size_t i = 0;
  for (const SyntaxNode& target : vars->var_children()) {
    const std::vector<std::string> path = target.display_path();
    if (path.size() < 2 || i >= exprs.size()) continue;
    // The value is lowered before the root is looked up, so its expression exists even when the
    // root name is unknown and no fact is recorded.
    const ExprId value = ir::narrow_with_stack_growth(site.ctx, exprs[i++], site.scope).value;
    const std::optional<SymbolIndex> root = lookup_name(site.ctx, SymbolNameRef::name(path[0]), site.scope);
    if (!root) continue;
    // The root is kept apart from the rest of the path: `a.b.c = v` gives the symbol of `a` with
    // the path `b`, `c`.
    ir::narrowing_hooks(site.ctx).record_target_assignment(
        site.ctx, model::FactTarget::path(*root, std::vector<std::string>(path.begin() + 1, path.end())), site.scope,
        value);
  }
}

// Resolves bare names only: `a.b`, a call or a constant gives nothing, as does a name not found
// from `scope`.
std::optional<SymbolIndex> plain_name(const AnalysisData& data, const AstExpr& e, ScopeIndex scope) {
  if (e.kind() != AstExpr::Kind::Var || e.node().kind() != SyntaxKind::NameRef) return std::nullopt;
  const std::optional<std::string> name = e.node().name_text();
  return name ? lookup_name(data, SymbolNameRef::name(*name), scope) : std::nullopt;
}

}  // namespace

// Asks the test's callback about the first segment of the callee's path only. Without a callback,
// or when the callee has no static path, the call has no guard targets.
std::vector<FunctionIndex> BranchNarrowing::guard_call_targets(const AnalysisData&, const SyntaxNode& call,
                                                               ScopeIndex) const {
  const std::optional<SyntaxNode> callee = call.call_target();
  if (!callee || !call_targets) return {};
  std::vector<std::string> path;
  callee->static_path_segments(path);
  return path.empty() ? std::vector<FunctionIndex>{} : call_targets(path.front());
}

void BranchNarrowing::record_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup,
                                             ScopeIndex target, bool polarity) const {
  // Logged before any early return, so a test sees the call even when no fact is stored. A true
  // condition `x` aimed at scope 2 reads `true x in 2`.
  calls.push_back(std::string(polarity ? "true " : "false ") + text_of(condition) + " in " +
                  std::to_string(target.value()));
  // Facts are stored only when the test opts in, and only for the true branch. The name is
  // resolved from `lookup` but the fact goes to `target`, which may be a different scope.
  if (!condition_names_non_nil || !polarity) return;
  if (std::optional<SymbolIndex> s = plain_name(ctx, condition, lookup))
    ctx.facts.non_nil[target].insert(model::FactTarget::symbol(*s));
}

// The window is read at the moment of the call, so the log shows whether the caller had opened it
// by then: `assert x in 0 until 40` with an open window ending at 40, `assert x in 0 closed`
// otherwise.
void BranchNarrowing::record_assert_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) const {
  const AssertionWindow& w = ctx.ir_state.assertion_window;
  calls.push_back("assert " + text_of(condition) + " in " + std::to_string(scope.value()) +
                  (w.active ? " until " + std::to_string(w.end_offset) : " closed"));
}

// Logs the window in the same way as `record_assert_facts`; the leading word `failed` tells the
// two hooks apart in the shared log.
void BranchNarrowing::record_false_condition_facts(AnalysisContext& ctx, const AstExpr& condition,
                                                   ScopeIndex scope) const {
  const AssertionWindow& w = ctx.ir_state.assertion_window;
  calls.push_back("failed " + text_of(condition) + " in " + std::to_string(scope.value()) +
                  (w.active ? " until " + std::to_string(w.end_offset) : " closed"));
}

// Logs only the scope and the range, as in `clears in 1 10..20`; the facts passed in are ignored.
void BranchNarrowing::record_secret_range(AnalysisContext&, const ir::SecretFactsRef&, ScopeIndex scope,
                                          TextSize start, TextSize end) const {
  calls.push_back("clears in " + std::to_string(scope.value()) + " " + std::to_string(start) + ".." +
                  std::to_string(end));
}

// A false polarity adds `not`, giving for example `secret not x in 1 10..20`. Only the target
// scope is logged, and no fact is stored.
void BranchNarrowing::record_secret_context_for_block(AnalysisContext&, const AstExpr& condition, ScopeIndex,
                                                      ScopeIndex target, bool polarity, TextSize start,
                                                      TextSize end) const {
  calls.push_back(std::string("secret ") + (polarity ? "" : "not ") + text_of(condition) + " in " +
                  std::to_string(target.value()) + " " + std::to_string(start) + ".." + std::to_string(end));
}

// An assignment makes what was known about the key in this scope stale, so its non-nil and truthy
// facts go before the new value is stored as a class fact. Using `find` avoids creating empty
// entries for scopes that hold no facts.
void BranchNarrowing::record_target_assignment(AnalysisContext& ctx, const model::FactTarget& key, ScopeIndex scope,
                                               ExprId value) const {
  if (auto it = ctx.facts.non_nil.find(scope); it != ctx.facts.non_nil.end()) it->second.erase(key);
  if (auto it = ctx.facts.truthy.find(scope); it != ctx.facts.truthy.end()) it->second.erase(key);
  if (auto it = ctx.ir_state.path_change_stamps.find(scope); it != ctx.ir_state.path_change_stamps.end())
    it->second.erase(key);
  const std::uint64_t stamp = ++ctx.ir_state.path_change_counter;
  // The walk starts at the parent, so the assigning scope gets no stamp of its own. Assigning in
  // scope 2 under 1 under 0 stamps 1 and 0 with the same number, and a later assignment carries a
  // higher one.
  for (std::optional<ScopeIndex> up = ctx.scope(scope).parent; up; up = ctx.scope(*up).parent)
    ctx.ir_state.path_change_stamps[*up].insert_or_assign(key, stamp);
  ctx.facts.class_facts[scope].insert_or_assign(key, value);
}

// Joins the names with dots, so `a` and `b` in scope 1 log as `created a.b in 1`. It leaves the
// context untouched.
void BranchNarrowing::fact_path_non_nil_plain(AnalysisContext&, std::span<const std::string> names,
                                              ScopeIndex scope) const {
  std::string path;
  for (const std::string& n : names) path += (path.empty() ? "" : ".") + n;
  calls.push_back("created " + path + " in " + std::to_string(scope.value()));
}

// The answer comes from the test's callback; with none set there are no name sets, which lets a
// test supply only the hooks it needs.
std::optional<ir::ConjunctNameSets> BranchNarrowing::conjunct_name_sets(AnalysisContext& ctx,
                                                                        const AstExpr& condition, ScopeIndex) const {
  return name_sets ? name_sets(ctx, condition) : std::nullopt;
}

std::optional<std::vector<std::string>> BranchNarrowing::unset_tested_path(const AstExpr& condition) const {
  return unset_path ? unset_path(condition) : std::nullopt;
}

// The operand must itself be a bare name, so `not a.b` gives nothing, and neither does a condition
// that is not unary.
std::optional<SymbolIndex> BranchNarrowing::nil_tested_name(const AnalysisData& data, const AstExpr& condition,
                                                            ScopeIndex scope) const {
  // `not x`
  if (condition.kind() != AstExpr::Kind::Unary) return std::nullopt;
  const std::optional<AstExpr> operand = condition.node().first_child_expression();
  return operand ? plain_name(data, *operand, scope) : std::nullopt;
}

// With no callback set the result is an empty list, not an absent value as in the optional hooks
// above.
std::vector<ir::NegatedFact> BranchNarrowing::negated_condition_facts(AnalysisContext& ctx, const AstExpr& condition,
                                                                      ScopeIndex) const {
  return negated ? negated(ctx, condition) : std::vector<ir::NegatedFact>{};
}

const ir::WalkSteps& branch_steps() {
  static const ir::WalkSteps steps = [] {
    ir::WalkSteps s = stand_in_steps();
    s.handler(syntax::Statement::Kind::Call) = ir::handle_call_statement;
    s.handler(syntax::Statement::Kind::Assign) = path_or_plain_assignment;
    return s;
  }();
  return steps;
}

Built walk_branches(std::string_view source, std::shared_ptr<const ir::NarrowingHooks> hooks, StoreRef store) {
  return build(source, std::move(store), {}, {.narrowing = std::move(hooks), .walk = &branch_steps()});
}

// Only the parent is set, to scope 0; other fields keep their defaults. The scope still has to be
// added to a context by the caller.
Scope child_of_root() {
  Scope scope;
  scope.parent = ScopeIndex(0);
  return scope;
}

}  // namespace orvane::engine::analysis::testing

// Wrappers of secret-value predicates: a body that only returns one guarded call carries its guard.
#include <algorithm>

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/ir/statement_values.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/secret_narrowing.hpp"
#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// A node without a range has no position, and callers must not treat that as offset zero.
std::optional<TextSize> start_of(const SyntaxNode& node) {
  if (const std::optional<syntax::TextRange> range = node.text_range()) return range->start;
  return std::nullopt;
}

// Whether a statement of an enclosing block, before the definition, makes `name` local.
bool statement_shadows(const syntax::Statement& statement, std::string_view name) {
  const SyntaxNode node = statement.node();
  if (statement.kind() == syntax::Statement::Kind::LocalAssign) {
    const std::optional<SyntaxNode> names = node.name_list();
    if (!names) return false;
    const std::vector<std::string> declared = names->name_texts();
    // The position in the name list selects the matching value. In `local a, f = 1, f or g`, `f`
    // has index 1 and its value is `f or g`, so it does not shadow.
    const auto at = std::find(declared.begin(), declared.end(), name);
    if (at == declared.end()) return false;
    const std::vector<AstExpr> values = ir::statement_values(node);
    // The index may lie past the values, as in `local f` or `local a, f = g()`; the name then
    // counts as shadowed.
    const std::size_t i = static_cast<std::size_t>(at - declared.begin());
    // `local f = f or fallback` keeps the global's value.
    if (i < values.size() && values[i].kind() == AstExpr::Kind::Binary &&
        values[i].node().binary_operator() == Operator::Or) {
      const std::vector<AstExpr> operands = values[i].node().child_expressions();
      // Only the left operand counts: `local f = g or f` still shadows, since `g` may win.
      if (!operands.empty() && is_name_ref_to(name, operands.front())) return false;
    }
    return true;
  }
  // A `function f()` without the local keyword falls through to false, because it adds no local
  // name.
  if (statement.kind() == syntax::Statement::Kind::FunctionDefinition &&
      node.child_token_of_kind(SyntaxKind::LocalKeyword))
    return node.name_text() == name;
  return false;
}

}  // namespace

// Reads a wrapper's shape from syntax alone, without resolving the callee; function_guard_binding
// does that later. `function a:ok(v) return not check(v) end` gives the params {"self", "v"}, one
// negation, the callee path {"check"} and the argument `v`.
std::optional<ForwardingCall> forwarding_call_of(const SyntaxNode& function, bool method) {
  const std::optional<SyntaxNode> body = function.block();
  if (!body) return std::nullopt;
  const std::vector<syntax::Statement> statements = body->statements();
  // A second statement could change a parameter or the result, so the body must be the return
  // alone.
  if (statements.size() != 1 || statements.front().kind() != syntax::Statement::Kind::Return) return std::nullopt;
  const std::vector<AstExpr> returned = ir::statement_values(statements.front().node());
  // `return check(v), 1` is rejected, as the wrapper must hand back one value.
  if (returned.size() != 1) return std::nullopt;
  const std::optional<SyntaxNode> parameters = function.parameter_list();
  if (!parameters) return std::nullopt;
  ForwardingCall out;
  out.params = parameters->parameter_names();
  // A method receives `self` without listing it. Adding it in front lets
  // wrapper_param_for_argument match a forwarded `self` by name.
  if (method) out.params.insert(out.params.begin(), "self");
  const std::optional<std::pair<SyntaxNode, bool>> stripped = strip_to_call(returned.front(), false);
  if (!stripped) return std::nullopt;
  out.call = stripped->first;
  // strip_to_call reports parity, not a count, so `not not check(v)` is stored as 0.
  out.negations = stripped->second ? 1 : 0;
  const std::optional<SyntaxNode> callee = out.call.call_target();
  if (!callee) return std::nullopt;
  out.callee_path = callee->static_path();
  if (out.callee_path.empty()) return std::nullopt;
  // A wrapper that calls one of its own parameters forwards nothing fixed.
  if (std::find(out.params.begin(), out.params.end(), out.callee_path.front()) != out.params.end())
    return std::nullopt;
  // A missing argument node leaves the list empty instead of failing; a guard on a parameter then
  // finds no argument at its index.
  if (const std::optional<SyntaxNode> args = out.call.call_arguments()) out.arguments = args->child_expressions();
  out.is_vararg = parameters->has_vararg_parameter();
  return out;
}

// Carries the callee's guard over to the wrapper in three steps: find the guarded parameter's
// index in the callee, find which wrapper parameter is passed there, then adjust the kind for
// negation. If any step fails, the wrapper gets no guard.
std::optional<core::SecretGuard> function_guard_binding(AnalysisContext& ctx, const ForwardingCall& call,
                                                        ScopeIndex scope) {
  const std::optional<FunctionIndex> callee = call_target_function(ctx, call.call, scope);
  if (!callee) return std::nullopt;
  const Function& f = ctx.function(*callee);
  if (!f.secret || !f.secret->guard) return std::nullopt;
  const core::SecretGuard guard = *f.secret->guard;
  // The call form matters because `a:f(x)` passes `a` without writing it in the argument list,
  // which the index is used on.
  const std::optional<std::uint64_t> index =
      param_index_by_name(ctx, *callee, guard.param, call.call.kind() == SyntaxKind::MethodCall);
  if (!index) return std::nullopt;
  std::optional<std::string> param = wrapper_param_for_argument(call, *index, guard.param == "...");
  if (!param) return std::nullopt;
  core::SecretGuardKind kind = guard.kind;
  // An odd number of `not` swaps what a true result means. If `check(v)` guards `v` as Accessible,
  // a wrapper returning `not check(v)` guards it as AnySecret.
  if (call.negations % 2 == 1)
    kind = kind == core::SecretGuardKind::Accessible ? core::SecretGuardKind::AnySecret
                                                     : core::SecretGuardKind::Accessible;
  return core::SecretGuard{std::move(*param), kind};
}

// Names the wrapper parameter that reaches the callee's argument at index, or "..." for forwarded
// varargs.
std::optional<std::string> wrapper_param_for_argument(const ForwardingCall& call, std::uint64_t index,
                                                      bool guards_varargs) {
  if (guards_varargs) {
    // The `...` must sit exactly at the guarded position. With index 1, `check(a, ...)` has two
    // arguments and matches, while `check(...)` has one and does not.
    if (call.arguments.size() == index + 1 && call.arguments.back().kind() == AstExpr::Kind::VarArgs &&
        call.is_vararg)
      return std::string("...");
    return std::nullopt;
  }
  if (index >= call.arguments.size()) return std::nullopt;
  const AstExpr& arg = call.arguments[index];
  // `check(v.x)` or `check(v + 1)` passes a value other than the parameter, so the guard would not
  // describe `v`.
  if (arg.kind() != AstExpr::Kind::Var || arg.node().kind() != SyntaxKind::NameRef) return std::nullopt;
  const std::vector<std::string> path = arg.node().static_path();
  if (path.empty()) return std::nullopt;
  // A count of zero means the name is not a parameter. Two or more, as in `function(a, a)` or a
  // method that also lists `self`, leaves it unclear which one is meant.
  if (std::count(call.params.begin(), call.params.end(), path.front()) != 1) return std::nullopt;
  return path.front();
}

// Peels `not` and parentheses down to the call and carries the polarity along. `not (not f(x))`
// starting from false goes true, true, false at the call. Callers that want the plain parity pass
// false.
std::optional<std::pair<SyntaxNode, bool>> strip_to_call(const AstExpr& expr, bool negated) {
  return platform::grow_stack([&]() -> std::optional<std::pair<SyntaxNode, bool>> {
    switch (expr.kind()) {
      case AstExpr::Kind::Unary: {
        // Other unary operators, such as `-` or `#`, make a new value, so the call's result is no
        // longer what is returned.
        if (expr.node().unary_operator() != Operator::Not) return std::nullopt;
        const std::optional<AstExpr> inner = expr.node().first_child_expression();
        if (!inner) return std::nullopt;
        return strip_to_call(*inner, !negated);
      }
      case AstExpr::Kind::Grouped: {
        const std::optional<AstExpr> inner = expr.node().first_child_expression();
        if (!inner) return std::nullopt;
        return strip_to_call(*inner, negated);
      }
      case AstExpr::Kind::Call:
        return std::make_pair(expr.node(), negated);
      default:
        return std::nullopt;
    }
  });
}

namespace {

// The start of the block's first statement that makes `name` local; the scan stops at a
// statement without a range.
std::optional<TextSize> first_shadowing_start(const SyntaxNode& block, std::string_view name) {
  for (const syntax::Statement& statement : block.statements()) {
    const std::optional<TextSize> start = start_of(statement.node());
    if (!start) return std::nullopt;
    // The first match suffices: if it does not start before the definition, no later statement
    // does either.
    if (statement_shadows(statement, name)) return start;
  }
  return std::nullopt;
}

}  // namespace

// Walks from the definition up to the root and fails on a parameter or an earlier local with this
// name. The walk includes the definition itself, so its own parameters count. The comparison with
// the definition's start is strict, so a statement starting at that same offset does not shadow
// it. Passing a null state gives the same answer without the memo.
bool callee_root_unshadowed(const SyntaxNode& definition, std::string_view name, NarrowingState* state) {
  // Without a start, no statement can be ordered against the definition, so blocks are skipped and
  // just parameters are checked.
  const std::optional<TextSize> definition_start = start_of(definition);
  for (std::optional<SyntaxNode> node = definition; node; node = node->parent()) {
    if (node->kind() == SyntaxKind::FunctionDefinition) {
      if (const std::optional<SyntaxNode> params = node->parameter_list()) {
        const std::vector<std::string> names = params->parameter_names();
        if (std::find(names.begin(), names.end(), name) != names.end()) return false;
      }
    } else if (node->kind() == SyntaxKind::Block && definition_start) {
      std::optional<TextSize> shadow;
      if (state) {
        // The key leaves out the definition, so definitions in one block share a scan: block 12
        // and the name `foo` give "12:foo".
        std::string key = std::to_string(node->index());
        key += ':';
        key += name;
        auto [at, fresh] = state->first_shadowing_statement.try_emplace(std::move(key));
        // A stored empty value is a hit as well, so a block that does not shadow the name is not
        // scanned again.
        if (fresh) at->second = first_shadowing_start(*node, name);
        shadow = at->second;
      } else {
        shadow = first_shadowing_start(*node, name);
      }
      // Statements run in order, so one before the definition shadows it.
      if (shadow && *shadow < *definition_start) return false;
    }
  }
  return true;
}

// The NameRef check rules out `name.x`, whose path also begins with name.
bool is_name_ref_to(std::string_view name, const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Var || expr.node().kind() != SyntaxKind::NameRef) return false;
  const std::vector<std::string> path = expr.node().static_path();
  return !path.empty() && path.front() == name;
}

// Builds the list and its last-segment index together in one tree walk, then returns the stored
// list on later calls. The reference points into the narrowing state and lasts as long as the
// state keeps that list.
const std::vector<DottedDefinition>& dotted_function_definitions(AnalysisContext& ctx) {
  NarrowingState& state = ctx.narrowing_state;
  if (state.dotted_function_definitions) return *state.dotted_function_definitions;
  // A nested call during the build would find no list and start over on the same index, so it
  // stops instead.
  if (state.dotted_definitions_computing) platform::invariant_stop("reentrant init");
  state.dotted_definitions_computing = true;
  auto definitions = std::make_shared<std::vector<DottedDefinition>>();
  state.dotted_definitions_by_last_segment.clear();
  // Without a tree the result is an empty list, which is stored too and ends later calls early.
  if (ctx.tree) {
    for (SyntaxNode node : ctx.tree->root().descendant_nodes()) {
      std::optional<DottedDefinition> entry = annotations::dotted_definition_entry(node);
      if (!entry) continue;
      // This must come before the push_back: size() is then the position the entry is about to
      // get, and its segments have not been moved out yet. If `a.b.c` is the third entry, "c"
      // receives position 2.
      state.dotted_definitions_by_last_segment[entry->segments.back()].push_back(
          static_cast<std::uint32_t>(definitions->size()));
      definitions->push_back(std::move(*entry));
    }
  }
  state.dotted_function_definitions = std::move(definitions);
  state.dotted_definitions_computing = false;
  return *state.dotted_function_definitions;
}

}  // namespace orvane::engine::analysis::narrowing

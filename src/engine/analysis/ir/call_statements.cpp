// Call statements: the call, `assert(...)` facts for the rest of the scope, and the
// argument a narrowing function (`---@narrows-arg`) changes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/method_narrowing.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/scope_ranges.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "engine/analysis/ir/syntax_queries.hpp"
#include "engine/analysis/candidate_tables.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/ir/walk_operations.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// A call without an argument list gives an empty vector, so callers need only check the size.
std::vector<AstExpr> arguments_of(const SyntaxNode& call) {
  const std::optional<SyntaxNode> list = call.call_arguments();
  return list ? list->child_expressions() : std::vector<AstExpr>{};
}

// Views into the text: only the first and last names are read.
std::vector<std::string_view> callee_path(const SyntaxNode& call) {
  std::vector<std::string_view> path;
  // Room for a short path first: one allocation, not one per name.
  path.reserve(4);
  // Without a call target the path stays empty, and `handle_call_statement` then stops once the
  // call is lowered.
  if (const std::optional<SyntaxNode> callee = call.call_target()) callee->static_path_views(path);
  return path;
}

// Passes the condition to two hooks: one records the asserted facts while the assertion window is
// open, the other covers the text from the end of the call to the end of the enclosing range.
void apply_assert(StatementSite& site, const SyntaxNode& call, const AstExpr& condition) {
  AnalysisContext& ctx = site.ctx;
  const TextRange range = node_range(call);
  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  AssertionWindow& window = ctx.ir_state.assertion_window;
  window.active = true;
  window.end_offset = range.end;
  hooks.record_assert_facts(ctx, condition, site.scope);
  // The window is active only during the hook call above; `end_offset` keeps its value, so readers
  // must check `active` first.
  ctx.ir_state.assertion_window.active = false;
  if (std::optional<ScopeRange> enclosing = narrowest_range_of_scope(ctx, site.scope, range.start, RangeTie::Later))
    hooks.record_secret_context_for_block(ctx, condition, site.scope, site.scope, true, range.end, enclosing->end);
}

// The narrowing position of the function the called name denotes, if it has one.
std::optional<std::uint64_t> declared_position(const AnalysisContext& ctx, std::string_view name, ScopeIndex scope,
                                               bool& found_function) {
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name), scope);
  if (!symbol) return std::nullopt;
  std::optional<FunctionIndex> function;
  // A local counts only if the version visible from this scope has a function literal as its
  // source; any other source gives no function. A global is judged by its last version and that
  // version's resolved type instead.
  if (!symbol->is_global()) {
    const SymbolVersion& v = ctx.version(*symbol, visible_version(ctx, *symbol, scope));
    if (v.source)
      if (const auto* literal = ctx.expr(*v.source).as<Expr::FunctionLiteral>()) function = literal->function;
  } else {
    const Symbol& s = ctx.symbol(*symbol);
    if (!s.versions.empty() && s.versions.back().resolved) function = s.versions.back().resolved->function_index();
  }
  if (!function) return std::nullopt;
  const std::optional<std::uint64_t> position = ctx.function(*function).narrows_arg;
  // True only when the function declares a narrowing position. A function that was found but
  // declares none leaves the flag false, so the caller still tries the lookup by method name.
  found_function = position.has_value();
  return position;
}

// Links call and offset in both directions; a later call noted at the same offset replaces the
// earlier one.
void note_narrowed_call(AnalysisContext& ctx, TextSize offset, ExprId call) {
  ctx.ir_state.narrowed_call_results.insert_or_assign(offset, call);
  ctx.call_start_overrides.insert_or_assign(call, offset);
}

// Narrows a local by appending a version whose source is the call itself, with the definition of
// the version visible before. Globals and unknown names are left alone.
void narrow_name_argument(AnalysisContext& ctx, std::string_view name, ScopeIndex scope, ExprId call,
                          std::uint64_t position) {
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name), scope);
  if (!symbol || symbol->is_global()) return;
  const std::uint64_t visible = visible_version(ctx, *symbol, scope);
  const SymbolVersion& v = ctx.version(*symbol, visible);
  // Read before the append, because the step after it needs the source the argument had before
  // this call.
  const std::optional<ExprId> before = v.source;
  append_version(ctx, *symbol, v.def, scope, call);
  if (before)
    if (std::optional<std::uint32_t> offset = first_return_call_start(ctx, *before)) note_narrowed_call(ctx, *offset, call);
  // Positions count from 1 and the stored index from 0: position 2 is stored as 1. The caller has
  // already turned away 0, which would wrap around here.
  ctx.call_returns_argument.insert_or_assign(call, position - 1);
}

// For a two-name argument such as `t.x` no version is appended here: the narrowing is queued with
// both names, the scope and the call's lowered arguments.
void narrow_field_argument(AnalysisContext& ctx, const SyntaxNode& statement, const std::vector<std::string>& path,
                           ScopeIndex scope, ExprId call, std::uint64_t position) {
  if (std::optional<TextSize> start = assigned_call_start(statement, path)) note_narrowed_call(ctx, *start, call);
  const auto* lowered = ctx.expr(call).as<Expr::Call>();
  if (!lowered) return;
  std::vector<ExprId> arguments(lowered->args.begin(), lowered->args.end());
  ctx.call_returns_argument.insert_or_assign(call, position - 1);
  ctx.ir_state.pending_field_narrowings.push_back(
      PendingFieldNarrowing{path[0], path[1], std::move(arguments), scope, call});
}

}  // namespace

// The call is lowered first, whatever its callee, and the resulting id is what the narrowing steps
// below attach to. An `assert` call goes on to those steps as well.
void handle_call_statement(StatementSite& site) {
  AnalysisContext& ctx = site.ctx;
  const SyntaxNode call = site.statement.node();
  const ExprId lowered = lower_call_expression(ctx, call, site.scope, 0, true);
  const std::vector<std::string_view> path = callee_path(call);
  if (path.empty()) return;
  // The argument list is read only for a call that may need it.
  std::optional<std::vector<AstExpr>> arguments;
  if (path.size() == 1 && path[0] == "assert") {
    arguments = arguments_of(call);
    if (!arguments->empty()) apply_assert(site, call, arguments->front());
  }

  bool found_function = false;
  // Only the last name is looked up: for `a.b.check(x)` that is `check`, as seen from this scope.
  std::optional<std::uint64_t> position = declared_position(ctx, path.back(), site.scope, found_function);
  if (!found_function) {
    position = method_narrowing_position(ctx, path.back());
    if (!position) return;
    // Marks a call whose position came from the method name alone, not from a declaration found
    // through the scope.
    ctx.ir_state.guessed_narrowing_calls.insert(lowered);
  }
  if (!arguments) arguments = arguments_of(call);
  // With two arguments, position 3 ends here, while position 2 reads index 1 below.
  if (*position == 0 || *position > arguments->size()) return;
  const AstExpr& argument = (*arguments)[*position - 1];
  if (argument.kind() != AstExpr::Kind::Var) return;
  const std::vector<std::string> argument_path = argument.node().static_path();
  // `x` takes the first path and `t.x` the second; a longer or empty path changes nothing.
  if (argument_path.size() == 1) narrow_name_argument(ctx, argument_path[0], site.scope, lowered, *position);
  else if (argument_path.size() == 2) narrow_field_argument(ctx, call, argument_path, site.scope, lowered, *position);
}

}  // namespace orvane::engine::analysis::ir

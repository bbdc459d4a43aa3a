// Return statements: inside a function each returned position is a return-slot
// symbol of the statement's scope; at file level an annotated first value is the
// module's declared return.
#include <vector>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "engine/analysis/ir/target_expressions.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/node_reads.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

// Keeps `rets` free of duplicates and in order of first appearance: a slot already listed stays
// where it is, so several return statements that yield the same slot leave one entry.
void add_ret(AnalysisContext& ctx, FunctionIndex function, SymbolIndex slot) {
  std::vector<SymbolIndex>& rets = ctx.function_mut(function).rets;
  for (SymbolIndex r : rets)
    if (r == slot) return;
  rets.push_back(slot);
}

SymbolIndex declare_slot(AnalysisContext& ctx, FunctionIndex function, std::uint64_t position, ScopeIndex scope,
                         DefNode def) {
  // The slot's name is made from the function and the zero-based position, so the second value of
  // a `return` is position 1.
  return declare_symbol(ctx, SymbolName::function_ret(function, position), scope, def).first;
}

// Works in two phases. The written values are lowered first, each into the slot of its position;
// then positions that the return annotations declare beyond them are filled from the last value,
// if it is a call or `...`. With three declared returns and `return a, f()`, slots 0 and 1 come
// from the first phase and slot 2 takes result index 1 of `f()`.
void return_in_function(StatementSite& site, FunctionIndex function) {
  AnalysisContext& ctx = site.ctx;
  const SyntaxNode node = site.statement.node();
  // Recorded before the test for an empty list, so that a bare `return` counts as well.
  ctx.ir_state.functions_with_return.insert(function);
  const std::optional<SyntaxNode> list = node.call_arguments();
  // A bare `return` only marks the implicit nil and declares no slot. Leaving here also means that
  // at least one value has been visited when `last_value` is dereferenced below.
  if (!list || !list->first_child_expression()) {
    ctx.function_mut(function).implicit_nil_return = true;
    return;
  }
  const std::size_t declared = ctx.function(function).return_annotations.size();
  const DefNode def = def_node_of(node);
  ExprId base;
  std::optional<AstExpr> last_value;
  // Lowered off the list in place: a list of the values made per statement was an allocation
  // per function.
  std::size_t n = 0;
  annotations::for_each_child_expression(*list, [&](const AstExpr& value) {
    const std::size_t j = n++;
    const NarrowedExpr lowered = narrow_with_stack_growth(ctx, value, site.scope);
    const SymbolIndex slot = declare_slot(ctx, function, j, site.scope, def);
    // The call is set before the narrowed value, so the narrowed value is the later of the two
    // definitions the slot receives.
    if (lowered.call) set_last_version_def(ctx.symbols, slot, *lowered.call);
    set_last_version_def(ctx.symbols, slot, lowered.value);
    add_ret(ctx, function, slot);
    // Overwritten on each round, so after the loop it belongs to the last value. The call itself
    // is preferred to its narrowed value because further results are taken from the call.
    base = lowered.call.value_or(lowered.value);
    last_value = value;
    return true;
  });
  // A function without return annotations has a count of 0 and stops here, so `return f()` gives
  // it slot 0 alone. Written values beyond the declared count keep the slots they got above.
  if (n >= declared) return;
  const AstExpr& last = *last_value;
  for (std::size_t p = n; p < declared; ++p) {
    // Slot n - 1 already holds the last value's first result, so the extra ones count from 1. With
    // one written value and three declared returns, p = 1 gives k = 1 and p = 2 gives k = 2.
    const std::uint64_t k = p - n + 1;
    ExprId value;
    if (last.kind() == AstExpr::Kind::Call) {
      // The call that is already lowered is reused with another result index; its node is lowered
      // again only when that yields nothing.
      const std::optional<ExprId> copy = call_with_result_index(ctx, base, k);
      value = copy ? *copy : lower_call_expression(ctx, last.node(), site.scope, k, false);
    } else if (last.kind() == AstExpr::Kind::VarArgs) {
      value = ctx.push_expr(Expr::VarargValue{k, false});
      // Each position of `...` is an expression of its own, and its scope is kept beside it in
      // this map.
      ctx.vararg_scopes.insert_or_assign(value, site.scope);
    } else {
      // An expression of another kind yields one value and cannot fill further positions, so this
      // leaves in the first round and the remaining declared positions get no slot from this
      // statement.
      return;
    }
    const SymbolIndex slot = declare_slot(ctx, function, p, site.scope, def);
    set_last_version_def(ctx.symbols, slot, value);
    add_ret(ctx, function, slot);
  }
}

// The declared type of a module's returned value: the block's `---@type`, the
// value's own type comment, or an annotation inside a returned constructor.
std::optional<annotations::AnnotationType> declared_module_type(const annotations::AnnotationBlock& block,
                                                                const AstExpr& value) {
  // The order sets the precedence: the block's type wins over the value's own comment, and the
  // search inside the value is the last resort, tried for a table constructor only.
  if (block.declared_type) return block.declared_type;
  if (auto inline_type = annotations::annotation_type_of_comment(value.node())) return inline_type;
  if (value.kind() == AstExpr::Kind::TableConstructor) return find_child_annotation_nodes(value.node());
  return std::nullopt;
}

void return_at_file_level(StatementSite& site) {
  AnalysisContext& ctx = site.ctx;
  const SyntaxNode node = site.statement.node();
  const std::optional<SyntaxNode> list = node.call_arguments();
  if (!list) return;
  const DefNode def = def_node_of(node);
  const annotations::AnnotationBlock block = annotations::collect_annotation_block(node);
  const std::vector<AstExpr> values = list->child_expressions();
  std::optional<ExprId> first;
  // The later values are lowered too, although only the first can become the module's return, so
  // that their expressions also enter the context.
  for (const AstExpr& value : values) {
    const ExprId lowered = narrow_with_stack_growth(ctx, value, site.scope).value;
    if (!first) first = lowered;
  }
  // Guards `values.front()` below: an empty list leaves `first` unset.
  if (!first) return;
  const std::optional<annotations::AnnotationType> annotation = declared_module_type(block, values.front());
  if (!annotation) return;
  std::optional<core::ValueType> type = lower_declared_annotation(ctx, *annotation);
  // The module symbol is declared only once the annotation has produced a type, so an absent
  // annotation or one that does not lower leaves no symbol behind.
  if (!type) return;
  const SymbolIndex module = declare_symbol(ctx, SymbolName::file_return(), site.scope, def).first;
  // The returned expression is set first and a constant of the declared type second, so the
  // declared type is the later definition. The constant takes a copy of the type, which must
  // happen before the type is moved into `declared_local_types`.
  set_last_version_def(ctx.symbols, module, *first);
  set_last_version_def(ctx.symbols, module, ctx.push_expr(Expr::Constant{*type}));
  ctx.ir.declared_local_types.insert_or_assign(module, std::move(*type));
}

}  // namespace

void handle_return(StatementSite& site) {
  if (site.function) return_in_function(site, *site.function);
  else return_at_file_level(site);
}

}  // namespace orvane::engine::analysis::ir

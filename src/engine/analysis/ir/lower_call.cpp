// Lowering of calls into Expr::Call entries. Chains below 50 calls recurse (each
// step under the stack check); from 50 on the chain is unrolled over an explicit
// stack, so builder chains of any length lower without deep recursion.
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/call_arguments.hpp"
#include "engine/analysis/ir/class_name_positions.hpp"
#include "engine/analysis/ir/lower_access.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/name_paths.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;

namespace {

// From this many chained calls on, a chain is lowered iteratively.
constexpr std::size_t ITERATIVE_CHAIN_DEPTH = 50;

bool is_call_kind(SyntaxKind k) { return k == SyntaxKind::FunctionCall || k == SyntaxKind::MethodCall; }

// In line: each step of a chain's count asks it.
[[gnu::always_inline]] inline std::optional<SyntaxNode> first_call_child(const SyntaxNode& node) {
  for (SyntaxElement e : node.children())
    if (e.is_node() && is_call_kind(e.kind())) return e.as_node();
  return std::nullopt;
}

struct ChainLink {
  SyntaxNode call;
  SyntaxNode target;
  // `o:m(a)(b)`: the target is the inner call itself, whose result is called.
  bool calls_result = false;
};

using LoweredArgs = model::ArgumentBlock;

// Room for the first arguments, left unset until each is written: both lists zeroed
// cost as much as a call's arguments.
template <class T, std::size_t N>
struct UnsetArgSlots {
  union {
    T items[N];
  };
  UnsetArgSlots() {}
  T* data() { return items; }
  void set(std::size_t i, const T& value) { std::construct_at(items + i, value); }
};

// The arguments in order, each one done before the next starts, with the ranges
// argument_range gives; no list of argument nodes, no callback object.
LoweredArgs lower_arguments(AnalysisContext& ctx, const std::optional<SyntaxNode>& list, ScopeIndex scope) {
  if (!list) return {};
  constexpr std::size_t INLINE_ARGS = 8;
  UnsetArgSlots<ExprId, INLINE_ARGS> inline_ids;
  UnsetArgSlots<TextRange, INLINE_ARGS> inline_ranges;
  std::vector<ExprId> more_ids;
  std::vector<TextRange> more_ranges;
  std::size_t count = 0;
  for (SyntaxElement e : list->children()) {
    if (!e.is_node()) continue;
    const std::optional<AstExpr> arg = AstExpr::cast(e.as_node());
    if (!arg) continue;
    const ExprId id = lower_value(ctx, *arg, scope);
    const TextRange range = core::argument_range(arg->node());
    if (count == INLINE_ARGS) {
      more_ids.assign(inline_ids.data(), inline_ids.data() + INLINE_ARGS);
      more_ranges.assign(inline_ranges.data(), inline_ranges.data() + INLINE_ARGS);
    }
    if (count < INLINE_ARGS) {
      inline_ids.set(count, id);
      inline_ranges.set(count, range);
    } else {
      more_ids.push_back(id);
      more_ranges.push_back(range);
    }
    ++count;
  }
  if (count == 0) return {};
  const bool inline_only = count <= INLINE_ARGS;
  // Ids and ranges share one allocation with no spare room.
  return LoweredArgs(std::span<const ExprId>(inline_only ? inline_ids.data() : more_ids.data(), count),
                     std::span<const TextRange>(inline_only ? inline_ranges.data() : more_ranges.data(), count));
}

// The record is filled where it stays: a call entry is the largest the lowering makes.
// In line, with the node range read in line (node_range's answer): as a call, its
// argument lists went through memory.
[[gnu::always_inline]] inline ExprId push_call(AnalysisContext& ctx, ExprId callee, LoweredArgs args,
                                               const SyntaxNode& call, std::uint64_t return_index, bool is_statement,
                                               bool is_method) {
  auto [id, record] = ctx.push_expr_in_place<Expr::Call>();
  record.callee = callee;
  record.args = std::move(args);
  record.result_index = static_cast<std::uint32_t>(return_index);
  record.range = node_range_in_line(call);
  record.as_statement = is_statement;
  record.method_call = is_method;
  return id;
}

// A call node's children read in one pass: its first node child, its first variable
// and call children, and its argument list.
struct CallParts {
  std::optional<SyntaxNode> first_node;
  std::optional<SyntaxNode> first_var;
  std::optional<SyntaxNode> first_call;
  std::optional<SyntaxNode> args;
};
CallParts call_parts(const SyntaxNode& call) {
  CallParts out;
  for (SyntaxElement e : call.children()) {
    if (e.is_token()) continue;
    const SyntaxNode node = e.as_node();
    const SyntaxKind k = node.kind();
    if (!out.first_node) out.first_node = node;
    if (!out.first_var &&
        (k == SyntaxKind::NameRef || k == SyntaxKind::DotAccess || k == SyntaxKind::MethodCall || k == SyntaxKind::BracketAccess))
      out.first_var = node;
    if (!out.first_call && is_call_kind(k)) out.first_call = node;
    if (!out.args && (k == SyntaxKind::ArgumentList || k == SyntaxKind::ExpressionList)) out.args = node;
  }
  return out;
}

// As SyntaxNode::call_target, from the parts read already.
std::optional<SyntaxNode> call_target_of(const SyntaxNode& call, const CallParts& parts) {
  if (call.kind() == SyntaxKind::MethodCall) return call;
  return parts.first_var;
}

void record_keyed_target(AnalysisContext& ctx, const SyntaxNode& call, ExprId id) {
  const PreResolvedGlobals& store = ctx.store();
  if (store.keyed_entry_ids.empty()) return;
  const std::optional<std::string> text = lower_scanned_function_global(call, store.keyed_argument_positions);
  if (!text) return;
  auto entry = store.keyed_entry_ids.find(*text);
  if (entry == store.keyed_entry_ids.end()) return;
  auto value = store.keyed_entry_values.find(entry->second);
  if (value == store.keyed_entry_values.end()) return;
  ctx.keyed_call_targets.insert_or_assign(id, value->second);
}

// `target` is call.call_target(), which the caller has looked up already from `parts`.
ExprId lower_call_recursive(AnalysisContext& ctx, const SyntaxNode& call, const CallParts& parts,
                            const std::optional<SyntaxNode>& target, ScopeIndex scope, std::uint64_t return_index,
                            bool is_statement) {
  ExprId callee;
  bool is_method = false;
  if (call.kind() == SyntaxKind::FunctionCall && target && target->kind() == SyntaxKind::MethodCall) {
    const SyntaxNode inner = *parts.first_call;
    callee = platform::grow_stack([&] { return lower_call_expression(ctx, inner, scope, 0, false); });
  } else if (target) {
    is_method = target->is_method_syntax();
    callee = lower_var(ctx, *target, scope);
  } else if (parts.first_call) {
    const SyntaxNode inner = *parts.first_call;
    callee = platform::grow_stack([&] { return lower_call_expression(ctx, inner, scope, 0, false); });
  } else if (const std::optional<AstExpr> expr = call.first_child_expression()) {
    callee = lower_value(ctx, *expr, scope);
  } else {
    callee = ctx.push_expr(Expr::Unknown{});
  }

  LoweredArgs args = lower_arguments(ctx, parts.args, scope);
  if (!is_method && parts.first_node && parts.first_node->kind() != SyntaxKind::ArgumentList)
    record_receiver_span(ctx, callee, *parts.first_node, 2);
  const ExprId id = push_call(ctx, callee, std::move(args), call, return_index, is_statement, is_method);
  record_keyed_target(ctx, call, id);
  return id;
}

// An inner call of an unrolled chain stands for its value as a receiver does: an
// `@as` cast written after it applies to its result.
ExprId cast_inner_result(AnalysisContext& ctx, const SyntaxNode& call, ExprId value) {
  if (std::optional<annotations::AnnotationType> cast = inline_cast_of(ctx, call)) {
    if (std::optional<core::ValueType> type = lower_declared_annotation(ctx, *cast))
      return ctx.push_expr(Expr::Constant{std::move(*type)});
  }
  return value;
}

ExprId lower_call_iterative(AnalysisContext& ctx, const SyntaxNode& innermost, const std::vector<ChainLink>& chain,
                            ScopeIndex scope, std::uint64_t return_index, bool is_statement) {
  // As in the recursive form, a call whose result is called directly keeps no cast.
  auto casts_apply = [&](std::size_t outer_link) { return !chain[outer_link].calls_result; };
  ExprId prev;
  const std::optional<AstExpr> inner_expr = AstExpr::cast(innermost);
  if (!ctx.current_function && inner_expr && annotations::select_vararg_index(*inner_expr) == 2u) {
    prev = ctx.push_expr(Expr::TableConstructor{new_addon_namespace_table(ctx)});
  } else {
    prev = lower_call_expression(ctx, innermost, scope, 0, false);
    if (casts_apply(chain.size() - 1)) prev = cast_inner_result(ctx, innermost, prev);
  }

  for (std::size_t i = chain.size(); i-- > 0;) {
    const ChainLink& link = chain[i];
    const bool outermost = i == 0;
    if (link.calls_result) {
      LoweredArgs args = lower_arguments(ctx, link.call.call_arguments(), scope);
      record_receiver_span(ctx, prev, link.target, 2);
      prev = push_call(ctx, prev, std::move(args), link.call, outermost ? return_index : 0, outermost && is_statement,
                       false);
      if (!outermost && casts_apply(i - 1)) prev = cast_inner_result(ctx, link.call, prev);
      continue;
    }
    const bool is_method = link.target.is_method_syntax();
    const bool method_target = link.target.kind() == SyntaxKind::MethodCall;
    std::vector<SyntaxToken> names;
    bool after = false;
    for (SyntaxElement e : link.target.children()) {
      if (!e.is_token()) continue;
      if (e.kind() == (method_target ? SyntaxKind::Colon : SyntaxKind::Dot)) after = true;
      else if (after && e.kind() == SyntaxKind::Name) names.push_back(e.as_token());
    }
    if (!names.empty()) {
      if (const std::optional<SyntaxNode> receiver = first_call_child(link.target))
        record_receiver_span(ctx, prev, *receiver, method_target ? 1 : 0);
      for (const SyntaxToken& name : names)
        prev = ctx.push_expr(Expr::FieldAccess{prev, std::string(name.text()), name.text_range()});
    }
    LoweredArgs args = lower_arguments(ctx, link.call.call_arguments(), scope);
    if (!is_method) record_receiver_span(ctx, prev, link.target, 2);
    prev = push_call(ctx, prev, std::move(args), link.call, outermost ? return_index : 0, outermost && is_statement,
                     is_method);
    if (!outermost && casts_apply(i - 1)) prev = cast_inner_result(ctx, link.call, prev);
  }
  return prev;
}

}  // namespace

namespace {

// The link from `call` (whose call_target() is `target`) to the next call inward of its
// chain, or none at the chain's end.
std::optional<std::pair<ChainLink, SyntaxNode>> next_link(const SyntaxNode& call,
                                                          const std::optional<SyntaxNode>& target) {
  if (!target) return std::nullopt;
  if (call.kind() == SyntaxKind::FunctionCall && target->kind() == SyntaxKind::MethodCall)
    return std::pair{ChainLink{call, *target, true}, *target};
  const std::optional<SyntaxNode> inner = first_call_child(*target);
  if (!inner) return std::nullopt;
  return std::pair{ChainLink{call, *target, false}, *inner};
}

std::optional<std::pair<ChainLink, SyntaxNode>> next_link(const SyntaxNode& call) {
  return next_link(call, call.call_target());
}

// The first link, from parts read already: a method call is its own target, so the call
// child its parts found is the next call inward, and its children need no second pass.
std::optional<std::pair<ChainLink, SyntaxNode>> first_link(const SyntaxNode& call, const CallParts& parts,
                                                           const std::optional<SyntaxNode>& target) {
  if (!target || call.kind() != SyntaxKind::MethodCall) return next_link(call, target);
  if (!parts.first_call) return std::nullopt;
  return std::pair{ChainLink{call, *target, false}, *parts.first_call};
}

}  // namespace

ExprId lower_call_expression(AnalysisContext& ctx, SyntaxNode call, ScopeIndex scope, std::uint64_t return_index,
                             bool is_statement) {
  // Counted first: most calls are short chains, which need no list of links. The
  // outer call's parts and target serve the recursive form too.
  const CallParts parts = call_parts(call);
  const std::optional<SyntaxNode> target = call_target_of(call, parts);
  std::size_t depth = 0;
  std::optional<std::pair<ChainLink, SyntaxNode>> next = first_link(call, parts, target);
  while (next && ++depth < ITERATIVE_CHAIN_DEPTH) next = next_link(next->second);
  if (depth < ITERATIVE_CHAIN_DEPTH)
    return lower_call_recursive(ctx, call, parts, target, scope, return_index, is_statement);

  std::vector<ChainLink> chain;
  SyntaxNode current = call;
  while (auto link = next_link(current)) {
    chain.push_back(link->first);
    current = link->second;
  }
  return lower_call_iterative(ctx, current, chain, scope, return_index, is_statement);
}

}  // namespace orvane::engine::analysis::ir

// Expression lowering: the entry points, the dispatch on the kind of expression,
// casts, and the literal, unary, grouped and `...` forms.
#include <string>

#include "core/call_arguments.hpp"
#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/ir/lower_access.hpp"
#include "engine/analysis/ir/lower_binary.hpp"
#include "engine/analysis/ir/lower_constructors.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The forms below stay out of line: inlined, their frames would be set up on every
// dispatch, and most expressions are names, calls and operators.

// The children are read once; a string child decides first, then the first boolean
// keyword, then a number, then nil. Flattened: the constant's append and its text's
// write are most of the work, and each left as a call costs a temporary type's release.
[[gnu::noinline, gnu::flatten]] ExprId lower_literal(AnalysisContext& ctx, SyntaxNode node) {
  bool string = false;
  bool number = false;
  bool nil = false;
  std::optional<bool> boolean;
  for (syntax::SyntaxElement e : node.children()) {
    switch (e.kind()) {
      case SyntaxKind::String: string = true; break;
      case SyntaxKind::Number: number = true; break;
      case SyntaxKind::NilKeyword: nil = true; break;
      case SyntaxKind::TrueKeyword:
        if (!boolean) boolean = true;
        break;
      case SyntaxKind::FalseKeyword:
        if (!boolean) boolean = false;
        break;
      default: break;
    }
  }
  ExprId id;
  if (string) {
    id = ctx.push_expr(Expr::Constant{core::ValueType::string()});
    const std::string_view text = node.text();
    const auto [start, end] = string_literal_content_range(text);
    ctx.string_values.insert_or_assign(id, text.substr(start, end - start));
    return id;
  }
  if (boolean) return ctx.push_expr(Expr::Constant{core::ValueType::boolean_literal(*boolean)});
  if (number) {
    id = ctx.push_expr(Expr::Constant{core::ValueType::number()});
    ctx.number_values.insert_or_assign(id, node.text());
    return id;
  }
  if (nil) return ctx.push_expr(Expr::Constant{core::ValueType::nil()});
  return push_unknown_expr(ctx);
}

// The operand and the operator in one pass over the children.
[[gnu::noinline]] ExprId lower_unary(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  std::optional<AstExpr> operand_node;
  OperatorCode op = OperatorCode::None;
  for (syntax::SyntaxElement e : node.children()) {
    if (e.is_token()) {
      if (op != OperatorCode::None) continue;
      switch (e.as_token().kind()) {
        case SyntaxKind::Minus: op = OperatorCode::Sub; break;
        case SyntaxKind::Hash: op = OperatorCode::Len; break;
        case SyntaxKind::NotKeyword: op = OperatorCode::Not; break;
        default: break;
      }
      continue;
    }
    if (!operand_node) operand_node = AstExpr::cast(e.as_node());
  }
  if (!operand_node) return push_unknown_expr(ctx);
  const ExprId operand = lower_value(ctx, *operand_node, scope);
  const ExprId id = ctx.push_expr(Expr::Unary{op, operand});
  if (op == OperatorCode::Not || op == OperatorCode::Sub || op == OperatorCode::Len) {
    const TextRange range = node_range_in_line(node);
    ctx.unary_op_sites.push_back(ExprSite{id, range.start, range.end});
  }
  if (op == OperatorCode::Sub && !ctx.number_values.empty()) {
    if (auto it = ctx.number_values.find(operand); it != ctx.number_values.end()) {
      std::string negated = "-" + it->second;
      ctx.number_values.insert_or_assign(id, std::move(negated));
    }
  }
  return id;
}

[[gnu::noinline]] ExprId lower_grouped(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  const std::optional<AstExpr> inner = node.first_child_expression();
  if (!inner) return push_unknown_expr(ctx);
  const ExprId value = lower_value(ctx, *inner, scope);
  return ctx.push_expr(Expr::SameAs{value});
}

[[gnu::noinline]] ExprId lower_varargs(AnalysisContext& ctx, ScopeIndex scope) {
  const ExprId id = ctx.push_expr(Expr::VarargValue{0, !ctx.current_function.has_value()});
  ctx.vararg_scopes.insert_or_assign(id, scope);
  return id;
}

// The dispatch on the kind, inline in the entry points: the step every recursion
// takes then costs no call of its own. Each form takes the node by value, so in
// lower_value the dispatch is a jump.
[[gnu::always_inline]] inline ExprId dispatch(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  const SyntaxNode node = expr.node();
  switch (expr.kind()) {
    case AstExpr::Kind::Unary: return lower_unary(ctx, node, scope);
    case AstExpr::Kind::Binary: return lower_binary(ctx, node, scope);
    case AstExpr::Kind::Grouped: return lower_grouped(ctx, node, scope);
    case AstExpr::Kind::Var: return lower_var(ctx, node, scope);
    case AstExpr::Kind::Literal: return lower_literal(ctx, node);
    case AstExpr::Kind::FunctionDefinition: return lower_function_literal(ctx, node, scope);
    case AstExpr::Kind::Call: return lower_call_expression(ctx, node, scope, 0, false);
    case AstExpr::Kind::TableConstructor: return lower_table_constructor(ctx, node, scope);
    case AstExpr::Kind::VarArgs: return lower_varargs(ctx, scope);
  }
  return push_unknown_expr(ctx);
}

}  // namespace

ExprId lower_expression(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) { return dispatch(ctx, expr, scope); }

std::optional<core::ValueType> lower_declared_annotation(AnalysisContext& ctx, const annotations::AnnotationType& annotation) {
  const bool saved = ctx.lowering_declared_shape;
  ctx.lowering_declared_shape = true;
  std::optional<core::ValueType> type = annotation_to_value_type(ctx, annotation, GenericScope{});
  ctx.lowering_declared_shape = saved;
  return type;
}

namespace {

// The first ask about a tree: a node of the context's tree is answered from one
// search of its text from then on.
[[gnu::noinline]] bool scan_for_casts(AnalysisContext& ctx, const syntax::SyntaxTree* tree) {
  if (ctx.tree.get() == tree) {
    ctx.cast_scan_tree = ctx.tree;
    ctx.cast_scan_found = tree->source().find("@as") != std::string_view::npos;
  }
  return ctx.cast_scan_tree.get() != tree || ctx.cast_scan_found;
}

// Whether `node` may carry an `@as` comment: none can in a file without the text.
[[gnu::always_inline]] inline bool cast_possible(AnalysisContext& ctx, const SyntaxNode& node) {
  const syntax::SyntaxTree* tree = &node.tree();
  if (ctx.cast_scan_tree.get() == tree) [[likely]] return ctx.cast_scan_found;
  return scan_for_casts(ctx, tree);
}

}  // namespace

std::optional<annotations::AnnotationType> inline_cast_of(AnalysisContext& ctx, const SyntaxNode& node) {
  if (!cast_possible(ctx, node)) return std::nullopt;
  return annotations::as_cast_comment_type(node);
}

namespace {

// Out of line: the cast's record is large, and its frame would be paid on every step.
[[gnu::noinline]] LoweredExpr apply_cast_comment(AnalysisContext& ctx, const AstExpr& expr, ExprId lowered) {
  if (std::optional<annotations::AnnotationType> cast = annotations::as_cast_comment_type(expr.node())) {
    if (std::optional<core::ValueType> type = lower_declared_annotation(ctx, *cast)) {
      const ExprId value = ctx.push_expr(Expr::Constant{std::move(*type)});
      return LoweredExpr{value, true, lowered};
    }
  }
  return LoweredExpr{lowered, false, lowered};
}

}  // namespace

LoweredExpr lower_subexpression(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  // The check first, and the call on a fresh segment only past it: the lambda is then
  // built on the rare path, not spilled on every step.
  const ExprId lowered = platform::stack_detail::stack_is_low()
                             ? platform::grow_stack([&] { return lower_expression(ctx, expr, scope); })
                             : dispatch(ctx, expr, scope);
  // Checked here first: most files have no cast.
  if (!cast_possible(ctx, expr.node())) return LoweredExpr{lowered, false, lowered};
  return apply_cast_comment(ctx, expr, lowered);
}

namespace {

[[gnu::noinline]] ExprId lower_value_checked(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  return lower_subexpression(ctx, expr, scope).value;
}

}  // namespace

// Both tests before the work, so the common step (no cast possible, stack room left)
// jumps straight into its form. Neither test calls out: a first ask (stack bounds not
// read, a tree not searched yet) goes the checked way, which asks again, so the common
// step needs no frame.
// A leaf (a literal, `...`, a plain name) makes no step of its own, so it jumps to its
// form without the stack check: the frames between two checks stay bounded.
ExprId lower_value(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  if (cast_may_apply(ctx, expr.node().tree())) [[unlikely]] return lower_value_checked(ctx, expr, scope);
  const SyntaxNode node = expr.node();
  switch (expr.kind()) {
    case AstExpr::Kind::Literal: return lower_literal(ctx, node);
    case AstExpr::Kind::VarArgs: return lower_varargs(ctx, scope);
    case AstExpr::Kind::Var:
      if (node.kind() == SyntaxKind::NameRef) return lower_name(ctx, node, scope);
      break;
    default: break;
  }
  if (platform::stack_detail::stack_may_be_low()) [[unlikely]] return lower_value_checked(ctx, expr, scope);
  return dispatch(ctx, expr, scope);
}

NarrowedExpr narrow_with_stack_growth(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  const LoweredExpr lowered = lower_subexpression(ctx, expr, scope);
  std::optional<ExprId> call;
  if (expr.kind() == AstExpr::Kind::Call) call = lowered.before_cast;
  return NarrowedExpr{lowered.value, call};
}

std::pair<std::size_t, std::size_t> string_literal_content_range(std::string_view text) {
  const std::size_t len = text.size();
  if (len == 0) return {0, 0};
  const char first = text[0];
  if (first == '"' || first == '\'') {
    if (len == 1) return {1, 1};
    return {1, text[len - 1] == first ? len - 1 : len};
  }
  if (first == '[') {
    std::size_t k = 0;
    while (1 + k < len && text[1 + k] == '=') ++k;
    if (1 + k >= len || text[1 + k] != '[') return {0, len};
    const std::size_t opener = k + 2;
    if (len >= 2 * opener && text[len - opener] == ']' && text[len - 1] == ']') {
      bool levels_match = true;
      for (std::size_t i = 0; i < k; ++i) levels_match &= text[len - opener + 1 + i] == '=';
      if (levels_match) return {opener, len - opener};
    }
    return {opener, len};
  }
  return {0, len};
}

DefNode def_node_of(const SyntaxNode& node) {
  const TextRange range = node_range_in_line(node);
  return DefNode{range.start, range.end, core::NodeId(node.index())};
}

TextRange node_range(const SyntaxNode& node) { return node_range_in_line(node); }

TextRange trimmed_node_range(const SyntaxNode& node) { return core::argument_range(node); }

}  // namespace orvane::engine::analysis::ir

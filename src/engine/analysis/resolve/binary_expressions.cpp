// Binary expressions.
#include "engine/analysis/resolve/binary_expressions.hpp"

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/type_tests.hpp"
#include "engine/analysis/resolve/operator_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// Wrapper expressions are appended after what they wrap, so a walk through them
// is short; the bound only guards a malformed chain.
constexpr int MAX_WRAPPER_STEPS = 64;

// The expression a chain of views and aliases stands for.
ExprId unwrap_views(const AnalysisContext& ctx, ExprId id) {
  // Each step replaces `id` with the wrapped expression and returns at the first one that is no
  // wrapper. When the bound runs out, the id reached so far is returned, which may still be a
  // wrapper.
  for (int step = 0; step < MAX_WRAPPER_STEPS; ++step) {
    const Expr::Variant& v = ctx.expr(id).variant();
    if (const auto* e = std::get_if<Expr::SameAs>(&v)) id = e->inner;
    else if (const auto* e = std::get_if<Expr::NonNilView>(&v)) id = e->inner;
    else if (const auto* e = std::get_if<Expr::TruthyView>(&v)) id = e->inner;
    else if (const auto* e = std::get_if<Expr::FalsyView>(&v)) id = e->inner;
    else if (const auto* e = std::get_if<Expr::ClassNarrow>(&v)) id = e->inner;
    else return id;
  }
  return id;
}

// A table of the receiver type (members of unions and intersections searched,
// their own wrappers not opened) has the field flagged optional.
bool has_optional_field(const AnalysisContext& ctx, const ValueType& receiver, std::string_view name) {
  switch (receiver.kind()) {
    case TypeKind::Table: {
      const std::optional<TableIndex> table = receiver.table_index();
      // Without an id there is no table to search, so the field counts as not optional.
      if (!table) return false;
      const FieldInfo* field = find_field(ctx, *table, name);
      return field && field->flag_c != 0;
    }
    case TypeKind::Union:
    case TypeKind::Intersection:
      for (const ValueType& m : receiver.members()) {
        // One matching member is enough, for intersections as well as unions. Members can nest, so
        // the recursion goes through grow_stack to keep deep types from exhausting the stack.
        if (platform::grow_stack([&] { return has_optional_field(ctx, m, name); })) return true;
      }
      return false;
    default: return false;
  }
}

// One operand typed, the other not.
std::optional<ValueType> one_side_type(const AnalysisContext& ctx, OperatorCode op, const ValueType& typed,
                                       bool typed_is_left) {
  if (op == OperatorCode::Or) {
    // `x or y` yields x whenever x is truthy, so an always truthy left type settles the result
    // without y. Otherwise the result depends on the untyped right operand and stays open.
    if (typed_is_left) return typed.is_always_truthy() ? std::optional<ValueType>(typed) : std::nullopt;
    // From here on the right operand is the typed one. An always falsy type such as nil says
    // nothing useful about the untyped left, so no type is given.
    if (typed.is_always_falsy()) return std::nullopt;
    if (is_empty_function_type(ctx, typed)) return ValueType::function();
    return typed;
  }
  if (op == OperatorCode::Concat) {
    // With one operand known to be scalar, the result is string although the other operand is
    // still untyped.
    return typed.members_are_scalar() ? std::optional<ValueType>(ValueType::string()) : std::nullopt;
  }
  if (is_arithmetic_operator(op)) return typed.is_numeric() ? std::optional<ValueType>(ValueType::number()) : std::nullopt;
  // `and` has no branch of its own here, so with a single typed operand it gives no type.
  return std::nullopt;
}

}  // namespace

std::optional<ValueType> binary_expression_type(const AnalysisContext& ctx, OperatorCode op,
                                                const std::optional<ValueType>& left,
                                                const std::optional<ValueType>& right) {
  // Two known operand types go to the full operator rules, comparisons included. The boolean
  // shortcut below therefore serves only comparisons with at least one untyped operand.
  if (left && right) return binary_operator_type(ctx, op, *left, *right);
  if (is_comparison(op)) return ValueType::boolean();
  if (left) return one_side_type(ctx, op, *left, true);
  if (right) return one_side_type(ctx, op, *right, false);
  return std::nullopt;
}

ValueType with_optional_field_nil(AnalysisContext& ctx, ExprId left_expr, ValueType left) {
  // A type that can already be falsy needs no nil added. For an optional field typed string,
  // `t.name or y` turns string into string | nil; with y untyped, one_side_type then gives no type
  // instead of settling on string.
  if (!left.is_always_truthy()) return left;
  // Views are peeled off first so that a field read is still recognised behind a narrowing
  // wrapper.
  const ExprId target = unwrap_views(ctx, left_expr);
  const auto* access = std::get_if<Expr::FieldAccess>(&ctx.expr(target).variant());
  if (!access) return left;
  // Name and receiver are copied before resolve_expr runs, since resolving works on the same
  // context and `access` points into its expression storage.
  const std::string name = access->name;
  const ExprId receiver_expr = access->receiver;
  const std::optional<ValueType> receiver = resolve_expr(ctx, receiver_expr);
  // The outer wrapper is opened here because has_optional_field does not open any itself.
  if (!receiver || !has_optional_field(ctx, receiver->unwrapped(), name)) return left;
  return ValueType::union_pair(std::move(left), ValueType::nil());
}

std::optional<ValueType> resolve_binary(AnalysisContext& ctx, ExprId, const Expr::Binary& expr) {
  // The copy keeps operator and operand ids valid while the operands are resolved, whatever
  // happens to the storage behind `expr`.
  const Expr::Binary e = expr;
  std::optional<ValueType> left = resolve_expr(ctx, e.lhs);
  const std::optional<ValueType> right = resolve_expr(ctx, e.rhs);
  // An untyped left operand is left absent, so the nil step never makes up a type.
  if (left && (e.op == OperatorCode::Or || e.op == OperatorCode::And)) {
    left = with_optional_field_nil(ctx, e.lhs, std::move(*left));
  }
  return binary_expression_type(ctx, e.op, left, right);
}

}  // namespace orvane::engine::analysis::resolve

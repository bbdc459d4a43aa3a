// The operator table for typed operands and its operand tests.
#include "engine/analysis/resolve/operator_types.hpp"

#include "engine/analysis/resolve/metamethods.hpp"
#include "engine/analysis/union_shaping.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// The sides that compare with anything.
bool compares_with_all(const ValueType& t) {
  return t.is(TypeKind::Any) || t.is(TypeKind::Table) || t.is(TypeKind::TypeVariable) || t.is(TypeKind::Userdata);
}

// Declared early because the two functions call each other: the right-side test hands single
// members back to the full comparison. Nesting in the types sets the recursion depth, hence the
// calls through `grow_stack`.
bool comparable(const ValueType& left, const ValueType& right);

// The right side decides, with the scalar the left accepts (none: Any).
bool right_side_comparable(const ValueType& left, const ValueType& right, std::optional<TypeKind> scalar) {
  const ValueType& r = right.unwrapped();
  if (compares_with_all(r)) return true;
  if (scalar && r.is(*scalar)) return true;
  if (r.is(TypeKind::Union)) {
    // Every member of a union must compare, since the value may be any of them: a number against
    // number or string fails on the string member.
    for (const ValueType& m : r.members()) {
      if (!platform::grow_stack([&] { return comparable(left, m); })) return false;
    }
    return true;
  }
  if (r.is(TypeKind::Intersection)) {
    // One comparable member is enough for an intersection, since the value has all of its members'
    // types at once.
    for (const ValueType& m : r.members()) {
      if (platform::grow_stack([&] { return comparable(left, m); })) return true;
    }
  }
  return false;
}

bool comparable(const ValueType& left, const ValueType& right) {
  if (right.is(TypeKind::Any)) return true;
  switch (left.kind()) {
    case TypeKind::Any:
    case TypeKind::Table:
    case TypeKind::TypeVariable:
    case TypeKind::Userdata: return true;
    // Numbers compare with numbers and strings with strings; the left kind is passed on as the
    // accepted scalar, so wrapped or compound right sides follow the same rule.
    case TypeKind::Number:
    case TypeKind::String:
      if (right.is(left.kind())) return true;
      return right_side_comparable(left, right, left.kind());
    case TypeKind::Union:
      if (compares_with_all(right)) return true;
      // All left members must compare. For number or nil against number, the nil member reaches
      // the default case, which accepts no scalar, so the whole comparison fails.
      for (const ValueType& m : left.members()) {
        if (!platform::grow_stack([&] { return comparable(m, right); })) return false;
      }
      return true;
    case TypeKind::Intersection:
      if (compares_with_all(right)) return true;
      // A right union is split before the left intersection, so each right member may be matched
      // by a different left member. Splitting the left first would demand one left member that
      // compares with the entire union.
      if (right.is(TypeKind::Union)) {
        for (const ValueType& m : right.members()) {
          if (!platform::grow_stack([&] { return comparable(left, m); })) return false;
        }
        return true;
      }
      for (const ValueType& m : left.members()) {
        if (platform::grow_stack([&] { return comparable(m, right); })) return true;
      }
      return false;
    case TypeKind::OpaqueAlias:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
      // For these right kinds the wrapper stays on the left and the right side decides; a union or
      // intersection then comes back here one member at a time. For the others the wrapper is
      // removed and its inner type compared.
      if (right.is(TypeKind::Table) || right.is(TypeKind::TypeVariable) || right.is(TypeKind::Userdata) ||
          right.is(TypeKind::Union) || right.is(TypeKind::Intersection)) {
        return right_side_comparable(left, right, std::nullopt);
      }
      return platform::grow_stack([&] { return comparable(left.inner(), right); });
    // No scalar is accepted here, so two booleans do not compare, while a boolean against a table
    // does.
    default: return right_side_comparable(left, right, std::nullopt);
  }
}

std::optional<ValueType> arithmetic_type(const ValueType& left, const ValueType& right) {
  // `any` on one side is enough for a number, even when the other side is a table, because this
  // test comes before the table test.
  const bool numeric = left.is(TypeKind::Any) || (left.is(TypeKind::Number) && right.is(TypeKind::Number)) ||
                       right.is(TypeKind::Any) || string_number_coercible(left, right);
  if (numeric) return ValueType::number();
  // A table operand is left to its metamethod.
  if (left.is(TypeKind::Table) || right.is(TypeKind::Table)) return std::nullopt;
  // Covers operands such as number or nil plus number, which are unions and so fail the plain
  // number test above.
  if (nil_tolerant_number_operands(left, right)) return ValueType::number();
  return std::nullopt;
}

}  // namespace

// Concatenation is not counted as arithmetic; `plain_operator_type` gives it a case of its own
// with a string result.
bool is_arithmetic_operator(OperatorCode op) {
  switch (op) {
    case OperatorCode::Add:
    case OperatorCode::Sub:
    case OperatorCode::Mul:
    case OperatorCode::Div:
    case OperatorCode::Mod:
    case OperatorCode::Pow: return true;
    default: return false;
  }
}

bool string_number_coercible(const ValueType& left, const ValueType& right) {
  const ValueType l = left.without_secret().into_unwrapped().widen_number_literals();
  const ValueType r = right.without_secret().into_unwrapped().widen_number_literals();
  // Two strings count as coercible, as do a string and a number in either order. Two numbers give
  // false here, so `arithmetic_type` tests that pair itself.
  if (l.is(TypeKind::String)) return r.is(TypeKind::Number) || r.is(TypeKind::String);
  return l.is(TypeKind::Number) && r.is(TypeKind::String);
}

// At least one side must include nil, and both must be numbers once nil is removed; two plain
// numbers give false.
bool nil_tolerant_number_operands(const ValueType& left, const ValueType& right) {
  if (!left.includes_nil() && !right.includes_nil()) return false;
  return left.without_nil().widen_number_literals().is(TypeKind::Number) &&
         right.without_nil().widen_number_literals().is(TypeKind::Number);
}

bool ordered_comparable(const ValueType& left, const ValueType& right) { return comparable(left, right); }

std::optional<ValueType> plain_operator_type(OperatorCode op, ValueType left, ValueType right) {
  left = std::move(left).into_unwrapped();
  right = std::move(right).into_unwrapped();
  // The logical operators are handled before literals are widened, so `logical_operator_type`
  // still sees the literal operand types.
  if (op == OperatorCode::Or || op == OperatorCode::And) return logical_operator_type(op, left, right);
  left = std::move(left).widen_number_literals();
  right = std::move(right).widen_number_literals();
  switch (op) {
    case OperatorCode::Equal:
    // Equality gives a boolean for every pair of operands, unlike the ordered comparisons, which
    // need comparable sides.
    case OperatorCode::NotEqual: return ValueType::boolean();
    case OperatorCode::Less:
    case OperatorCode::Greater:
    case OperatorCode::LessEqual:
    case OperatorCode::GreaterEqual:
      if (ordered_comparable(left, right)) return ValueType::boolean();
      return std::nullopt;
    case OperatorCode::Concat:
      if (left.members_are_scalar() && right.members_are_scalar()) return ValueType::string();
      return std::nullopt;
    default:
      if (is_arithmetic_operator(op)) return arithmetic_type(left, right);
      return std::nullopt;
  }
}

std::optional<ValueType> operator_result_type(OperatorCode op, ValueType left, ValueType right) {
  // One side containing a secret sends both to the secret rule; the plain rule is reached from
  // here only when neither does.
  if (left.contains_secret() || right.contains_secret()) return secret_operator_type(op, left, right);
  return plain_operator_type(op, std::move(left), std::move(right));
}

std::optional<ValueType> binary_operator_type(const AnalysisContext& ctx, OperatorCode op, const ValueType& left,
                                              const ValueType& right) {
  // The left operand's table is preferred; the right one is used only when the left has no table
  // index.
  std::optional<TableIndex> metatable_owner = left.table_index();
  if (!metatable_owner) metatable_owner = right.table_index();

  // A result from the operator table ends the search, so a metamethod is asked only when there is
  // none. Table plus number gives none in `arithmetic_type`, and the declared return of "__add" is
  // then looked up.
  if (std::optional<ValueType> result = operator_result_type(op, left, right)) {
    return dedup_union_tables(ctx, std::move(*result));
  }
  const std::optional<std::string_view> name = binary_metamethod_name(op);
  if (metatable_owner && name) return metamethod_return_type(ctx, *metatable_owner, *name);
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve

// `and` / `or` on typed operands, and operators on secret operands.
#include <vector>

#include "engine/analysis/resolve/operator_types.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// Types `a and b` and `a or b` by asking which values of the left operand can be the result and
// which let evaluation reach the right one. or_type and and_type switch on the left kind and split
// a union member by member, and logical_operator_type picks between them. secret_operator_type
// strips secrecy from both operands, takes the plain operator's type and puts secrecy back in a
// way that depends on the operator.
bool is_function_type(const ValueType& t) { return t.is(TypeKind::Function) || t.is(TypeKind::FunctionSig); }

// A member that can make `a or b` fall through to b.
bool may_be_falsy(const ValueType& m) {
  return m.is(TypeKind::Nil) || (m.is(TypeKind::Boolean) && !m.is_boolean_literal(true));
}

ValueType or_type(const ValueType& left, const ValueType& right) {
  switch (left.kind()) {
    case TypeKind::Any: return ValueType::any();
    case TypeKind::Nil: return right;
    case TypeKind::Boolean:
      if (left.is_boolean_literal(false)) return right;
      if (left.is_boolean_literal(true) || right.is(TypeKind::Boolean)) return left;
      // Only true passes through from a plain boolean, so `boolean or number` gives true | number.
      return ValueType::union_pair(ValueType::boolean_literal(true), right);
    case TypeKind::Function:
    case TypeKind::FunctionSig: return is_function_type(right) ? ValueType::function() : left;
    case TypeKind::Union: {
      bool falls_through = false;
      for (const ValueType& m : left.members()) falls_through |= may_be_falsy(m);
      // Without a falsy member the right operand is unreachable and adds nothing.
      if (!falls_through) return left;
      std::vector<ValueType> out;
      out.reserve(left.members().size() + 1);
      for (const ValueType& m : left.members()) {
        // For `(nil | boolean | number) or string`, nil is dropped, boolean shrinks to true and
        // number stays, giving true | number | string.
        if (m.is(TypeKind::Nil) || m.is_boolean_literal(false)) continue;
        out.push_back(m.is_plain_boolean() ? ValueType::boolean_literal(true) : m);
      }
      out.push_back(right);
      return ValueType::union_of(std::move(out));
    }
    default: return left;
  }
}

ValueType and_type(const ValueType& left, const ValueType& right) {
  switch (left.kind()) {
    // The left value may be falsy in an unknown way; nil stands for that outcome.
    case TypeKind::Any: return ValueType::union_pair(right, ValueType::nil());
    case TypeKind::Nil: return left;
    case TypeKind::Boolean:
      if (left.is_boolean_literal(false)) return left;
      if (left.is_boolean_literal(true)) return right;
      if (right.is(TypeKind::Nil) || right.is_boolean_literal(false)) return right;
      if (right.is_boolean_literal(true)) return left;
      return ValueType::union_pair(ValueType::boolean_literal(false), right);
    case TypeKind::Union: {
      std::vector<ValueType> out;
      for (const ValueType& m : left.members()) {
        // Only falsy parts survive from the left: `(nil | boolean | number) and string` gives nil
        // | false | string.
        if (m.is(TypeKind::Nil) || m.is_boolean_literal(false)) out.push_back(m);
        else if (m.is_plain_boolean()) out.push_back(ValueType::boolean_literal(false));
      }
      if (out.empty()) return right;
      out.push_back(right);
      return ValueType::union_of(std::move(out));
    }
    default: return right;
  }
}

}  // namespace

ValueType logical_operator_type(OperatorCode op, const ValueType& left, const ValueType& right) {
  return op == OperatorCode::Or ? or_type(left, right) : and_type(left, right);
}

std::optional<ValueType> secret_operator_type(OperatorCode op, const ValueType& left, const ValueType& right) {
  std::optional<ValueType> plain = plain_operator_type(op, left.without_secret(), right.without_secret());
  if (!plain) return std::nullopt;
  switch (op) {
    // The result becomes secret without a check that either operand was.
    case OperatorCode::Concat: return std::move(*plain).make_secret();
    case OperatorCode::And: {
      // Only the right operand's secret payloads count for `and`, whereas `or` below collects
      // those of both sides.
      const std::vector<ValueType> payloads = right.secret_inner_types();
      return std::move(*plain).rewrap_secret_members(payloads);
    }
    case OperatorCode::Or: {
      std::vector<ValueType> payloads = right.secret_inner_types();
      for (ValueType& p : left.secret_inner_types()) payloads.push_back(std::move(p));
      return std::move(*plain).rewrap_secret_members(payloads);
    }
    // Comparisons give a plain boolean, arithmetic a plain number.
    default: return plain;
  }
}

}  // namespace orvane::engine::analysis::resolve

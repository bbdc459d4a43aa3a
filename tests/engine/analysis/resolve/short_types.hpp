// Test helper: short names for the value types and records the rule tables use.
#pragma once

#include <string>
#include <utility>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::testing::short_types {

using core::ValueType;

inline const ValueType S = ValueType::string();
inline const ValueType N = ValueType::number();
inline const ValueType NIL = ValueType::nil();
inline const ValueType ANY = ValueType::any();
inline const ValueType T = ValueType::type_variable("T");

// A type variable of that name.
inline ValueType tv(std::string name) { return ValueType::type_variable(std::move(name)); }

inline ValueType either(ValueType a, ValueType b) { return ValueType::union_pair(std::move(a), std::move(b)); }
inline ValueType or_nil(ValueType t) { return either(std::move(t), ValueType::nil()); }

// A call of `callee` without arguments.
inline Expr::Call call_of(ExprId callee) {
  Expr::Call call;
  call.callee = callee;
  return call;
}
// What call resolution keeps for a call that bound these names.
inline ResolvedCall bound(std::vector<GenericBinding> bindings) {
  ResolvedCall call;
  call.bindings = std::move(bindings);
  return call;
}

}  // namespace orvane::engine::analysis::testing::short_types

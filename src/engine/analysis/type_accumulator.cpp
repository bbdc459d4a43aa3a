// Gathering the types of several value expressions.
#include "engine/analysis/type_accumulator.hpp"

#include <algorithm>

#include "engine/analysis/type_helpers.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

// Gathers distinct types through add, then hands them over with finish, which moves the list out
// and so has to come last. add keeps Any and Nil out of the list and notes them as flags; finish
// turns the flags into a fallback that depends on collapse.
void TypeAccumulator::add(const AnalysisData& data, ExprId expr, std::optional<ValueType> type) {
  if (!type) {
    saw_untyped = true;
    return;
  }
  if (type->is(TypeKind::Any)) {
    if (!expr.is_global()) saw_any = true;
    return;
  }
  if (type->is(TypeKind::Nil)) {
    if (!expr.is_global()) {
      const auto* constant = data.expr(expr).as<Expr::Constant>();
      if (!constant || !constant->type.is(TypeKind::Nil)) saw_nil = true;
    }
    return;
  }
  if (!type_table_id(*type)) saw_non_table = true;
  if (std::find(types.begin(), types.end(), *type) == types.end()) types.push_back(std::move(*type));
}

std::vector<ValueType> TypeAccumulator::finish() && {
  if (collapse) {
    // This comes before the fallbacks, so with a pending source the list is returned as it stands,
    // even when empty.
    if (saw_non_table || pending) return std::move(types);
    // One untyped or Any source outweighs the tables gathered so far, and the result is Any alone.
    if (saw_untyped || saw_any) return {ValueType::any()};
    if (!types.empty()) return std::move(types);
    return {saw_nil ? ValueType::nil() : ValueType::any()};
  }
  if (types.empty()) {
    types.push_back(ValueType::any());
  } else if (saw_untyped && several) {
    types.push_back(ValueType::any());
  }
  return std::move(types);
}

}  // namespace orvane::engine::analysis

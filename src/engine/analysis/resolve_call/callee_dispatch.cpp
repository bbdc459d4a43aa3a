// Callee dispatch: function records, callable tables, constructors, unions of
// functions and function shapes.
#include "engine/analysis/resolve_call/callee_dispatch.hpp"

#include "engine/analysis/expr_lookups.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using core::TypeKind;
using core::ValueType;

// An absent type gives Kind::None, so Kind::Answer from here comes with `answer` set.
CalleeDispatch answer(std::optional<ValueType> type) {
  CalleeDispatch d;
  if (type) {
    d.kind = CalleeDispatch::Kind::Answer;
    d.answer = std::move(type);
  }
  return d;
}

CalleeDispatch function(FunctionIndex f) {
  CalleeDispatch d;
  d.kind = CalleeDispatch::Kind::Function;
  d.primary = f;
  return d;
}

// Function records win over shapes. Members [shape, f, g] give primary f with alternatives [g],
// and the shape is dropped. `return_index` is used only when no member has a function record.
CalleeDispatch dispatch_members(std::span<const ValueType> members, std::uint64_t return_index) {
  std::optional<CalleeDispatch> found;
  for (const ValueType& m : members) {
    if (!m.is(TypeKind::Function)) continue;
    const std::optional<FunctionIndex> f = m.function_index();
    if (!f) continue;
    if (!found) {
      found = function(*f);
    } else {
      found->alternatives.push_back(*f);
    }
  }
  if (found) return std::move(*found);
  // No function record: the shapes that have the requested return answer, members
  // kept as they come.
  std::vector<ValueType> returns;
  for (const ValueType& m : members) {
    if (!m.is(TypeKind::FunctionSig)) continue;
    const auto& shape = m.function_shape();
    // A shape too short for the index adds nothing, not even nil: at `return_index` 1, shapes
    // returning (string) and (number, boolean) answer boolean alone.
    if (return_index < shape.returns.size()) returns.push_back(shape.returns[return_index]);
  }
  if (returns.empty()) return {};
  if (returns.size() == 1) return answer(std::move(returns.front()));
  return answer(ValueType::union_unchecked(std::move(returns)));
}

}  // namespace

CalleeDispatch dispatch_callee(const AnalysisContext& ctx, const ValueType& t, std::uint64_t return_index) {
  switch (t.kind()) {
    case TypeKind::Function: {
      const std::optional<FunctionIndex> f = t.function_index();
      if (!f) return {};
      CalleeDispatch d = function(*f);
      // Set only on this path. The same function reached through a union, a callable table or a
      // constructor keeps the flag false.
      d.direct_function = true;
      return d;
    }
    case TypeKind::Table: {
      const std::optional<TableIndex> tb = t.table_index();
      if (!tb) return {};
      const TableInfo& info = ctx.table(*tb);
      // The call signature is tried before the constructor, so a table that has both is treated as
      // callable, and `callable_table` and `ctor_table` are never set together.
      if (info.call_signature) {
        CalleeDispatch d = function(*info.call_signature);
        d.callable_table = *tb;
        d.call_via_metamethod = info.call_via_metamethod;
        return d;
      }
      const std::optional<FunctionIndex> ctor = class_constructor_function(ctx, *tb);
      if (!ctor) return {};
      CalleeDispatch d = function(*ctor);
      d.ctor_table = *tb;
      return d;
    }
    case TypeKind::Union:
    case TypeKind::Intersection: return dispatch_members(t.members(), return_index);
    case TypeKind::FunctionSig: {
      const auto& shape = t.function_shape();
      if (return_index >= shape.returns.size()) return {};
      return answer(shape.returns[return_index]);
    }
    default: return {};
  }
}

// The offset is at most 1, even when several conditions hold. A `__call` function takes the table
// whatever its first parameter is called, while callable tables without the metamethod and
// constructors need a parameter named self. With offset 1, argument 0 meets parameter 1.
std::uint64_t implicit_first_argument(const CalleeDispatch& callee, bool has_params, bool self_first, bool is_method) {
  if (has_params && callee.callable_table && callee.call_via_metamethod) return 1;
  if (self_first && ((callee.callable_table && !callee.call_via_metamethod) || callee.ctor_table)) return 1;
  if (is_method && has_params) return 1;
  return 0;
}

}  // namespace orvane::engine::analysis::resolve_call

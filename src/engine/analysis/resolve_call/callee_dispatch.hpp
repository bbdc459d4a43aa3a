// What a call's callee is: the function whose signature the call uses, with the
// callable table, constructor or further union members it came through, or the
// type the callee answers by itself (function shapes).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve_call {

struct CalleeDispatch {
  enum class Kind : std::uint8_t { None, Answer, Function };
  Kind kind = Kind::None;
  // Kind::Answer: the call's type without any further step.
  std::optional<core::ValueType> answer;
  // Kind::Function:
  FunctionIndex primary;
  // Further functions of a union callee, in member order after `primary`.
  std::vector<FunctionIndex> alternatives;
  // The callee was a function type naming `primary` itself.
  bool direct_function = false;
  // A table whose call function is `primary`, and whether that came from `__call`.
  std::optional<TableIndex> callable_table;
  bool call_via_metamethod = false;
  // A class table called through its constructor method.
  std::optional<TableIndex> ctor_table;
};

// Classifies the callee's type (already looked through aliases, secrets and
// case-insensitive wrappers) for the value at `return_index`.
CalleeDispatch dispatch_callee(const AnalysisContext& ctx, const core::ValueType& callee_type,
                               std::uint64_t return_index);

// 1 when the call supplies the function's first parameter itself (the table of a
// `__call` metamethod, the self of a callable table or constructor, a method call's
// receiver), so that argument k meets parameter k + 1; else 0.
std::uint64_t implicit_first_argument(const CalleeDispatch& callee, bool has_params, bool self_first, bool is_method);

}  // namespace orvane::engine::analysis::resolve_call

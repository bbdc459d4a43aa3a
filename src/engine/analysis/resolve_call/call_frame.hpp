// CallFrame: what one resolution of a call carries from step to step; the function
// record's lists are copied once, so steps that append records never invalidate them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/call_resolution_result.hpp"
#include "engine/analysis/resolve_call/callee_dispatch.hpp"

namespace orvane::engine::analysis::resolve_call {

struct CallFrame {
  // ---- the call
  ExprId call_id;
  ExprId callee;
  std::span<const ExprId> args;
  std::span<const TextRange> arg_ranges;
  std::uint64_t return_index = 0;
  TextSize offset = 0;
  bool is_method = false;
  // The receiver of a callee written `receiver.name`.
  std::optional<ExprId> receiver;

  // ---- the callee
  CalleeDispatch callee_kind;

  // ---- copies of the function record
  std::vector<SymbolIndex> params;
  std::vector<core::ResolvedOverload> overloads;
  std::vector<GenericParam> generics;
  std::optional<std::string> defclass;
  std::vector<core::ValueType> return_annotations;
  std::vector<AnnotationType> param_annotations;
  bool returns_self = false;
  bool returns_built = false;
  bool returns_enum = false;
  bool has_projections = false;
  bool self_first = false;

  // ---- what the steps found
  std::uint64_t param_offset = 0;
  std::optional<FunctionIndex> vararg_target;
  BindingMap receiver_bindings;
  std::optional<TableIndex> receiver_table;
  CallBindings bindings;
  bool incomplete = false;
  OverloadChoice choice;

  FunctionIndex primary() const { return callee_kind.primary; }
};

// The result rules, in their order: the first that applies gives the call's type.
std::optional<core::ValueType> call_result(AnalysisContext& ctx, CallFrame& frame);

}  // namespace orvane::engine::analysis::resolve_call

// What call resolution leaves for later readers (CallResolutionResult, moved whole
// into the file's result) and its own working state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

// A generic name bound to a type.
struct GenericBinding {
  std::string name;
  core::ValueType type;
  friend bool operator==(const GenericBinding&, const GenericBinding&) = default;
};

// What call resolution keeps for one call: its bindings and the function it resolved to.
struct ResolvedCall {
  std::vector<GenericBinding> bindings;
  std::optional<model::FunctionIndex> function;
  friend bool operator==(const ResolvedCall&, const ResolvedCall&) = default;
};

struct CallResolutionResult {
  model::IdMap<model::ExprId, ResolvedCall> resolved_calls;
  // Callee expression to the type-variable bindings found when its call was resolved.
  model::IdMap<model::ExprId, std::vector<GenericBinding>> callee_bindings;
  // Literal table to the declared tables it was linked to, ascending, no repeats.
  model::IdMap<model::TableIndex, std::vector<model::TableIndex>> table_literal_classes;
  // Tags of symbol versions, copied along plain references by type resolution.
  model::IdPairMap<model::SymbolIndex, std::uint64_t, std::string> version_tags;
};

struct CallResolutionState {
  model::IdSet<model::ExprId> pending_generic_calls;
  bool finishing_pending_calls = false;
  // Symbols that calls may redefine by narrowing them.
  model::IdSet<model::SymbolIndex> call_narrowed_symbols;
  // Set once the file's deferred globals are finished; pending bindings then settle with what is known.
  bool deferred_globals_finished = false;
};

// A named-field read of a parameter's incoming value.
struct FieldUse {
  std::string field_name;
  model::ExprId receiver;
  model::ExprId access;
  // Source offset of the field name.
  std::uint32_t position = 0;
  friend bool operator==(const FieldUse&, const FieldUse&) = default;
};

// What the uses and call sites of one unannotated parameter say about its type.
struct ParamUseEvidence {
  // Types the parameter's uses and the arguments passed for it require.
  std::vector<core::ValueType> demands;
  // Weaker evidence, folded in after the demands.
  std::vector<core::ValueType> supporting;
  // Types of the arguments passed at the parameter's position; they must agree.
  std::vector<core::ValueType> argument_types;
  std::vector<FieldUse> field_uses;
  // Widened literal types the parameter is compared with.
  std::vector<core::ValueType> compared_literals;
  bool nilable = false;
  // Some demand came from a type that still mentions an unbound type variable.
  bool generic_dependent = false;
  friend bool operator==(const ParamUseEvidence&, const ParamUseEvidence&) = default;
};

}  // namespace orvane::engine::analysis

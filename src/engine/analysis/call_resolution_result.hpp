// What call resolution leaves for later readers (CallResolutionResult, moved whole
// into the file's result) and its own working state.
#pragma once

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
};

struct CallResolutionState {
  model::IdSet<model::ExprId> pending_generic_calls;
  bool finishing_pending_calls = false;
  // Set once the file's deferred globals are finished; pending bindings then settle with what is known.
  bool deferred_globals_finished = false;
};

}  // namespace orvane::engine::analysis

// What the cross-file lookups of one analysis remember: the questions already asked
// (so each is asked once per analysis) and the field types they settled.
#pragma once

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

// (owner table, value expression) of a field a lookup asked or settled.
using OwnerValueSet = model::IdPairSet<model::TableIndex, model::ExprId>;

struct DeferredResult {
  // Shared functions whose cross-file signature was asked (whatever the answer).
  model::IdSet<model::FunctionIndex> attempted_functions;
  // One set per field lookup: field owner, class field, method owner, class member.
  OwnerValueSet attempted_owner_fields;
  OwnerValueSet attempted_class_fields;
  OwnerValueSet attempted_method_owners;
  OwnerValueSet attempted_class_members;
  // Field types a lookup or the settling pass wrote.
  OwnerValueSet settled_fields;
  // Shared function id to this file's function at the same offset (a deferred analysis only).
  model::IdMap<model::FunctionIndex, model::FunctionIndex> own_function_for_shared;
};

}  // namespace orvane::engine::analysis

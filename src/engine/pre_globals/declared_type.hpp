// The type a global's declared annotation gives against a store under construction.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::pre_globals {

// Converts `type` with no generic names in scope and a fresh expansion stack; tables and
// functions the type denotes are appended to the store. None when it names nothing known.
std::optional<core::ValueType> resolve_declared_type(analysis::model::PreResolvedGlobals& store,
                                                     const annotations::AnnotationType& type);

}  // namespace orvane::engine::pre_globals
